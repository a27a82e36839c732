#include "tools/headless/monkey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/inspect.h"
#include "play/stages.h"
#include "records/data_file.h"
#include "records/rank_file.h"
#include "shell/frame_loop.h"
#include "state/assets.h"
#include "state/geometry.h"
#include "state/keys.h"
#include "text/text.h"

namespace {

constexpr int MenuQuitItem = 3;

// The highest n for which `alive(n)` holds, when it holds for 1..n and no
// further: handles are never given back one by one, only all at once.
template <typename Alive>
int HighestAlive(Alive alive) {
  int low = 0;
  int high = 1;
  while (alive(high)) {
    low = high;
    if (high > (1 << 29)) return high;
    high *= 2;
  }
  while (high - low > 1) {
    const int middle = low + (high - low) / 2;
    (alive(middle) ? low : high) = middle;
  }
  return low;
}

long StatusKb(const char* field) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  long value = 0;
  const size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
      value = std::strtol(line + length + 1, nullptr, 10);
      break;
    }
  }
  std::fclose(status);
  return value;
}

std::string At(long turn, const std::string& what) { return "turn " + std::to_string(turn) + ": " + what; }

// A text the game draws from one of its own records: ended by a zero byte
// inside the field, made only of characters the font has, and with every
// glyph inside the screen.
template <std::size_t N>
std::string CheckText(const char (&field)[N], int x, int advance, const char* what) {
  const std::string_view text = FieldText(field);
  if (text.size() >= N) return std::string(what) + " has no zero byte inside its field";
  for (char ch : text) {
    const int glyph = GlyphOfChar(ch);
    if (glyph < 0 || glyph >= 50) return std::string(what) + " reads a glyph outside the font";
  }
  const long right = static_cast<long>(x) + static_cast<long>(advance) * static_cast<long>(text.size());
  if (x < 0 || right > ScreenWidth) return std::string(what) + " runs outside the screen";
  return {};
}

}  // namespace

void Monkey::StoreLowRanking() {
  std::array<RankEntry, 6> table{};
  for (size_t i = 0; i < table.size(); ++i) {
    table[i].x = 60;
    table[i].y = 140 + 60 * static_cast<std::int32_t>(i);
    table[i].name[0] = 'm';
  }
  std::uint8_t bytes[RankTableBytes];
  PackRankTable(table, bytes);
  WriteRecordFile(assets::RankingFile, bytes);
}

bool Monkey::Chance(int percent) { return static_cast<int>(random_() % 100) < percent; }

void Monkey::Hold(int scanCode, int turns) {
  down_[static_cast<size_t>(scanCode)] = true;
  holdTurns_[static_cast<size_t>(scanCode)] = turns;
}

void Monkey::Tap(int scanCode) { Hold(scanCode, 1); }

void Monkey::TapArrowOrEnter(int arrowPercent, int enterPercent) {
  if (Chance(arrowPercent)) {
    constexpr int Keys[4] = {KeyUp, KeyDown, KeyLeft, KeyRight};
    Tap(Keys[random_() % 4]);
  } else if (Chance(enterPercent)) {
    Tap(KeyEnter);
  }
}

