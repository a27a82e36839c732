// Stage layouts, the paddle, and what hits on cells pay.
#include <gtest/gtest.h>

#include <memory>

#include "play/backdrop.h"
#include "play/cells.h"
#include "play/paddle.h"
#include "play/stage_layouts.h"
#include "records/settings_file.h"
#include "state/keys.h"
#include "shell/start_values.h"
#include "tests/test_support.h"

namespace {

// Each test gets a scratch folder, headless media and a GameState set to its starting values and
// then passed through SetUpPlayField; BackdropProbe relies on this SetUp running before its own.
class PlayField : public ::testing::Test {
 protected:
  ScratchFolder folder;
  HeadlessMedia media{5};
  GameState game;
  void SetUp() override {
    // The paddle as a game starts with it: level 1, centred, default inertia.
    SetStartValues(game);
    SetUpPlayField(game);
  }
  // Replaces the whole set of held keys. Every counter is zeroed first, so keys from an earlier
  // call don't stay held, and an empty list releases everything.
  void Hold(std::initializer_list<int> keys) {
    game.KeyCounters.fill(0);
    for (int key : keys) game.KeyCounters[static_cast<size_t>(key)] = 1;
  }
};

TEST_F(PlayField, AsteroidBeltLayoutFollowsTheRetryBands) {
  // The cases pin stage 6's layout by retry count: 0 and 1 give variant 0, 2 to 5 give the random
  // fill, 6 to 10 give variant 1, and 11 gives variant 2. 60 gives variant 11, and 61 or more stay
  // at variant 12.
  const struct {
    int retries;
    int variant;  // -1: the random fill
  } cases[] = {{0, 0}, {1, 0}, {2, -1}, {5, -1}, {6, 1}, {10, 1}, {11, 2}, {60, 11}, {61, 12}, {500, 12}};
  for (const auto& c : cases) {
    game.StageGrid.fill(0);
    SelectStageLayout(game, 6, c.retries);
    if (c.variant >= 0) {
      EXPECT_EQ(game.StageGrid, AsteroidVariants[static_cast<size_t>(c.variant)]) << c.retries;
    } else {
      // The random fill leaves every cell whose index is a multiple of the retry count at 0. With
      // 5 retries, that is cells 0, 5, 10 and so on.
      for (int i = 0; i < GridCells; i += c.retries) EXPECT_EQ(game.StageGrid[static_cast<size_t>(i)], 0);
    }
  }
  // After the loop, the grid holds the last case's layout (500 retries), which must be variant 12.
  EXPECT_NE(AsteroidVariants[10], AsteroidVariants[11]);
  EXPECT_EQ(game.StageGrid, AsteroidVariants[12]);
}

TEST_F(PlayField, RandomFillDrawsOncePerCellOffTheStride) {
  for (int retries = 2; retries <= 5; ++retries) {
    // Same seed twice: the fill's draws, then one more, must line up with a
    // plain sequence of that many draws.
    EndMedia();
    SetMediaOptions(MediaOptions{MediaBackend::Headless, false, 99});
    StartMedia();
    game.StageGrid.fill(0);
    SelectStageLayout(game, 6, retries);
    // This is the first draw after the fill. It equals the plain sequence's draw only if the fill
    // drew exactly expectedDraws times.
    const int after = RandomUpTo(1000000);
    EndMedia();
    StartMedia();
    // The counts in the comment fix GridCells at 72. With 5 retries, the stride skips ceil(72 / 5)
    // = 15 cells, which leaves 57 draws.
    const int expectedDraws = GridCells - (GridCells + retries - 1) / retries;  // 36, 48, 54, 57
    for (int i = 0; i < expectedDraws; ++i) RandomUpTo(4);
    EXPECT_EQ(RandomUpTo(1000000), after) << retries;
    for (int i = 0; i < GridCells; ++i) {
      EXPECT_GE(game.StageGrid[static_cast<size_t>(i)], 0);
      EXPECT_LE(game.StageGrid[static_cast<size_t>(i)], 4);
    }
  }
}

// Every layout's fingerprint: its occupied cells and the sum of (index + 1) x
// code over the grid. Any single cell typed wrong changes the sum.
TEST(StageLayouts, EachLayoutHasItsFingerprint) {
  struct Fingerprint {
    int occupied, weighted;
  };
  // For example, a layout whose only non-empty cell is code 2 at index 4 gives occupied 1 and
  // weighted 10. Negative codes count as occupied and lower the sum.
  auto fingerprintOf = [](const StageLayout& layout) {
    Fingerprint f{0, 0};
    for (size_t i = 0; i < layout.size(); ++i) {
      if (layout[i] != 0) ++f.occupied;
      f.weighted += static_cast<int>(i + 1) * layout[i];
    }
    return f;
  };
  constexpr Fingerprint Fixed[10] = {{26, 1910}, {34, 2322}, {30, 1843}, {21, 977}, {32, 2838},
                                     {21, 717},  {40, 1971}, {24, 1752}, {24, 1816}, {38, 1597}};
  // Variants 9 and 10 share a fingerprint here, so this table alone does not tell those two apart.
  constexpr Fingerprint Asteroid[13] = {{24, 3773}, {22, 3212}, {26, 3908}, {21, 3072}, {28, 4152},
                                        {25, 3732}, {24, 3888}, {25, 3992}, {22, 3028}, {26, 3796},
                                        {26, 3796}, {18, 2628}, {28, 3768}};
  for (size_t i = 0; i < FixedLayouts.size(); ++i) {
    const Fingerprint f = fingerprintOf(FixedLayouts[i]);
    EXPECT_EQ(f.occupied, Fixed[i].occupied) << "fixed layout " << i;
    EXPECT_EQ(f.weighted, Fixed[i].weighted) << "fixed layout " << i;
  }
  for (size_t i = 0; i < AsteroidVariants.size(); ++i) {
    const Fingerprint f = fingerprintOf(AsteroidVariants[i]);
    EXPECT_EQ(f.occupied, Asteroid[i].occupied) << "asteroid variant " << i;
    EXPECT_EQ(f.weighted, Asteroid[i].weighted) << "asteroid variant " << i;
  }
}

TEST_F(PlayField, FixedLayoutsAreAllVisibleAndHoldTheirHardBlocks) {
  for (int stage : {1, 2, 3, 4, 5, 7, 8, 9, 10, 11}) {
    // Every cell starts at 7, so a cell the layout left unwritten would fail the check below.
    // Stage 6 is left out because it takes the asteroid rule.
    game.StageGrid.fill(7);
    SelectStageLayout(game, stage, 0);
    for (std::int32_t code : game.StageGrid) EXPECT_LT(code, 4) << stage;
  }
  const auto holds = [](const StageLayout& layout, int code) {
    return std::find(layout.begin(), layout.end(), code) != layout.end();
  };
  // Negative codes mark hard blocks in these fixed layouts. Asteroid variant 0 holds a code 5
  // cell, which the check above rules out for every fixed layout.
  EXPECT_TRUE(holds(LayoutOfStage(11), -3));
  EXPECT_TRUE(holds(LayoutOfStage(3), -1));
  EXPECT_TRUE(holds(LayoutOfStage(8), -1));
  EXPECT_TRUE(holds(AsteroidVariants[0], 5));
  game.StageGrid.fill(9);
  SelectStageLayout(game, 12, 0);  // no stage 12 layout: the grid stays
  EXPECT_EQ(game.StageGrid[0], 9);
}

TEST_F(PlayField, PaddleAcceleratesCoastsDecaysAndStopsAtTheBounds) {
  Hold({KeyRight});
  // From x 295, each frame with Right held adds 1 to the velocity until it caps at 8. Steps of 1,
  // 2, 3 and on up to 8, 8 give these positions.
  const int positions[] = {296, 298, 301, 305, 310, 316, 323, 331, 339};
  for (int p : positions) {
    UpdatePaddle(game);
    EXPECT_EQ(game.PaddleX, p);
  }
  EXPECT_EQ(game.PaddleVelocity, 8);
  Hold({KeyDown, KeyLeft});  // coasting: Left is not looked at
  UpdatePaddle(game);
  EXPECT_EQ(game.PaddleVelocity, 8);
  Hold({KeyRight, KeyLeft});  // Right wins
  UpdatePaddle(game);
  EXPECT_EQ(game.PaddleVelocity, 8);
  Hold({});
  // With no key held, the speed decays by one a frame.
  UpdatePaddle(game);
  EXPECT_EQ(game.PaddleVelocity, 7);

  game.PaddleVelocity = -8;
  game.PaddleX = 165;
  Hold({KeyLeft});
  // From 165 at -8, the first update would reach 157, so the paddle stops at the left bound 161
  // and stays there.
  UpdatePaddle(game);
  UpdatePaddle(game);
  EXPECT_EQ(game.PaddleX, 161);
  EXPECT_EQ(game.PaddleVelocity, -8);  // held against the wall, full speed toward it
  Hold({KeyRight});
  UpdatePaddle(game);
  // Right pressed against a leftward speed changes the velocity by only one step, and the -7 move
  // is still stopped at 161.
  EXPECT_EQ(game.PaddleVelocity, -7);
  EXPECT_EQ(game.PaddleX, 161);

  game.ConfigTable[ConfigType].level = 2;  // opposite
  game.PaddleVelocity = 0;
  Hold({KeyRight, KeyLeft});
  UpdatePaddle(game);
  // From rest with both keys held, control type 2 steps left, where the default type let Right
  // win.
  EXPECT_EQ(game.PaddleVelocity, -1);
}

TEST_F(PlayField, PaddleLevelsByRetries) {
  // Level is 1 plus retries / 6, capped at 11, so 41 retries give 7 and 42 give 8. Width steps
  // from 50 to 68 at level 8 and to 86 at level 11. x keeps the paddle centred on 320: 320 - 68 /
  // 2 = 286.
  const struct {
    int retries, level, width, x;
  } cases[] = {{0, 1, 50, 295}, {5, 1, 50, 295}, {6, 2, 50, 295}, {41, 7, 50, 295},
               {42, 8, 68, 286}, {59, 10, 68, 286}, {60, 11, 86, 277}, {300, 11, 86, 277}};
  // Picture handles run from 100 to 110, so PaddleImage reveals which level's picture was chosen.
  for (int i = 0; i < 11; ++i) game.PaddlePictures[static_cast<size_t>(i)] = 100 + i;
  for (const auto& c : cases) {
    SetPaddleLevel(game, c.retries);
    EXPECT_EQ(game.PaddleLevel, c.level) << c.retries;
    EXPECT_EQ(game.PaddleWidth, c.width);
    EXPECT_EQ(game.PaddleX, c.x);
    EXPECT_EQ(game.PaddleMaxX, 479 - c.width);
    EXPECT_EQ(game.PaddleImage, 100 + c.level - 1);
  }
}

TEST_F(PlayField, HitsPayByRetriesLevelAndControlType) {
  const struct {
    // Each case gives the points scored by one hit. Code 1 pays more than code 2, and both fall as
    // retries and paddle level rise. Control type 3 ties the pay to the stage's seconds: 20 points
    // at 100 seconds, -10 at 130. Hard codes -98 and -99 pay 0 and 10000.
    int code, retries, level, type, seconds, points;
  } cases[] = {
      {2, 0, 1, 1, 0, 5},      {1, 0, 1, 1, 0, 40},     {2, 1, 1, 1, 0, 4},      {1, 1, 1, 1, 0, 30},
      {2, 50, 8, 1, 0, 3},     {1, 50, 8, 1, 0, 20},    {2, 70, 11, 1, 0, 2},    {1, 70, 11, 1, 0, 10},
      {2, 0, 1, 2, 0, 15},     {1, 0, 1, 2, 0, 40},     {99, 0, 1, 2, 0, 15},    {-1, 0, 1, 2, 0, 0},
      {1, 0, 1, 3, 100, 20},   {1, 0, 1, 3, 130, -10},  {2, 0, 1, 3, 130, 5},    {-98, 0, 1, 1, 0, 0},
      {-99, 0, 1, 1, 0, 10000}, {101, 5, 11, 3, 200, 2012},
  };
  for (const auto& c : cases) {
    game.StageGrid[10] = c.code;
    game.RetryCount = c.retries;
    game.PaddleLevel = c.level;
    game.ConfigTable[ConfigType].level = c.type;
    // This is the last frame of the given second at 60 frames a second, so rounding frames down to
    // whole seconds lands on c.seconds.
    game.StageFrames = c.seconds * 60 + 59;
    game.Score = 1000;
    HitCell(game, 10);
    EXPECT_EQ(game.Score - 1000, c.points) << "code " << c.code << " type " << c.type;
    // Every hit lowers the cell's code by one whatever its sign, so -99 becomes -100 and 101
    // becomes 100.
    EXPECT_EQ(game.StageGrid[10], c.code - 1);
  }
}

TEST_F(PlayField, HitsPlayTheirEffects) {
  const char* files[] = {"pin.wav", "gan.wav", "samp.wav"};
  // Each file holds ten silent frames; only which file a hit asks for matters.
  for (const char* file : files) WriteConstantWave(file, 10, 0);
  game.DamageSound = LoadSoundFile("pin.wav", 3, -1);
  game.BreakSound = LoadSoundFile("gan.wav", 3, -1);
  game.BonusSound = LoadSoundFile("samp.wav", 3, -1);
  // Codes 1 and -99 play the break sound, 3 and -5 play the damage sound, and 101 plays the bonus
  // sound, with exactly one call per hit.
  const struct {
    int code;
    const char* sound;
  } cases[] = {{1, "gan.wav"}, {3, "pin.wav"}, {-5, "pin.wav"}, {-99, "gan.wav"}, {101, "samp.wav"}};
  for (const auto& c : cases) {
    game.StageGrid[0] = c.code;
    HitCell(game, 0);
    const auto calls = TakeSoundCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, c.sound) << c.code;
  }
}

