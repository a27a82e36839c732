// Every text of every screen against the generated pictures behind it: no
// straight edge of those pictures (a box's side, a bar's rim, the frame of the
// field) runs through a text's cells or the margin beside them, nor along
// through its letters, and the letters keep a margin inside the screen.
//
// The screens are drawn by the game's own scene steps, four times over: with
// the fonts left out (the picture behind the texts), with every font cell a
// solid block, white and then black (where the cells land), and with the real
// fonts (where the letters' ink lands). What the texts are, where they stand
// and which pictures lie behind them therefore all come from the game itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "play/stages.h"
#include "scenes/play_scene.h"
#include "scenes/title.h"
#include "shell/frame_loop.h"
#include "shell/startup.h"
#include "story/story_pages.h"
#include "tests/test_support.h"

namespace {

using Frame = std::vector<std::uint32_t>;

struct Box {
  int left, top, right, bottom;  // right and bottom are one past the last pixel
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

std::string Describe(const Box& b) {
  return "x " + std::to_string(b.left) + ".." + std::to_string(b.right - 1) + ", y " + std::to_string(b.top) + ".." +
         std::to_string(b.bottom - 1);
}

double Luma(std::uint32_t argb) {
  return 0.299 * ((argb >> 16) & 0xFF) + 0.587 * ((argb >> 8) & 0xFF) + 0.114 * (argb & 0xFF);
}

int ChannelDifference(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (int shift : {0, 8, 16}) {
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  }
  return most;
}

// The lines of text: runs of cells that touch or stand at most `gap` pixels
// apart in a row (the large fonts' cells are 27 wide, 30 apart).
std::vector<Box> TextLines(const std::vector<bool>& cells, int gap) {
  std::vector<int> label(cells.size(), -1);
  std::vector<Box> lines;
  for (int start = 0; start < ScreenWidth * ScreenHeight; ++start) {
    if (!cells[static_cast<size_t>(start)] || label[static_cast<size_t>(start)] >= 0) continue;
    const int id = static_cast<int>(lines.size());
    Box box{ScreenWidth, ScreenHeight, 0, 0};
    std::vector<int> todo{start};
    label[static_cast<size_t>(start)] = id;
    while (!todo.empty()) {
      const int at = todo.back();
      todo.pop_back();
      const int x = at % ScreenWidth;
      const int y = at / ScreenWidth;
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
      auto visit = [&](int nx, int ny) {
        if (nx < 0 || ny < 0 || nx >= ScreenWidth || ny >= ScreenHeight) return;
        const size_t n = static_cast<size_t>(ny * ScreenWidth + nx);
        if (!cells[n] || label[n] >= 0) return;
        label[n] = id;
        todo.push_back(static_cast<int>(n));
      };
      for (int dx = 1; dx <= gap + 1; ++dx) {
        visit(x - dx, y);
        visit(x + dx, y);
      }
      visit(x, y - 1);
      visit(x, y + 1);
    }
    lines.push_back(box);
  }
  return lines;
}

// The strongest straight edge of `picture` inside `area` across one
// direction: the mean step of brightness between two neighbouring columns
// (`columns`) or rows over the area's whole height (or width). Stars, grain
// and gradients average out; the side of a box, a bar or the frame runs along
// the whole line and does not.
struct Edge {
  double strength = 0.0;
  int at = 0;  // the first column (row) past the step
};

Edge StrongestEdge(const Frame& picture, const Box& area, bool columns) {
  Edge best;
  auto luma = [&picture](int x, int y) { return Luma(picture[static_cast<size_t>(y * ScreenWidth + x)]); };
  const int from = columns ? area.left : area.top;
  const int to = columns ? area.right : area.bottom;
  const int alongFrom = columns ? area.top : area.left;
  const int alongTo = columns ? area.bottom : area.right;
  for (int across = from + 1; across < to; ++across) {
    double sum = 0.0;
    for (int along = alongFrom; along < alongTo; ++along) {
      sum += columns ? luma(across, along) - luma(across - 1, along) : luma(along, across) - luma(along, across - 1);
    }
    const double step = std::abs(sum) / (alongTo - alongFrom);
    if (step > best.strength) best = {step, across};
  }
  return best;
}

struct ScreenCase {
  std::string name;
  std::function<void(GameState&)> setUp;
  // The story's lines run from the left column across the field into the
  // right one, over the whole play frame dimmed to a fifth: they stand in no
  // box, and the frame's rails show through them faintly. Only their place
  // on the screen is checked.
  bool boxed = true;
};

// Pixels kept clear around a text.
constexpr int Margin = 2;
// A straight edge, as a mean step of brightness (0 to 255) along its whole
// length. The side of a box or the rail beside a text steps by 19 to 33, the
// shoulder of a bar's rim by 12 and more; the faint grid of the settings'
// backdrop and the sky, glass and metal behind the texts by less than 9.
constexpr double MostStep = 10.0;
// A letter's ink: where the text changes the picture by at least this much in
// a channel (the core of its halo included).
constexpr int InkStep = 64;

class ScreenTexts : public RunFolderTest {
 protected:
  std::unique_ptr<GameState> game;
  std::unique_ptr<GameState> fonts;  // the real font handles
  GameState noFonts;                 // every font handle 0: nothing drawn
  GameState blocksA;                 // font handles of solid blocks
  GameState blocksB;