bool Monkey::ChooseKeys(const GameState& game) {
  // Keys let go when their time is up, so the next press counts again.
  for (size_t k = 0; k < 256; ++k) {
    if (down_[k] && --holdTurns_[k] < 0) down_[k] = false;
  }
  const std::int32_t scene = game.Scene;
  if ((lastScene_ == TitleMenu || lastScene_ == TitleFadeIn) && (scene == Story || scene == Play)) {
    // A new game: about one in three is played through to the end with the
    // grid emptied, the others are played by chance and mostly lost.
    clearingGame_ = Chance(35);
    // Now and then the stored ranking is found low again, so that games keep
    // reaching the name entry however high the table has grown.
    if (Chance(50)) StoreLowRanking();
  }
  if (scene == TitleFadeIn || scene == TitleMenu) clearingGame_ = false;
  lastScene_ = scene;

  const bool anyDown = [this] {
    for (bool d : down_) {
      if (d) return true;
    }
    return false;
  }();
  // The monkey plays each scene as a player would, which is a player's view
  // of the scenes and not one of their steps: it stays out of the scene table.
  switch (scene) {
    case TitleMenu:
      if (anyDown) break;
      if (menuTarget_ < 0) {
        // Start, ranking or settings; never "quit", which would end the run.
        const int draw = static_cast<int>(random_() % 10);
        menuTarget_ = draw < 4 ? 0 : (draw < 7 ? 1 : 2);
      }
      if (!Chance(10)) break;
      if (game.MenuCursor == menuTarget_) {
        Tap(KeyEnter);
        menuTarget_ = -1;
      } else {
        Tap(game.MenuCursor == MenuQuitItem || game.MenuCursor < menuTarget_ ? KeyDown : KeyUp);
      }
      break;
    case Play:
      if (game.EndCounter >= 1) {
        if (!anyDown && Chance(10)) Tap(game.RetryCount < 3 && Chance(60) ? KeyR : KeyQ);
        break;
      }
      if (game.BallState == BallHeld && Chance(5)) Tap(KeySpace);
      if (!down_[KeyLeft] && !down_[KeyRight] && Chance(20)) {
        const int key = Chance(50) ? KeyLeft : KeyRight;
        Hold(key, static_cast<int>(random_() % 40));
      }
      for (const int key : {KeyDown, KeyUp}) {
        if (!down_[static_cast<size_t>(key)] && Chance(1)) Hold(key, static_cast<int>(random_() % 30));
      }
      break;
    case Config:
      if (!anyDown) TapArrowOrEnter(10, 2);
      break;
    case NameInput:
      if (!anyDown) TapArrowOrEnter(15, 3);
      break;
    default:
      // Fades, the ranking and the story: a key now and then, Enter mostly.
      if (!anyDown && Chance(4)) {
        constexpr int Keys[8] = {KeyEnter, KeyEnter, KeyEnter, KeySpace, KeyUp, KeyDown, KeyLeft, KeyRight};
        Tap(Keys[random_() % 8]);
      }
      break;
  }
  for (size_t k = 0; k < 256; ++k) HeadlessSetKey(static_cast<int>(k), down_[k]);
  return clearingGame_ && scene == Play;
}

std::string CheckTurnInvariants(const GameState& game) {
  if (game.Scene < 0 || game.Scene >= SceneCount) return "Scene " + std::to_string(game.Scene) + " is out of range";
  if (game.Scene == Play) {
    if (game.PaddleMaxX != field::WallRight - game.PaddleWidth || game.PaddleX < field::WallLeft ||
        game.PaddleX > game.PaddleMaxX) {
      return "paddle at " + std::to_string(game.PaddleX) + " outside " + std::to_string(field::WallLeft) + ".." +
             std::to_string(game.PaddleMaxX);
    }
    // In flight the ball may pass a wall by one step before it is turned
    // back; a lost ball falls until it is parked below the screen.
    const float step = std::max(std::abs(game.BallVX), std::abs(game.BallVY));
    const int reach = 16 + static_cast<int>(step);
    if (step > 64.0f || game.BallX < field::WallLeft - reach || game.BallX > field::WallRight + reach ||
        game.BallY < -reach || game.BallY > field::ParkedBallY + reach * 64) {
      return "ball at " + std::to_string(game.BallX) + "," + std::to_string(game.BallY) + " outside the field";
    }
  }
  if (game.Scene == TitleMenu) {
    for (const MenuItem& item : game.MenuItems) {
      if (auto broken = CheckText(item.label, item.x, 30, "a menu label"); !broken.empty()) return broken;
    }
  }
  if (game.Scene == Config) {
    for (const ConfigItem& item : game.ConfigTable) {
      if (auto broken = CheckText(item.label, item.x + 30, 30, "a settings label"); !broken.empty()) return broken;
    }
  }
  if (game.Scene == Ranking || game.Scene == NameInput) {
    for (size_t i = 0; i < 5; ++i) {
      const RankEntry& row = game.RankTable[i];
      if (auto broken = CheckText(row.name, row.x + 70, 30, "a ranking name"); !broken.empty()) return broken;
    }
  }
  if (game.Scene == NameInput) {
    if (game.PendingRankIndex < 0 || game.PendingRankIndex > 4) return "a name is entered for no ranking row";
    char name[10];
    std::memcpy(name, game.NameBuffer.data(), sizeof name);
    const int x = game.RankTable[static_cast<size_t>(game.PendingRankIndex)].x + 70;
    if (auto broken = CheckText(name, x, 30, "the name being entered"); !broken.empty()) return broken;
  }
  return {};
}

