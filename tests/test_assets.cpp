// The generated run folder: every picture and sound the game loads is there,
// in the format its name promises, decodes through the platform layer and has
// the size the game's drawing takes for granted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tests/test_support.h"

namespace {

std::string InRunFolder(std::string_view relative) {
  return std::string(TALVERA_GAME_DIR) + "/" + std::string(relative);
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool StartsWith(const std::vector<std::uint8_t>& bytes, std::string_view magic) {
  if (bytes.size() < magic.size()) return false;
  for (size_t i = 0; i < magic.size(); ++i) {
    if (bytes[i] != static_cast<std::uint8_t>(magic[i])) return false;
  }
  return true;
}

// A picture and the sizes the game accepts for it: exact where the game cuts
// or places it by its size, a range where it only has to fit its place.
struct PictureCase {
  const char* path;
  int minWidth, maxWidth;
  int minHeight, maxHeight;
};

constexpr PictureCase Exact(const char* path, int width, int height) {
  return {path, width, width, height, height};
}

constexpr int Screen = 640;
constexpr int CellW = 40;
constexpr int CellH = 22;

const PictureCase Pictures[] = {
    // Full-screen pictures and overlays.
    Exact("背景/back.jpg", 640, 480),
    Exact("背景/mask.png", 640, 480),
    Exact("背景/cover.png", 320, 480),
    Exact("背景/cover_b.png", 320, 480),
    Exact("背景/sandstorm.png", 640, 480),
    Exact("背景/title.jpg", 640, 480),
    Exact("背景/title2.jpg", 640, 480),
    Exact("背景/cong.jpg", 640, 480),
    Exact("背景/cong2.jpg", 640, 480),
    Exact("背景/result.jpg", 640, 480),
    Exact("背景/result2.jpg", 640, 480),
    Exact("背景/config.jpg", 640, 480),
    Exact("背景/config2.jpg", 640, 480),
    // The lettering stands at (0, 60) and may be any size that fits the screen.
    {"背景/title_letters_true.png", 1, 640, 1, 480},
    {"背景/title_letters_false.png", 1, 640, 1, 480},
    // Bodies: drawn about their anchor (230, 396), Saturn (250, 396), the Sun (499, 499).
    Exact("背景/pluto.png", 460, 792),
    Exact("背景/neptune.png", 460, 792),
    Exact("背景/uranus.png", 460, 792),
    Exact("背景/saturn.png", 500, 792),
    Exact("背景/jupiter.png", 460, 792),
    Exact("背景/mars.png", 460, 792),
    Exact("背景/earth.png", 460, 792),
    Exact("背景/venus.png", 460, 792),
    Exact("背景/mercury.png", 460, 792),
    Exact("背景/sun.png", 998, 998),
    // The bar slides in to x -160 and must reach the right edge from there;
    // it marks a row of the large font.
    {"画像/line.jpg", Screen + 160, 2000, 20, 40},
    // Sliders stand at x 334 of a 60-pixel row; the knob runs 210 pixels along them.
    {"画像/Slider_0.05_01BGM.png", 216, Screen - 334, 8, 60},
    {"画像/Slider_0.05_02SE.png", 216, Screen - 334, 8, 60},
    {"画像/Slider_0.05_03SPEED.png", 216, Screen - 334, 8, 60},
    {"画像/Slider_0.05_04INERTIA.png", 216, Screen - 334, 8, 60},
    {"画像/Slider_tumami_0.03.png", 3, 40, 3, 48},
    // Paddles: their width is the collision box; the box is 20 pixels high.
    {"画像/paddle.png", 50, 50, 4, 20},
    {"画像/paddle/01.png", 50, 50, 4, 20},
    {"画像/paddle/02.png", 50, 50, 4, 20},
    {"画像/paddle/03.png", 50, 50, 4, 20},
    {"画像/paddle/04.png", 50, 50, 4, 20},
    {"画像/paddle/05.png", 50, 50, 4, 20},
    {"画像/paddle/06.png", 50, 50, 4, 20},
    {"画像/paddle/07.png", 50, 50, 4, 20},
    {"画像/paddle/08.png", 68, 68, 4, 20},
    {"画像/paddle/09.png", 68, 68, 4, 20},
    {"画像/paddle/10.png", 68, 68, 4, 20},
    {"画像/paddle/11.png", 86, 86, 4, 20},
    // Grid cells.
    Exact("画像/block1.png", CellW, CellH),
    Exact("画像/block2.png", CellW, CellH),
    Exact("画像/block3.png", CellW, CellH),
    Exact("画像/block-1.png", CellW, CellH),
    Exact("画像/block-25.png", CellW, CellH),
    Exact("画像/block-50.png", CellW, CellH),
    Exact("画像/block-75.png", CellW, CellH),
    Exact("画像/block-99.png", CellW, CellH),
    Exact("画像/stone1.png", CellW, CellH),
    Exact("画像/stone2.png", CellW, CellH),
    Exact("画像/stone3.png", CellW, CellH),
    Exact("画像/debris1.png", CellW, CellH),
    Exact("画像/debris2.png", CellW, CellH),
    Exact("画像/debris3.png", CellW, CellH),
    Exact("画像/debris4.png", CellW, CellH),
    Exact("画像/bonus1.png", CellW, CellH),
    // The figure at (118, 422) stays inside the left column and the screen.
    {"画像/Dryad_dot_20120115.png", 4, 160 - 118, 4, 480 - 422},
    // The name cursor frames one 27 x 29 cell from 6 pixels above it.
    {"画像/cursor.png", 27, 30, 6 + 29, 60},
    // Strips: columns x cell width by rows x cell height.
    Exact("画像/ball.png", 3 * 13, 13),
    Exact("画像/detail_num_mini.png", 10 * 7, 9),
    Exact("画像/systemfont01.png", 5 * 27, 9 * 29),
    Exact("画像/systemfont02.png", 5 * 27, 9 * 29),
    Exact("画像/new_font_detail.png", 5 * 10, 10 * 12),
    Exact("アニメ/opening_3.jpg", 3 * 320, 240),
    Exact("アニメ/earth_bad_14.jpg", 14 * 320, 240),
    Exact("アニメ/earth_true_5.jpg", 5 * 320, 240),
    Exact("アニメ/sun_normal_8.jpg", 8 * 320, 240),
};

struct SoundCase {
  const char* path;
  double minSeconds;
};

// Effects only have to play; every music track loops, and a short loop wears thin.
constexpr double AnyLength = 0.01;
constexpr double TrackLength = 45.0;

const SoundCase Sounds[] = {
    {"効果音/pon.wav", AnyLength},
    {"効果音/pin.wav", AnyLength},
    {"効果音/gan.wav", AnyLength},
    {"効果音/select.wav", AnyLength},
    {"効果音/samp01.wav", AnyLength},
    {"音楽/Pluto_16bit_121215_1750.ogg", TrackLength},
    {"音楽/NEPTUNE (20120125_44.1_16).ogg", TrackLength},
    {"音楽/Uranus_120123_2_16bit_Loop++++.ogg", TrackLength},
    {"音楽/SATURN (20120125_44.1_16_plus).ogg", TrackLength},
    {"音楽/Jupiter_16bit_111215_1846+.ogg", TrackLength},
    {"音楽/ASTEROID (20120124_44.1_16).ogg", TrackLength},
    {"音楽/MARS(20120125_44.1_16).ogg", TrackLength},
    {"音楽/Earth_16bit_120117_1336.ogg", TrackLength},
    {"音楽/VENUS (20120125_44.1_16_2).ogg", TrackLength},
    {"音楽/Mercury_16bit_111214_1628.ogg", TrackLength},
    {"音楽/SUN_VAE (201020126_44.1_16_plus).ogg", TrackLength},
    {"音楽/result3.ogg", TrackLength},
    {"音楽/result2_config.ogg", TrackLength},
    {"音楽/config_result.ogg", TrackLength},
};

class RunFolderAssets : public ::testing::Test {
 protected:
  HeadlessMedia media;
};

TEST_F(RunFolderAssets, EveryPictureIsItsFormatAndDecodesAtItsSize) {
  for (const PictureCase& c : Pictures) {
    SCOPED_TRACE(c.path);
    const std::string path = InRunFolder(c.path);
    if (!std::filesystem::is_regular_file(path)) {
      ADD_FAILURE() << "missing";
      continue;
    }
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    if (EndsWith(c.path, ".jpg")) {
      EXPECT_TRUE(StartsWith(bytes, "\xFF\xD8\xFF")) << "not a JPEG file";
    } else {
      EXPECT_TRUE(EndsWith(c.path, ".png"));
      EXPECT_TRUE(StartsWith(bytes, "\x89PNG\r\n\x1A\n")) << "not a PNG file";
    }
    const ImageHandle image = LoadImageFile(path.c_str(), 0);
    int width = 0;
    int height = 0;
    if (image <= 0 || !GetImageSize(image, &width, &height)) {
      ADD_FAILURE() << "does not decode";
      continue;
    }
    EXPECT_GE(width, c.minWidth);
    EXPECT_LE(width, c.maxWidth);
    EXPECT_GE(height, c.minHeight);
    EXPECT_LE(height, c.maxHeight);
  }
}

TEST_F(RunFolderAssets, EverySoundIsItsFormatAndPlaysLongEnough) {
  for (const SoundCase& c : Sounds) {
    SCOPED_TRACE(c.path);
    const std::string path = InRunFolder(c.path);
    if (!std::filesystem::is_regular_file(path)) {
      ADD_FAILURE() << "missing";
      continue;
    }
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    if (EndsWith(c.path, ".wav")) {
      EXPECT_TRUE(StartsWith(bytes, "RIFF") && bytes.size() > 12 && bytes[8] == 'W' && bytes[9] == 'A' &&
                  bytes[10] == 'V' && bytes[11] == 'E')
          << "not a RIFF WAVE file";
    } else {
      EXPECT_TRUE(EndsWith(c.path, ".ogg"));
      EXPECT_TRUE(StartsWith(bytes, "OggS")) << "not an Ogg file";
    }
    const SoundHandle sound = LoadSoundFile(path.c_str(), 3, -1);
    SoundInfo info;
    if (sound <= 0 || !GetSoundInfo(sound, &info)) {
      ADD_FAILURE() << "does not decode";
      continue;
    }
    EXPECT_GT(info.channels, 0);
    EXPECT_GT(info.rate, 0);
    EXPECT_GE(info.seconds, c.minSeconds);
  }
}

// A strip cut as the game cuts it, and the cells that must stay empty: the
// small font's cell 45 is drawn for every blank and unknown byte.
struct StripCase {
  const char* path;
  int count, columns, rows, cellWidth, cellHeight;
  std::uint64_t emptyCells;  // bit i set: cell i must draw nothing
};

constexpr std::uint64_t Cells(std::initializer_list<int> cells) {
  std::uint64_t mask = 0;
  for (int cell : cells) mask |= std::uint64_t{1} << cell;
  return mask;
}

const StripCase Strips[] = {
    {"画像/ball.png", 3, 3, 1, 13, 13, 0},
    {"画像/detail_num_mini.png", 10, 10, 1, 7, 9, 0},
    {"画像/systemfont01.png", 50, 5, 9, 27, 29, 0},
    {"画像/systemfont02.png", 50, 5, 9, 27, 29, 0},
    {"画像/new_font_detail.png", 50, 5, 10, 10, 12, Cells({33, 34, 45, 46, 47, 48, 49})},
    {"アニメ/opening_3.jpg", 3, 3, 1, 320, 240, 0},
    {"アニメ/earth_bad_14.jpg", 14, 14, 1, 320, 240, 0},
    {"アニメ/earth_true_5.jpg", 5, 5, 1, 320, 240, 0},
    {"アニメ/sun_normal_8.jpg", 8, 8, 1, 320, 240, 0},
};

// Draws one cell alone at the top left and reports whether any pixel shows.
bool CellShows(ImageHandle cell, int width, int height) {
  ClearBackBuffer(nullptr);
  SetBlendMode(0, 0);
  DrawImage(0, 0, cell, 1);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (ScreenPixel(x, y) != 0) return true;
    }
  }
  return false;
}