  void SetUp() override {
    RunFolderTest::SetUp();
    if (IsSkipped()) return;
    SetMediaOptions(MediaOptions{MediaBackend::Headless, false, 1});
    game = std::make_unique<GameState>();
    StartUp(*game);
    fonts = std::make_unique<GameState>(*game);
    // Two solid blocks of each cell size: where a cell lands, one of them
    // differs from the picture behind.
    for (const auto& [name, width, height, colour] :
         {std::tuple{"large-a.png", 27, 29, 0xFFFFFFFFu}, {"large-b.png", 27, 29, 0xFF000000u},
          {"small-a.png", 10, 12, 0xFFFFFFFFu}, {"small-b.png", 10, 12, 0xFF000000u},
          {"mini-a.png", 7, 9, 0xFFFFFFFFu}, {"mini-b.png", 7, 9, 0xFF000000u}}) {
      WriteSolidPng(name, width, height, colour, true);
    }
    for (const char* suffix : {"a", "b"}) {
      GameState& blocks = suffix[0] == 'a' ? blocksA : blocksB;
      blocks.LargeFontA.fill(LoadImageFile((std::string("large-") + suffix + ".png").c_str(), 0));
      blocks.LargeFontB = blocks.LargeFontA;
      blocks.SmallFont.fill(LoadImageFile((std::string("small-") + suffix + ".png").c_str(), 0));
      blocks.MiniDigits.fill(LoadImageFile((std::string("mini-") + suffix + ".png").c_str(), 0));
    }
  }
  void TearDown() override {
    if (game && !game->Quit) EndMedia();
  }

  enum class Fonts { None, BlockA, BlockB, Real };

  // The screen drawn from a fresh copy of `state` with the given fonts.
  Frame Draw(const GameState& state, Fonts which) {
    GameState copy = state;
    const GameState& from = which == Fonts::Real     ? *fonts
                            : which == Fonts::BlockA ? blocksA
                            : which == Fonts::BlockB ? blocksB
                                                     : noFonts;
    copy.LargeFontA = from.LargeFontA;
    copy.LargeFontB = from.LargeFontB;
    copy.SmallFont = from.SmallFont;
    copy.MiniDigits = from.MiniDigits;
    ClearBackBuffer(nullptr);
    SceneDrawing(copy);
    const std::uint32_t* pixels = BackBufferPixels();
    return Frame(pixels, pixels + ScreenWidth * ScreenHeight);
  }