int CountImageHandles() {
  return HighestAlive([](int h) { return GetImageSize(h, nullptr, nullptr); });
}

int CountSoundHandles() {
  return HighestAlive([](int h) {
    SoundInfo info;
    return GetSoundInfo(h, &info);
  });
}

long ResidentKb() { return StatusKb("VmRSS"); }
long PeakResidentKb() { return StatusKb("VmHWM"); }

MonkeyReport RunMonkey(GameState& game, std::uint32_t seed, long turns) {
  MonkeyReport report;
  Monkey monkey(seed);
  std::int32_t previous = game.Scene;
  for (long turn = 1; turn <= turns; ++turn) {
    // A game played through with the grid emptied says so in its replay.
    game.Replay.clearGridAid = monkey.ChooseKeys(game);
    if (game.Replay.clearGridAid) game.StageGrid.fill(0);
    const bool goOn = RunTurn(game);
    TakeSoundCalls();  // nobody reads them here; they must not pile up
    report.turns = turn;
    if (!goOn || game.Quit) {
      report.failure = At(turn, "the game ended itself");
      break;
    }
    if (std::string broken = CheckTurnInvariants(game); !broken.empty()) {
      report.failure = At(turn, broken);
      break;
    }
    report.turnsInScene[static_cast<size_t>(game.Scene)] += 1;
    const std::int32_t scene = game.Scene;
    if ((previous == TitleMenu || previous == TitleFadeIn) && (scene == Story || scene == Play)) {
      report.gamesStarted += 1;
    }
    if (scene == RankingFadeIn && previous == Story && GameWon(game)) report.wholeGames += 1;
    if (scene == TitleFadeIn && previous != TitleFadeIn && report.gamesStarted > 0 && !report.firstGameEnded) {
      report.firstGameEnded = true;
      report.imageHandlesAfterFirstGame = CountImageHandles();
      report.soundHandlesAfterFirstGame = CountSoundHandles();
      report.residentKbAfterFirstGame = ResidentKb();
      report.peakKbAfterFirstGame = PeakResidentKb();
    }
    previous = scene;
  }
  report.imageHandlesAtEnd = CountImageHandles();
  report.soundHandlesAtEnd = CountSoundHandles();
  report.residentKbAtEnd = ResidentKb();
  report.peakKbAtEnd = PeakResidentKb();
  if (report.failure.empty() && report.firstGameEnded) {
    if (report.imageHandlesAtEnd != report.imageHandlesAfterFirstGame ||
        report.soundHandlesAtEnd != report.soundHandlesAfterFirstGame) {
      report.failure = "handles grew after the first game";
    }
  }
  return report;
}

std::string MonkeyReportJson(const MonkeyReport& report) {
  std::string json = "{\"turns\":";
  json += std::to_string(report.turns);
  json += ",\"turnsInScene\":[";
  for (size_t i = 0; i < report.turnsInScene.size(); ++i) {
    if (i > 0) json += ',';
    json += std::to_string(report.turnsInScene[i]);
  }
  json += ']';
  const std::pair<const char*, long> fields[] = {
      {"gamesStarted", report.gamesStarted},
      {"wholeGames", report.wholeGames},
      {"imageHandlesAfterFirstGame", report.imageHandlesAfterFirstGame},
      {"imageHandlesAtEnd", report.imageHandlesAtEnd},
      {"soundHandlesAfterFirstGame", report.soundHandlesAfterFirstGame},
      {"soundHandlesAtEnd", report.soundHandlesAtEnd},
      {"residentKbAfterFirstGame", report.residentKbAfterFirstGame},
      {"residentKbAtEnd", report.residentKbAtEnd},
      {"peakKbAfterFirstGame", report.peakKbAfterFirstGame},
      {"peakKbAtEnd", report.peakKbAtEnd},
  };
  for (const auto& [name, value] : fields) {
    json += ",\"";
    json += name;
    json += "\":";
    json += std::to_string(value);
  }
  json += ",\"failure\":\"";
  for (char ch : report.failure) json += (ch == '"' || ch == '\\') ? '_' : ch;
  json += "\"}";
  return json;
}