TEST_F(PlayField, SunFlipSwapsBlocksAndHardBlocksEvery300Frames) {
  // On the flip, empty cells stay empty and codes 1 to 3 turn to their negatives. Any code above 3
  // becomes -3, and every negative code turns to its positive.
  const struct {
    int before, after;
  } cases[] = {{0, 0}, {1, -1}, {3, -3}, {4, -3}, {101, -3}, {100, -3}, {-1, 1}, {-2, 2}, {-99, 99}, {-100, 100}};
  game.StageNumber = 11;
  for (size_t i = 0; i < std::size(cases); ++i) game.StageGrid[i] = cases[i].before;
  game.SunFlipCounter = 0;
  for (int frame = 1; frame < 300; ++frame) UpdateSunFlip(game);
  // After 299 updates nothing has flipped yet; the 300th update flips the cells and resets the
  // counter.
  EXPECT_EQ(game.StageGrid[1], 1);
  UpdateSunFlip(game);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(game.StageGrid[i], cases[i].after) << cases[i].before;
  EXPECT_EQ(game.SunFlipCounter, 0);
  game.StageNumber = 10;
  // Off stage 11, the counter never moves.
  for (int frame = 0; frame < 600; ++frame) UpdateSunFlip(game);
  EXPECT_EQ(game.SunFlipCounter, 0);
}