  void Check(const ScreenCase& screen) {
    SCOPED_TRACE(screen.name);
    GameState state = *game;
    screen.setUp(state);
    const Frame behind = Draw(state, Fonts::None);
    const Frame blockA = Draw(state, Fonts::BlockA);
    const Frame blockB = Draw(state, Fonts::BlockB);
    const Frame real = Draw(state, Fonts::Real);
    std::vector<bool> cells(behind.size());
    for (size_t i = 0; i < behind.size(); ++i) cells[i] = blockA[i] != behind[i] || blockB[i] != behind[i];
    const std::vector<Box> lines = TextLines(cells, 3);
    EXPECT_FALSE(lines.empty()) << "no text drawn";
    for (const Box& line : lines) {
      Box ink{ScreenWidth, ScreenHeight, 0, 0};
      for (int y = line.top; y < line.bottom; ++y) {
        for (int x = line.left; x < line.right; ++x) {
          const size_t i = static_cast<size_t>(y * ScreenWidth + x);
          if (ChannelDifference(real[i], behind[i]) < InkStep) continue;
          ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1), std::max(ink.bottom, y + 1)};
        }
      }
      SCOPED_TRACE("text cells " + Describe(line) + ", letters " + Describe(ink));
      // A cell the screen cuts off shows as one that ends at its edge: its
      // letter ends there too.
      EXPECT_TRUE(ink.left >= Margin && ink.top >= Margin && ink.right <= ScreenWidth - Margin &&
                  ink.bottom <= ScreenHeight - Margin)
          << "the letters reach the screen's edge";
      if (!screen.boxed) continue;
      // Beside the text: its cells and a margin either side.
      const Box beside{std::max(0, line.left - Margin), line.top, std::min(ScreenWidth, line.right + Margin),
                       line.bottom};
      const Edge side = StrongestEdge(behind, beside, true);
      EXPECT_LE(side.strength, MostStep) << "an edge runs down through the text or its margin at x " << side.at;
      // Through the letters, the whole line of them.
      const Box across{line.left, ink.top, line.right, ink.bottom};
      const Edge level = StrongestEdge(behind, across, false);
      EXPECT_LE(level.strength, MostStep) << "an edge runs along through the letters at y " << level.at;
    }
  }
};

void Name(char (&field)[10], const char* text) { std::snprintf(field, sizeof field, "%s", text); }

TEST_F(ScreenTexts, EveryTextStandsInsideItsBoxWithAMargin) {
  std::vector<ScreenCase> screens;
  for (int cursor = 0; cursor < 4; ++cursor) {
    screens.push_back({"title, item " + std::to_string(cursor), [cursor](GameState& g) {
                         g.Scene = TitleMenu;
                         g.MenuCursor = cursor;
                         PlaceMenuItems(g);
                         g.FadeAlphaB = MenuBarSlideEnd;
                         g.RankTable[0].stage = 11;  // the bonus line shows
                       }});
  }
  for (int stage = 1; stage <= StageCount; ++stage) {
    screens.push_back({"play, stage " + std::to_string(stage), [stage](GameState& g) {
                         g.Scene = Play;
                         g.StageNumber = stage;
                         StartStage(g);
                         // The widest figures the windows hold.
                         g.StageFrames = 99999 * 60;
                         g.Score = 99999;
                         g.RetryCount = 99999;
                       }});
  }
  screens.push_back({"play, retry prompt", [](GameState& g) {
                       g.Scene = Play;
                       g.StageNumber = 1;
                       g.StageGrid.fill(0);
                       g.EndCounter = 5;
                     }});
  screens.push_back({"play, achieved", [](GameState& g) {
                       g.Scene = Play;
                       g.StageNumber = 1;
                       g.StageGrid.fill(0);
                       g.EndCounter = -5;
                     }});
  for (const bool won : {false, true}) {
    for (const bool entry : {false, true}) {
      screens.push_back({std::string(won ? "congratulations" : "result") + (entry ? ", name input" : ""),
                         [won, entry](GameState& g) {
                           g.Scene = entry ? NameInput : Ranking;
                           g.StageNumber = won ? StageAfterSun : 3;
                           for (RankEntry& row : g.RankTable) {
                             Name(row.name, "wwwwwwwww");
                             row.score = 999999;
                           }
                           g.PendingRankIndex = 2;
                           std::memcpy(g.NameBuffer.data(), "mmmmmmmmm", 10);
                           g.CursorImage = 0;  // a mark over the name, not behind it
                         }});
    }
  }
  for (int cursor = 0; cursor < 5; ++cursor) {
    for (int type = ControlRegular; type <= ControlInvisible; ++type) {
      screens.push_back({"config, row " + std::to_string(cursor) + ", type " + std::to_string(type),
                         [cursor, type](GameState& g) {
                           g.Scene = Config;
                           g.ConfigCursor = cursor;
                           g.ConfigTable[ConfigType].level = type;
                         }});
    }
  }
  for (int sequence = 0; sequence < 4; ++sequence) {
    for (int page = 0; page < StoryPageCounts[sequence]; ++page) {
      if (StoryPageOf(sequence, page).lineCount == 0) continue;
      screens.push_back({"story " + std::to_string(sequence) + ", page " + std::to_string(page),
                         [sequence, page](GameState& g) {
                           g.Scene = Story;
                           g.StageNumber = 1;
                           g.StoryState = {sequence, page, 255, 0};
                         },
                         false});
    }
  }
  for (const ScreenCase& screen : screens) Check(screen);
}

}  // namespace
