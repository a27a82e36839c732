// Text drawing: the glyph maps, the pen, FadeAlphaA, and numbers.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/test_support.h"
#include "text/text.h"

namespace {

TEST(GlyphMaps, LargeMapCellsAndCharacters) {
  const struct {
    char ch;
    int cell;
  } cases[] = {{'a', 0},  {'z', 25}, {'!', 26}, {'?', 27}, {'.', 28}, {',', 29}, {'_', 30},
               {'"', 31}, {':', 32}, {';', 33}, {'/', 34}, {'0', 35}, {'9', 44}, {' ', 45},
               {'A', 45}, {'~', 45}, {'-', 45}, {'\n', 45}, {static_cast<char>(0xE3), 45}};
  for (const auto& c : cases) {
    EXPECT_EQ(GlyphOfChar(c.ch), c.cell) << c.ch;
    EXPECT_EQ(CharOfGlyph(c.cell), c.cell == 45 ? ' ' : c.ch) << c.cell;
  }
  for (int cell : {45, 46, 100, -1}) EXPECT_EQ(CharOfGlyph(cell), ' ');
  for (int cell = 0; cell < 45; ++cell) EXPECT_EQ(GlyphOfChar(CharOfGlyph(cell)), cell);
}

TEST(GlyphMaps, SmallMapPlacesPunctuationElsewhere) {
  const struct {
    char ch;
    int cell;
  } cases[] = {{'a', 0},  {'.', 26}, {':', 27}, {',', 28}, {'_', 29}, {'!', 30}, {'?', 31}, {'~', 32},
               {'0', 35}, {'9', 44}, {' ', 45}, {'"', 45}, {';', 45}, {'/', 45}, {'I', 45},
               {static_cast<char>(0x80), 45}};
  for (const auto& c : cases) EXPECT_EQ(SmallGlyphOfChar(c.ch), c.cell) << c.ch;
}

// Font strips whose every cell is one colour that names the cell, so a pixel
// of the back buffer tells which cell was drawn there.
class TextDrawing : public ::testing::Test {
 protected:
  ScratchFolder folder;
  HeadlessMedia media;
  GameState game;

  static std::uint32_t CellColour(int cell) { return 0xFF000000u | static_cast<std::uint32_t>(0x10 + cell); }

  static void WriteStrip(const char* path, int columns, int rows, int width, int height) {
    std::vector<std::uint32_t> pixels(static_cast<size_t>(columns * width * rows * height));
    for (int y = 0; y < rows * height; ++y) {
      for (int x = 0; x < columns * width; ++x) {
        pixels[static_cast<size_t>(y * columns * width + x)] = CellColour((y / height) * columns + x / width);
      }
    }
    ASSERT_TRUE(SavePixelsPng(path, columns * width, rows * height, pixels.data(), false));
  }

  void SetUp() override {
    WriteStrip("large.png", 5, 9, 27, 29);
    WriteStrip("large_b.png", 5, 9, 27, 29);
    WriteStrip("small.png", 5, 10, 10, 12);
    LoadImageStrip("large.png", 50, 5, 9, 27, 29, game.LargeFontA.data(), 0);
    LoadImageStrip("large_b.png", 50, 5, 9, 27, 29, game.LargeFontB.data(), 0);
    LoadImageStrip("small.png", 50, 5, 10, 10, 12, game.SmallFont.data(), 0);
  }

