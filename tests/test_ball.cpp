// The ball, frame by frame from set positions: face and corner rules, several
// cells in one frame, walls, the ceiling, the paddle and the launch.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/internal/twister.h"
#include "platform/random_state.h"
#include "play/ball.h"
#include "play/cells.h"
#include "records/settings_file.h"
#include "state/keys.h"
#include "shell/start_values.h"
#include "tests/test_support.h"

namespace {

// Cell 26 is row 3, column 2: its rectangle starts at (240, 96).
constexpr int Cell = 26;
constexpr int CellX = 240;
constexpr int CellY = 96;

class Ball : public ::testing::Test {
 protected:
  ScratchFolder folder;
  HeadlessMedia media{11};
  GameState game;
  void SetUp() override {
    // The paddle and the ball as a game starts with them (level 1, centred,
    // speed 6), the ball in flight.
    SetStartValues(game);
    SetUpPlayField(game);
    game.StageNumber = 1;
    game.BallState = BallInFlight;
    game.BonusTime = 100000;
  }
  // One flight frame from (x, y) with velocity (vx, vy).
  void Fly(int x, int y, float vx, float vy) {
    game.BallX = x;
    game.BallY = y;
    game.BallVX = vx;
    game.BallVY = vy;
    game.HitsThisFrame = 0;
    UpdateBall(game);
  }
  // Cell 26 took one hit, and the ball moved on from (x, y) at (vx, vy).
  void ExpectHitAndFlight(const char* what, int x, int y, float vx, float vy) {
    EXPECT_EQ(game.StageGrid[Cell], 1) << what;
    EXPECT_EQ(game.BallVX, vx) << what;
    EXPECT_EQ(game.BallVY, vy) << what;
    EXPECT_EQ(game.BallX, x + static_cast<int>(vx)) << what;
    EXPECT_EQ(game.BallY, y + static_cast<int>(vy)) << what;
  }
};

struct FaceCase {
  const char* rule;
  int x, y;
  float vx, vy;
  float expectVx, expectVy;
};

TEST_F(Ball, FaceRulesFlipOneComponent) {
  const FaceCase cases[] = {
      {"A: from below", 250, 110, 2.0f, -4.0f, 2.0f, 4.0f},
      {"B: from the left", 230, 100, 3.0f, 1.0f, -3.0f, 1.0f},
      {"C: from the right", 275, 100, -3.0f, 1.0f, 3.0f, 1.0f},
      {"H: onto the top, inside the columns", 250, 85, 1.0f, 4.0f, 1.0f, -4.0f},
  };
  for (const FaceCase& c : cases) {
    game.StageGrid.fill(0);
    game.StageGrid[Cell] = 2;
    Fly(c.x, c.y, c.vx, c.vy);
    ExpectHitAndFlight(c.rule, c.x, c.y, c.expectVx, c.expectVy);
  }
}

struct CornerCase {
  const char* what;
  int x, y;            // ball at one corner of cell 26
  float vx, vy;
  int sideNeighbour;   // code of the left/right neighbour
  int upDownNeighbour; // code of the upper/lower neighbour
  float expectVx, expectVy;
  int expectX, expectY;  // before the frame's move
};

TEST_F(Ball, CornerRulesByVelocityAndNeighbours) {
  // Top-left corner: ball at (230, 85), neighbours left empty (as occupied
  // ones, 25 and 18 come first in the pass and would be hit first).
  // Bottom-right corner: ball at (275, 112); neighbours 27 (right) and 34
  // (down) come after cell 26 in the pass, so 26 is the first hit.
  const CornerCase cases[] = {
      {"TL onto the top face", 230, 85, -2.0f, 3.0f, 0, 0, -2.0f, -3.0f, 230, 85},
      {"TL onto the side face", 230, 85, 2.0f, -3.0f, 0, 0, -2.0f, -3.0f, 230, 85},
      {"TL straight in, both free", 230, 85, 2.0f, 3.0f, 0, 0, -2.0f, -3.0f, 230, 85},
      {"TL moving away", 230, 85, -2.0f, -3.0f, 0, 0, -2.0f, -3.0f, CellX - 14, CellY - 14},
      {"TL one component zero", 230, 85, 0.0f, 3.0f, 0, 0, 0.0f, 3.0f, CellX - 14, CellY - 14},
      {"BR onto the bottom face", 275, 112, 2.0f, -3.0f, 0, 0, 2.0f, 3.0f, 275, 112},
      {"BR onto the side face", 275, 112, -2.0f, 3.0f, 0, 0, 2.0f, 3.0f, 275, 112},
      {"BR straight in, both free", 275, 112, -2.0f, -3.0f, 0, 0, 2.0f, 3.0f, 275, 112},
      {"BR straight in, right taken", 275, 112, -2.0f, -3.0f, 1, 0, -2.0f, 3.0f, 275, 112},
      {"BR straight in, down taken", 275, 112, -2.0f, -3.0f, 0, -5, 2.0f, -3.0f, 275, 112},
      {"BR straight in, both taken", 275, 112, -2.0f, -3.0f, 2, 2, -2.0f, -3.0f, 275, 112},
      {"BR moving away", 275, 112, 2.0f, 3.0f, 0, 0, 2.0f, 3.0f, CellX + 41, CellY + 23},
  };
  for (const CornerCase& c : cases) {
    game.StageGrid.fill(0);
    game.StageGrid[Cell] = 2;
    const bool topLeft = c.x < CellX;
    game.StageGrid[topLeft ? Cell - 1 : Cell + 1] = c.sideNeighbour;
    game.StageGrid[topLeft ? Cell - 8 : Cell + 8] = c.upDownNeighbour;
    Fly(c.x, c.y, c.vx, c.vy);
    ExpectHitAndFlight(c.what, c.expectX, c.expectY, c.expectVx, c.expectVy);
  }
}

TEST_F(Ball, CornerNeighboursOutsideTheGridReadAsEmpty) {
  // Cell 3 of the top row, straight into its top-left corner: the upper
  // neighbour lies outside the grid and reads as empty, so both flip.
  game.StageGrid.fill(0);
  game.StageGrid[3] = 2;
  Fly(270, 19, 2.0f, 3.0f);
  EXPECT_EQ(game.BallVX, -2.0f);
  EXPECT_EQ(game.BallVY, -3.0f);

  // Cell 7's right neighbour would wrap to cell 8 of the next row; it reads
  // as empty however cell 8 is filled. The right wall then turns x again.
  game.StageGrid.fill(0);
  game.StageGrid[7] = 2;
  game.StageGrid[8] = 4;
  Fly(468, 19, -2.0f, 3.0f);
  EXPECT_EQ(game.StageGrid[8], 4);
  EXPECT_EQ(game.BallVY, -3.0f);
  EXPECT_EQ(game.BallVX, -2.0f);
  EXPECT_EQ(game.BallX, 466 - 2);
}

TEST_F(Ball, SeveralCellsInOneFrameAllTakeAHitButOnlyTheFirstTurnsTheBall) {
  // At the meeting point of cells 26, 27, 34 and 35, moving up and left.
  game.StageGrid.fill(0);
  for (int i : {26, 27, 34, 35}) game.StageGrid[static_cast<size_t>(i)] = 2;
  game.Score = 0;
  Fly(274, 112, -3.0f, -3.0f);
  EXPECT_EQ(game.HitsThisFrame, 4);
  for (int i : {26, 27, 34, 35}) EXPECT_EQ(game.StageGrid[static_cast<size_t>(i)], 1) << i;
  EXPECT_EQ(game.Score, 20);
  // The first cell's corner rule meets two occupied neighbours: no flip; the
  // later cells match corner geometry too, so they change nothing.
  EXPECT_EQ(game.BallVX, -3.0f);
  EXPECT_EQ(game.BallVY, -3.0f);

  // Two cells side by side from below: the first (26) bounces it off its
  // corner, the second (27) matches a corner as well and does nothing.
  game.StageGrid.fill(0);
  game.StageGrid[26] = 2;
  game.StageGrid[27] = 2;
  Fly(274, 110, 2.0f, -4.0f);
  EXPECT_EQ(game.HitsThisFrame, 2);
  EXPECT_EQ(game.BallVX, 2.0f);
  EXPECT_EQ(game.BallVY, 4.0f);

  // Three cells stacked in a column, the ball inside all three rows' reach is
  // impossible, but three in an L: 26, 34 and 27 from below-right.
  game.StageGrid.fill(0);
  for (int i : {26, 27, 34}) game.StageGrid[static_cast<size_t>(i)] = 2;
  Fly(274, 112, 2.0f, -3.0f);
  EXPECT_EQ(game.HitsThisFrame, 3);
}

// A cell met from above with the ball's centre on or above its top edge and
// the ball within its columns matches no face or corner: the fall-back
// rebound. It turns the ball for the first three cells of a frame, in both
// directions for the third, and not at all for a fourth.
TEST_F(Ball, FallBackReboundByTheCountOfCellsHitThisFrame) {
  struct Case {
    int hitsBefore;
    float expectVx, expectVy;
  };
  const Case cases[] = {{0, 2.0f, -3.0f}, {1, 2.0f, -3.0f}, {2, -2.0f, -3.0f}, {3, 2.0f, 3.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hitsBefore + 1);
    game.StageGrid.fill(0);
    game.StageGrid[Cell] = 2;
    game.BallX = CellX + 10;
    game.BallY = CellY - 7;  // centre one pixel above the top edge
    game.BallVX = 2.0f;
    game.BallVY = 3.0f;
    game.HitsThisFrame = c.hitsBefore;
    UpdateBall(game);
    EXPECT_EQ(game.HitsThisFrame, c.hitsBefore + 1);
    EXPECT_EQ(game.StageGrid[Cell], 1);
    EXPECT_EQ(game.BallVX, c.expectVx);
    EXPECT_EQ(game.BallVY, c.expectVy);
  }
}

TEST_F(Ball, CollectedAndExpiredCellsClearWithoutACollision) {
  game.StageGrid.fill(0);
  game.StageGrid[Cell] = CollectedBonusCode;
  game.StageGrid[Cell + 1] = -100;
  game.StageGrid[Cell + 2] = BonusCode;
  game.BonusTime = 600;
  game.StageFrames = 900;  // five seconds after BonusTime
  Fly(250, 110, 0.0f, -4.0f);
  EXPECT_EQ(game.StageGrid[Cell], 0);
  EXPECT_EQ(game.StageGrid[Cell + 1], 0);
  EXPECT_EQ(game.StageGrid[Cell + 2], 0);
  EXPECT_EQ(game.BallVY, -4.0f);
  EXPECT_EQ(game.HitsThisFrame, 0);
}

TEST_F(Ball, WallsComeBeforeThePaddle) {
  game.StageGrid.fill(0);
  game.PaddleX = 161;
  Fly(158, 410, -2.0f, 3.0f);  // touching the left wall and the paddle
  EXPECT_EQ(game.BallVX, 2.0f);
  EXPECT_EQ(game.BallVY, 3.0f);  // no paddle bounce in a wall frame
  EXPECT_EQ(game.BallX, 163);
  Fly(470, 100, 2.0f, 3.0f);
  EXPECT_EQ(game.BallX, 464);
  EXPECT_EQ(game.BallVX, -2.0f);
}

TEST_F(Ball, CeilingSpeedsUpAlongTheLaunchAngleEveryContact) {
  game.StageGrid.fill(0);
  game.LaunchAngle = 225.0f;
  Fly(300, -5, -1.0f, -0.5f);  // a slow ball stays above the ceiling for two frames
  Fly(game.BallX, game.BallY, game.BallVX, game.BallVY);
  float speed = 6.0f;
  speed += 0.1f;
  speed += 0.1f;
  EXPECT_EQ(game.BallSpeed, speed);
  const float radians = 225.0f * 0.017453292f;
  EXPECT_EQ(game.BallVX, -std::fabs(static_cast<float>(std::cos(static_cast<double>(radians)))) * speed);
  EXPECT_EQ(game.BallVY, -(static_cast<float>(std::sin(static_cast<double>(radians))) * speed));
  EXPECT_GT(game.BallVY, 0.0f);
}

TEST_F(Ball, PaddleCatchesBouncesAndPushes) {
  game.StageGrid.fill(0);
  game.KeyCounters[KeyDown] = 5;
  Fly(340, 410, 3.0f, 4.0f);  // near the paddle's right end, Down held: caught
  EXPECT_EQ(game.BallState, 0);
  game.KeyCounters[KeyDown] = 0;
  game.BallState = 2;
  Fly(310, 410, 3.0f, 4.0f);  // centre over the paddle, upper half: bounce
  EXPECT_EQ(game.BallVY, -4.0f);
  EXPECT_EQ(game.BallY, 406 - 4);
  Fly(343, 425, -3.0f, 4.0f);  // met from the right side, moving left: pushed right
  EXPECT_EQ(game.BallVX, 3.0f);
  EXPECT_EQ(game.BallX, 346 + 3);
  Fly(285, 425, 3.0f, 4.0f);  // from the left side, moving right: pushed left
  EXPECT_EQ(game.BallVX, -3.0f);
  EXPECT_EQ(game.BallX, 281 - 3);
  game.EndCounter = 0;
  Fly(200, 470, 0.0f, 4.0f);  // below the screen: counted as lost
  EXPECT_EQ(game.EndCounter, 1);
}

TEST_F(Ball, HeldBallRidesThePaddleAndLaunchesAtAnAcceptedAngle) {
  game.BallState = 0;
  game.BallX = 440;
  game.PaddleVelocity = 8;
  game.KeyCounters[KeySpace] = 1;
  UpdateBall(game);
  EXPECT_EQ(game.BallX, 448);
  EXPECT_EQ(game.BallY, 407);
  EXPECT_EQ(game.BallState, 1);

  // The same draws as the game's: reject until 200 < a < 260 or 280 < a < 340.
  std::mt19937 reference(11);
  int expected = 0;
  do {
    expected = 185 + static_cast<int>((static_cast<std::uint64_t>(reference()) * 171) >> 32);
  } while (!((expected > 200 && expected < 260) || (expected > 280 && expected < 340)));
  UpdateBall(game);
  EXPECT_EQ(game.BallState, 2);
  EXPECT_EQ(game.LaunchAngle, static_cast<float>(expected));
  const float radians = static_cast<float>(expected) * 0.017453292f;
  EXPECT_EQ(game.BallVX, static_cast<float>(std::cos(static_cast<double>(radians))) * 6.0f);
  EXPECT_EQ(game.BallVY, static_cast<float>(std::sin(static_cast<double>(radians))) * 6.0f);
  EXPECT_LT(game.BallVY, 0.0f);
  EXPECT_EQ(game.StageMusicPlaying, 0);  // no stage track was loaded: handle 0 starts nothing
}

// A random source state with one bit set, as a replay's random line holds it.
std::string OneBitState(int word, int bit, int position) {
  std::string text;
  for (int i = 0; i < 624; ++i) text += (i == word ? std::to_string(1u << bit) : std::string("0")) + " ";
  return text + std::to_string(position);
}

// Whether each of the first `count` draws from `state` is an angle a launch keeps.
std::vector<bool> KeptAngles(const std::string& state, int count) {
  platform::Twister source;
  EXPECT_TRUE(source.SetText(state));
  std::vector<bool> kept;
  for (int i = 0; i < count; ++i) {
    const int angle = 185 + static_cast<int>((static_cast<std::uint64_t>(source()) * 171) >> 32);
    kept.push_back((angle > 200 && angle < 260) || (angle > 280 && angle < 340));
  }
  return kept;
}

TEST_F(Ball, ALaunchStopsDrawingAtItsBoundOnASourceOfSmallNumbers) {
  // A state with one bit set draws small numbers for thousands of draws. Find
  // one whose launch from some position needs one draw more than the bound.
  int word = 0, bit = 0, position = -1;
  for (int w = 1; w < 624 && position < 0; ++w) {
    for (int b = 0; b < 32 && position < 0; ++b) {
      const std::vector<bool> kept = KeptAngles(OneBitState(w, b, 0), 624 + MostLaunchDraws + 1);
      for (int p = 0; p < 624 && position < 0; ++p) {
        bool rejected = true;
        for (int i = p; i < p + MostLaunchDraws; ++i) rejected = rejected && !kept[static_cast<size_t>(i)];
        if (rejected && kept[static_cast<size_t>(p + MostLaunchDraws)]) {
          word = w;
          bit = b;
          position = p;
        }
      }
    }
  }
  ASSERT_GE(position, 0);
  const auto launch = [this](const std::string& state) {
    EXPECT_TRUE(SetRandomSourceState(state));
    game.BallState = BallLaunching;
    UpdateBall(game);
    EXPECT_EQ(game.BallState, BallInFlight);
  };

  // Every draw the bound allows rejected: the fixed angle, and the source as
  // far on as those draws took it.
  const std::string state = OneBitState(word, bit, position);
  launch(state);
  EXPECT_EQ(game.LaunchAngle, static_cast<float>(FallbackLaunchAngle));
  platform::Twister reference;
  ASSERT_TRUE(reference.SetText(state));
  for (int i = 0; i < MostLaunchDraws; ++i) reference();
  EXPECT_EQ(RandomSourceState(), reference.Text());

  // One position on, the last draw the bound allows is kept.
  const std::string next = OneBitState(word, bit, position + 1);
  ASSERT_TRUE(reference.SetText(next));
  for (int i = 1; i < MostLaunchDraws; ++i) reference();
  const int expected = 185 + static_cast<int>((static_cast<std::uint64_t>(reference()) * 171) >> 32);
  launch(next);
  EXPECT_EQ(game.LaunchAngle, static_cast<float>(expected));
  EXPECT_EQ(RandomSourceState(), reference.Text());
}

TEST_F(Ball, AnimationStepsBySpeed) {
  const struct {
    float speed;
    int period;
  } cases[] = {{6.0f, 40}, {5.0f, 50}, {8.0f, 20}, {10.0f, 1}, {12.0f, 1}};
  for (const auto& c : cases) {
    game.BallFrame = 0;
    game.BallFrameTimer = 0;
    game.BallSpeed = c.speed;
    int frames = 0;
    while (game.BallFrame == 0 && frames < 200) {
      DrawBall(game);
      ++frames;
    }
    EXPECT_EQ(frames, c.period) << c.speed;
  }
}

}  // namespace