TEST_F(RunFolderAssets, EveryGlyphAndFrameCellShowsAndTheBlanksStayEmpty) {
  for (const StripCase& c : Strips) {
    SCOPED_TRACE(c.path);
    std::vector<ImageHandle> handles(static_cast<size_t>(c.count), 0);
    if (LoadImageStrip(InRunFolder(c.path).c_str(), c.count, c.columns, c.rows, c.cellWidth, c.cellHeight,
                       handles.data(), 0) != 0) {
      ADD_FAILURE() << "does not load";
      continue;
    }
    const int made = std::min(c.count, c.columns * c.rows);
    for (int i = 0; i < made; ++i) {
      const bool empty = ((c.emptyCells >> i) & 1u) != 0;
      EXPECT_EQ(CellShows(handles[static_cast<size_t>(i)], c.cellWidth, c.cellHeight), !empty) << "cell " << i;
    }
  }
}

// Pictures that stand for different things must not be the same file: a
// generator that wrote one picture under two names would pass every size check.
TEST_F(RunFolderAssets, PicturesOfDifferentThingsDiffer) {
  const std::vector<std::vector<const char*>> groups = {
      {"画像/block1.png", "画像/block2.png", "画像/block3.png", "画像/block-1.png", "画像/block-25.png",
       "画像/block-50.png", "画像/block-75.png", "画像/block-99.png", "画像/stone1.png", "画像/stone2.png",
       "画像/stone3.png", "画像/debris1.png", "画像/debris2.png", "画像/debris3.png", "画像/debris4.png",
       "画像/bonus1.png"},
      {"画像/paddle/01.png", "画像/paddle/02.png", "画像/paddle/03.png", "画像/paddle/04.png", "画像/paddle/05.png",
       "画像/paddle/06.png", "画像/paddle/07.png", "画像/paddle/08.png", "画像/paddle/09.png", "画像/paddle/10.png",
       "画像/paddle/11.png"},
      {"画像/systemfont01.png", "画像/systemfont02.png"},
      {"画像/Slider_0.05_01BGM.png", "画像/Slider_0.05_02SE.png", "画像/Slider_0.05_03SPEED.png",
       "画像/Slider_0.05_04INERTIA.png"},
      {"背景/title.jpg", "背景/title2.jpg", "背景/result.jpg", "背景/result2.jpg", "背景/cong.jpg", "背景/cong2.jpg",
       "背景/config.jpg", "背景/config2.jpg", "背景/back.jpg"},
  };
  for (const auto& group : groups) {
    std::vector<std::vector<std::uint8_t>> contents;
    for (const char* path : group) contents.push_back(ReadBytes(InRunFolder(path)));
    for (size_t a = 0; a < group.size(); ++a) {
      EXPECT_FALSE(contents[a].empty()) << group[a] << " missing or empty";
      for (size_t b = a + 1; b < group.size(); ++b) {
        if (contents[a].empty()) break;
        EXPECT_TRUE(contents[a] != contents[b]) << group[a] << " and " << group[b] << " are the same file";
      }
    }
  }
}

}  // namespace