  // The cell drawn with its top-left at (x, y), or -1 for none.
  static int CellAt(int x, int y) {
    const std::uint32_t pixel = ScreenPixel(x + 1, y + 1);
    return pixel == 0 ? -1 : static_cast<int>(pixel) - 0x10;
  }
};

TEST_F(TextDrawing, LeavesTheLengthInFadeAlphaAAndMovesTheFullAdvance) {
  game.FadeAlphaA = 99;
  DrawTextLarge(game, 100, 50, "");
  EXPECT_EQ(game.FadeAlphaA, 0);
  DrawTextLarge(game, 100, 50, "result");
  EXPECT_EQ(game.FadeAlphaA, 6);
  EXPECT_EQ(CellAt(100, 50), 17);   // r
  EXPECT_EQ(CellAt(250, 50), 19);   // t, five advances on
  ClearBackBuffer(nullptr);
  DrawTextLarge(game, 0, 0, "a        ");
  EXPECT_EQ(game.FadeAlphaA, 9);
  EXPECT_EQ(CellAt(0, 0), 0);
  EXPECT_EQ(CellAt(30, 0), -1);  // a blank draws nothing in the large font
}

TEST_F(TextDrawing, AltStartsAtX220AndSmallDrawsItsOwnCells) {
  DrawTextLargeAlt(game, 215, "q:quit");
  EXPECT_EQ(CellAt(220, 215), 16);  // q
  EXPECT_EQ(CellAt(250, 215), 32);  // :
  EXPECT_EQ(CellAt(370, 215), 19);  // t ends at 396
  EXPECT_EQ(game.FadeAlphaA, 6);
  DrawTextSmall(game, 70, 350, "~A \"x");
  EXPECT_EQ(CellAt(70, 350), 32);  // '~' has a cell of its own here
  EXPECT_EQ(CellAt(80, 350), 45);  // capitals, blanks and '"' draw the small font's cell 45
  EXPECT_EQ(CellAt(90, 350), 45);
  EXPECT_EQ(CellAt(100, 350), 45);
  EXPECT_EQ(CellAt(110, 350), 23);
}

TEST_F(TextDrawing, OverlayTextLeavesBlanksBlankAndTheGamesCount) {
  game.FadeAlphaA = 123;
  DrawOverlayText(game, 400, 300, "replay x4  ok");
  EXPECT_EQ(game.FadeAlphaA, 123);
  EXPECT_EQ(CellAt(400, 300), 17);  // r
  EXPECT_EQ(CellAt(450, 300), 24);  // y
  EXPECT_EQ(CellAt(460, 300), -1);  // the blank: no mark
  EXPECT_EQ(CellAt(470, 300), 23);  // x
  EXPECT_EQ(CellAt(480, 300), 39);  // 4
  EXPECT_EQ(CellAt(490, 300), -1);
  EXPECT_EQ(CellAt(500, 300), -1);
  EXPECT_EQ(CellAt(510, 300), 14);  // o, where a plain line would have it
}

TEST_F(TextDrawing, AFieldWithoutAZeroByteIsReadOnlyToItsEnd) {
  struct {
    char name[10];
    char after[6];
  } record;
  std::memset(record.name, 'b', sizeof record.name);
  std::memcpy(record.after, "zzzzz", 6);
  DrawTextLarge(game, 0, 100, record.name);
  EXPECT_EQ(game.FadeAlphaA, 10);
  EXPECT_EQ(CellAt(270, 100), 1);
  EXPECT_EQ(CellAt(300, 100), -1);  // nothing of the next field
}

TEST_F(TextDrawing, NumbersRunRightToLeftFromTheUnitsDigit) {
  const struct {
    std::int32_t value;
    std::vector<int> cells;  // from the units digit leftwards
  } cases[] = {{0, {35}},
               {7, {42}},
               {10, {35, 36}},
               {30000, {35, 35, 35, 35, 38}},
               {-7, {28}},   // one punctuation cell and no sign
               {-30, {35}}};  // -30 % 10 is 0: a lone "0"
  for (const auto& c : cases) {
    ClearBackBuffer(nullptr);
    DrawNumberRightToLeft(game, 300, 65, c.value);
    for (size_t i = 0; i < c.cells.size(); ++i) {
      EXPECT_EQ(CellAt(300 - 30 * static_cast<int>(i), 65), c.cells[i]) << c.value << " digit " << i;
    }
    EXPECT_EQ(CellAt(300 - 30 * static_cast<int>(c.cells.size()), 65), -1) << c.value;
  }
}

}  // namespace