TEST_F(PlayField, TheBonusIsPlacedInItsSecondOnlyInAnEmptyCell) {
  // The bonus is due at frame 600 in cell 20, and frames 600 to 659 form its window.
  game.BonusTime = 600;
  game.BonusCell = 20;
  game.StageGrid.fill(0);
  game.StageGrid[20] = 1;
  game.StageFrames = 599;
  DrawCells(game);
  EXPECT_EQ(game.StageGrid[20], 1);
  game.StageFrames = 600;
  DrawCells(game);
  EXPECT_EQ(game.StageGrid[20], 1);  // occupied: not yet
  game.StageGrid[20] = 0;
  game.StageFrames = 659;
  DrawCells(game);  // emptied later in the same second: placed
  EXPECT_EQ(game.StageGrid[20], BonusCode);
  EXPECT_EQ(game.BonusShown, 1);
  game.StageGrid[20] = 0;
  DrawCells(game);
  EXPECT_EQ(game.StageGrid[20], 0);  // once a stage
  // The bonus expires 300 frames after its time: not at frame 899, but at frame 900.
  game.StageGrid[20] = BonusCode;
  game.StageFrames = 899;
  EXPECT_FALSE(BonusExpired(game));
  game.StageFrames = 900;
  EXPECT_TRUE(BonusExpired(game));
}

