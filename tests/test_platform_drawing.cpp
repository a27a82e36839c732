// The drawing rules the game relies on: blending, the transparent flag, the
// colour key of pictures without alpha, clipping, strips and scaling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/internal/images.h"
#include "tests/test_support.h"

namespace {

class Drawing : public ::testing::Test {
 protected:
  ScratchFolder folder;
  HeadlessMedia media;
};

int Channel(std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

struct BlendCase {
  std::uint32_t back;    // opaque colour below, 0xRRGGBB
  std::uint32_t source;  // 0xAARRGGBB picture
  int parameter;         // blend parameter of mode 1
};

TEST_F(Drawing, AlphaBlendFollowsTheFormulaWithinRounding) {
  const BlendCase cases[] = {
      {0x000000, 0xFFFFFFFF, 128}, {0xFFFFFF, 0xFF000000, 60},  {0x204080, 0xFFC08040, 200},
      {0x808080, 0x80FF0000, 255}, {0x10E010, 0x40203040, 120}, {0xFFFFFF, 0x00123456, 255},
      {0x336699, 0xC0FFFF00, 1},   {0x000000, 0xFF808080, 254},
  };
  int index = 0;
  for (const BlendCase& c : cases) {
    // Decoded pictures are shared by path for the whole run: one file per case.
    const std::string backPath = "back" + std::to_string(index) + ".png";
    const std::string sourcePath = "source" + std::to_string(index++) + ".png";
    WriteSolidPng(backPath, 4, 4, 0xFF000000u | c.back, false);
    WriteSolidPng(sourcePath, 4, 4, c.source, true);
    const ImageHandle back = LoadImageFile(backPath.c_str(), 0);
    const ImageHandle source = LoadImageFile(sourcePath.c_str(), 0);
    ClearBackBuffer(nullptr);
    SetBlendMode(0, 0);
    DrawImage(10, 10, back, 0);
    SetBlendMode(1, c.parameter);
    DrawImage(10, 10, source, 1);
    SetBlendMode(0, 0);

    const double a = c.parameter / 255.0 * static_cast<double>(c.source >> 24) / 255.0;
    const std::uint32_t got = ScreenPixel(11, 11);
    for (int shift : {16, 8, 0}) {
      const double expected = Channel(c.source, shift) * a + Channel(c.back, shift) * (1.0 - a);
      EXPECT_NEAR(Channel(got, shift), expected, 2.0)
          << std::hex << "back " << c.back << " source " << c.source << std::dec << " parameter " << c.parameter;
    }
  }
}

TEST_F(Drawing, ParametersAboveTheRangeDrawOpaqueAndZeroDrawsNothing) {
  WriteSolidPng("source.png", 2, 2, 0xFF336699u, false);
  const ImageHandle source = LoadImageFile("source.png", 0);
  SetBlendMode(1, 256);
  DrawImage(0, 0, source, 0);
  const std::uint32_t at256 = ScreenPixel(0, 0);
  ClearBackBuffer(nullptr);
  SetBlendMode(1, 255);
  DrawImage(0, 0, source, 0);
  EXPECT_EQ(ScreenPixel(0, 0), at256);
  EXPECT_EQ(at256, 0x336699u);
  ClearBackBuffer(nullptr);
  SetBlendMode(1, 0);
  DrawImage(0, 0, source, 0);
  EXPECT_EQ(ScreenPixel(0, 0), 0u);
}

TEST_F(Drawing, TransparentFlagUsesAlphaOrLeavesOutPureBlack) {
  // With an alpha channel: flag 1 draws through it, flag 0 ignores it.
  WriteSolidPng("clear.png", 2, 2, 0x00FF8040u, true);
  WriteSolidPng("base.png", 2, 2, 0xFF102030u, false);
  const ImageHandle clear = LoadImageFile("clear.png", 0);
  const ImageHandle base = LoadImageFile("base.png", 0);
  DrawImage(0, 0, base, 0);
  DrawImage(0, 0, clear, 1);
  EXPECT_EQ(ScreenPixel(0, 0), 0x102030u);
  DrawImage(0, 0, clear, 0);
  EXPECT_EQ(ScreenPixel(0, 0), 0xFF8040u);

  // Without one: pure black is left out with flag 1 and drawn with flag 0;
  // a colour next to black is drawn either way.
  WriteSolidPng("black.png", 2, 2, 0xFF000000u, false);
  WriteSolidPng("nearblack.png", 2, 2, 0xFF000001u, false);
  const ImageHandle black = LoadImageFile("black.png", 0);
  const ImageHandle nearBlack = LoadImageFile("nearblack.png", 0);
  DrawImage(0, 0, base, 0);
  DrawImage(0, 0, black, 1);
  EXPECT_EQ(ScreenPixel(0, 0), 0x102030u);
  DrawImage(0, 0, nearBlack, 1);
  EXPECT_EQ(ScreenPixel(0, 0), 0x000001u);
  DrawImage(0, 0, base, 0);
  DrawImage(0, 0, black, 0);
  EXPECT_EQ(ScreenPixel(0, 0), 0x000000u);
}

TEST_F(Drawing, PicturesAreClippedAtEveryEdge) {
  std::uint32_t row[4] = {0xFF000011u, 0xFF000022u, 0xFF000033u, 0xFF000044u};
  ASSERT_TRUE(SavePixelsPng("row.png", 4, 1, row, false));
  const ImageHandle image = LoadImageFile("row.png", 0);
  EXPECT_EQ(DrawImage(-2, 5, image, 0), 0);
  EXPECT_EQ(ScreenPixel(0, 5), 0x33u);
  EXPECT_EQ(ScreenPixel(1, 5), 0x44u);
  EXPECT_EQ(ScreenPixel(2, 5), 0u);
  EXPECT_EQ(ScreenPixel(ScreenWidth - 1, 4), 0u);  // nothing wrapped onto the row above

  DrawImage(ScreenWidth - 1, ScreenHeight - 1, image, 0);
  EXPECT_EQ(ScreenPixel(ScreenWidth - 1, ScreenHeight - 1), 0x11u);
  EXPECT_EQ(ScreenPixel(0, 0), 0u);
  EXPECT_EQ(DrawImage(-960, -960, image, 1), 0);
  EXPECT_EQ(DrawImage(5000, 5000, image, 1), 0);
}

TEST_F(Drawing, StripsCutRowByRowAndNeverMoreThanTheCellsThatExist) {
  // A 3 x 2 grid of 2 x 2 cells, each its own colour.
  std::vector<std::uint32_t> pixels(6 * 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) pixels[static_cast<size_t>(y * 6 + x)] = 0xFF000000u | static_cast<std::uint32_t>((y / 2) * 3 + x / 2 + 1);
  }
  ASSERT_TRUE(SavePixelsPng("grid.png", 6, 4, pixels.data(), false));
  ImageHandle handles[10];
  std::fill(std::begin(handles), std::end(handles), 777);
  ASSERT_EQ(LoadImageStrip("grid.png", 10, 3, 2, 2, 2, handles, 0), 0);
  for (int i = 0; i < 6; ++i) {
    ASSERT_GT(handles[i], 0);
    DrawImage(0, 0, handles[i], 0);
    EXPECT_EQ(ScreenPixel(1, 1), static_cast<std::uint32_t>(i + 1)) << "cell " << i;
  }
  for (int i = 6; i < 10; ++i) EXPECT_EQ(handles[i], 777) << "slot " << i << " must stay untouched";

  // Fewer cells asked than the grid holds: only those are made.
  std::fill(std::begin(handles), std::end(handles), 777);
  ASSERT_EQ(LoadImageStrip("grid.png", 2, 3, 2, 2, 2, handles, 0), 0);
  EXPECT_EQ(handles[2], 777);

  // A missing file leaves the whole array as it was.
  std::fill(std::begin(handles), std::end(handles), 0);
  EXPECT_EQ(LoadImageStrip("missing.png", 3, 3, 1, 2, 2, handles, 0), -1);
  EXPECT_EQ(handles[0], 0);
}

TEST_F(Drawing, MissingAndNeverLoadedHandlesDoNothing) {
  EXPECT_EQ(LoadImageFile("missing.png", 0), -1);
  WriteBytes("broken.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
  EXPECT_EQ(LoadImageFile("broken.png", 0), -1);
  for (ImageHandle handle : {-1, 0, 99999}) {
    EXPECT_EQ(DrawImage(0, 0, handle, 1), -1);
    EXPECT_EQ(DrawImageRotoZoom(10, 10, 0, 0, 2.0, 0.0, handle, 1, 0), -1);
    EXPECT_EQ(ScreenPixel(0, 0), 0u);
  }
  for (SoundHandle handle : {-1, 0, 99999}) {
    EXPECT_EQ(PlaySoundHandle(handle, 1, 1), -1);
    EXPECT_EQ(StopSoundHandle(handle), -1);
    EXPECT_EQ(SetSoundVolume(100, handle), -1);
  }
}

TEST_F(Drawing, EveryLoadIsANewHandleOnTheSamePicture) {
  WriteSolidPng("cell.png", 40, 22, 0xFF00FF00u, false);
  const ImageHandle first = LoadImageFile("cell.png", 0);
  const ImageHandle second = LoadImageFile("cell.png", 0);
  EXPECT_GT(first, 0);
  EXPECT_NE(first, second);
  int width = 0, height = 0;
  ASSERT_TRUE(GetImageSize(second, &width, &height));
  EXPECT_EQ(width, 40);
  EXPECT_EQ(height, 22);
}

TEST_F(Drawing, ScaledDrawingFillsTheRectangleAboutTheAnchor) {
  WriteSolidPng("square.png", 10, 10, 0xFFFF0000u, true);
  const ImageHandle square = LoadImageFile("square.png", 0);
  // Scale 1 equals plain drawing at (x - cx, y - cy).
  DrawImageRotoZoom(100, 100, 5, 5, 1.0, 0.0, square, 1, 0);
  EXPECT_EQ(ScreenPixel(95, 95), 0xFF0000u);
  EXPECT_EQ(ScreenPixel(104, 104), 0xFF0000u);
  EXPECT_EQ(ScreenPixel(105, 105), 0u);
  EXPECT_EQ(ScreenPixel(94, 94), 0u);

  // Scale 2 about (5, 5) at (300, 200): the rectangle (290, 190) to (310, 210).
  ClearBackBuffer(nullptr);
  DrawImageRotoZoom(300, 200, 5, 5, 2.0, 0.0, square, 1, 0);
  EXPECT_EQ(ScreenPixel(291, 191), 0xFF0000u);
  EXPECT_EQ(ScreenPixel(308, 208), 0xFF0000u);
  EXPECT_EQ(ScreenPixel(300, 200), 0xFF0000u);
  EXPECT_EQ(ScreenPixel(288, 200), 0u);
  EXPECT_EQ(ScreenPixel(312, 200), 0u);
  EXPECT_EQ(ScreenPixel(300, 187), 0u);
  EXPECT_EQ(ScreenPixel(300, 212), 0u);

  // Scale 0 draws nothing; a picture far past the screen is clipped.
  ClearBackBuffer(nullptr);
  DrawImageRotoZoom(300, 200, 5, 5, 0.0, 0.0, square, 1, 0);
  EXPECT_EQ(ScreenPixel(300, 200), 0u);
  DrawImageRotoZoom(300, 200, 5, 5, 200.0, 0.0, square, 1, 0);
  EXPECT_EQ(ScreenPixel(0, 0), 0xFF0000u);
  EXPECT_EQ(ScreenPixel(639, 479), 0xFF0000u);
}

TEST_F(Drawing, RepeatedScaledDrawingsShowThePictureOfTheirHandle) {
  // The same scaled drawing twice keeps its scaled pixels; a different
  // picture drawn the same way afterwards must not get them.
  WriteSolidPng("red.png", 20, 20, 0xFFFF0000u, true);
  WriteSolidPng("blue.png", 20, 20, 0xFF0000FFu, true);
  const ImageHandle red = LoadImageFile("red.png", 0);
  for (int frame = 0; frame < 3; ++frame) {
    ClearBackBuffer(nullptr);
    DrawImageRotoZoom(100, 100, 10, 10, 1.5, 0.0, red, 1, 0);
    EXPECT_EQ(ScreenPixel(100, 100), 0xFF0000u) << frame;
  }
  const ImageHandle blue = LoadImageFile("blue.png", 0);
  ClearBackBuffer(nullptr);
  DrawImageRotoZoom(100, 100, 10, 10, 1.5, 0.0, blue, 1, 0);
  EXPECT_EQ(ScreenPixel(100, 100), 0x0000FFu);
  // Across a restart of the media, when new pictures may take the old
  // pictures' memory, the same holds.
  EndMedia();
  StartMedia();
  const ImageHandle blueAgain = LoadImageFile("blue.png", 0);
  ClearBackBuffer(nullptr);
  DrawImageRotoZoom(100, 100, 10, 10, 1.5, 0.0, blueAgain, 1, 0);
  EXPECT_EQ(ScreenPixel(100, 100), 0x0000FFu);
}

// The pictures released while the media runs on (as the picture fuzz target
// releases them): the next pictures may take the old ones' memory, and a
// scaled drawing of them still shows them, not what was kept of the old.
TEST_F(Drawing, ScaledDrawingsAfterAReleaseOfThePicturesShowTheNewOnes) {
  WriteSolidPng("red.png", 20, 20, 0xFFFF0000u, true);
  WriteSolidPng("blue.png", 20, 20, 0xFF0000FFu, true);
  for (int round = 0; round < 6; ++round) {
    const bool red = round % 2 == 0;
    const ImageHandle image = LoadImageFile(red ? "red.png" : "blue.png", 0);
    for (int frame = 0; frame < 3; ++frame) {
      ClearBackBuffer(nullptr);
      DrawImageRotoZoom(100, 100, 10, 10, 1.5, 0.0, image, 1, 0);
      EXPECT_EQ(ScreenPixel(100, 100), red ? 0xFF0000u : 0x0000FFu) << "round " << round << ", frame " << frame;
    }
    platform::ReleaseAllImages();
  }
}

}  // namespace