TEST_F(PlayField, CellPicturesByCodeAndStage) {
  // Positive codes pick block, stone or debris pictures by stage, and code 4 has a picture only on
  // stage 6. -1 to -24 give CellHard1, -25 gives CellHard25, -74 gives CellHard50, -75 to -98 give
  // CellHard75, and -99 gives CellHard99. -100, 0, 100 and 101 have no picture (-1).
  const struct {
    int code, stage, picture;
  } cases[] = {{1, 1, CellBlock1}, {3, 3, CellBlock3},   {2, 4, CellStone2},  {3, 5, CellStone3},
               {1, 6, CellDebris1}, {4, 6, CellDebris4}, {4, 7, -1},          {5, 6, -1},
               {-1, 3, CellHard1}, {-24, 1, CellHard1},  {-25, 1, CellHard25}, {-74, 1, CellHard50},
               {-75, 1, CellHard75}, {-98, 1, CellHard75}, {-99, 1, CellHard99}, {-100, 1, -1},
               {100, 1, -1},       {101, 1, -1},         {0, 1, -1}};
  for (const auto& c : cases) EXPECT_EQ(CellPictureOf(c.code, c.stage), c.picture) << c.code << " on " << c.stage;
}

// The backdrop drawn from solid pictures, probed pixel by pixel: each body
// stands about its anchor (303, 204), Saturn's frame wider, the Sun behind the
// inner planets while they grow and over them once they stand; the Earth's
// population is drawn in the mini digits from x 615 leftwards.
class BackdropProbe : public PlayField {
 protected:
  // No other picture uses these three colours, so a probed pixel tells which picture drew it.
  static constexpr std::uint32_t Previous = 0x204080;
  static constexpr std::uint32_t Current = 0x40C020;
  static constexpr std::uint32_t Sun = 0xF0D000;
  ImageHandle Solid(const char* name, int width, int height, std::uint32_t rgb) {
    WriteSolidPng(name, width, height, 0xFF000000u | rgb, false);
    return LoadImageFile(name, 0);
  }
  void SetUp() override {
    PlayField::SetUp();
    game.PlanetTable[12] = Solid("sun.png", 998, 998, Sun);
    for (int digit = 0; digit < 10; ++digit) {
      const std::string name = "digit" + std::to_string(digit) + ".png";
      // Digit d is painted 0x10 times (d + 1). Its blue value alone encodes the digit, and even
      // digit 0 stays distinct from black.
      game.MiniDigits[static_cast<size_t>(digit)] = Solid(name.c_str(), 7, 9, 0x000010u * static_cast<std::uint32_t>(digit + 1));
    }
    // Clears to black, so a pixel that nothing drew reads 0.
    ClearBackBuffer(nullptr);
  }
};

TEST_F(BackdropProbe, BodiesStandAboutTheirAnchorsInTheirOrder) {
  // Bodies are 792 tall, and the ringed frame is 40 wider than the round one.
  const ImageHandle round = Solid("round.png", 460, 792, Current);
  const ImageHandle ringed = Solid("ringed.png", 500, 792, Current);
  const ImageHandle before = Solid("before.png", 460, 792, Previous);

  // Pluto standing still: a 460-wide body's left edge at 303 - 230.
  game.StageNumber = 1;
  game.PlanetGrowthCounter = 0;
  DrawPlanetBackdropStill(game, round);
  // A 460-wide body spans x 73 to 532. Being 792 tall about row 204, it reaches row 0.
  EXPECT_EQ(ScreenPixel(303 - 230, 204), Current);
  EXPECT_EQ(ScreenPixel(303 - 231, 204), 0u);
  EXPECT_EQ(ScreenPixel(303 + 229, 204), Current);
  EXPECT_EQ(ScreenPixel(303, 0), Current);

  // Saturn: the ringed frame reaches 20 pixels further left.
  ClearBackBuffer(nullptr);
  game.StageNumber = 4;
  DrawPlanetBackdropStill(game, ringed);
  EXPECT_EQ(ScreenPixel(303 - 250, 204), Current);
  EXPECT_EQ(ScreenPixel(303 - 251, 204), 0u);

  // Growing past Pluto: the body before is drawn first and the new one over it.
  ClearBackBuffer(nullptr);
  game.StageNumber = 2;
  game.PlanetGrowthCounter = 500;  // the new body at nearly full size
  DrawPlanetBackdrop(game, round, before);
  EXPECT_EQ(ScreenPixel(303, 204), Current);
  // x 20 lies left of the new body's edge at 73, so the body before shows there.
  EXPECT_EQ(ScreenPixel(20, 204), Previous);  // only the grown body before reaches here

  // Mars growing: the Sun first, the bodies over it.
  ClearBackBuffer(nullptr);
  game.StageNumber = 7;
  // At full scale, the 998-pixel Sun covers the anchor, so the colour there shows which picture
  // was drawn last.
  game.SunScale = 1.0;
  game.PlanetGrowthCounter = 500;
  DrawPlanetBackdrop(game, round, before);
  EXPECT_EQ(ScreenPixel(303, 204), Current);
  // Mars standing: the Sun over it.
  ClearBackBuffer(nullptr);
  DrawPlanetBackdropStill(game, round);
  EXPECT_EQ(ScreenPixel(303, 204), Sun);
}

TEST_F(BackdropProbe, TheEarthsPopulationInMiniDigits) {
  DrawEarthPopulation(game);
  std::string shown;
  // Digits are read right to left every 8 pixels, sampling each digit's middle column, until a
  // black pixel ends the number.
  for (int x = 615; x >= 0; x -= 8) {
    const std::uint32_t pixel = ScreenPixel(x + 3, 434);
    if (pixel == 0) break;
    // This undoes the digit colours: blue 0x30 gives 0x30 / 0x10 - 1 = 2.
    shown.insert(shown.begin(), static_cast<char>('0' + pixel / 0x10 - 1));
  }
  EXPECT_EQ(shown, std::to_string(EarthPopulation));
  EXPECT_EQ(ScreenPixel(615 + 3, 434 - 5), 0u);  // the digits' row starts at y 430
  EXPECT_NE(ScreenPixel(615 + 3, 430), 0u);
}

}  // namespace
