// A replay as the game keeps it while it records or plays one: the record
// of a game (what a replay file holds, see shell/replay_file.h) and the
// session around it. Plain data: recording, playing and the file format live
// in shell/, which the game's state must not reach up to.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// State the start of a game does not set, taken as it stood before the
// turn in which the game started.
struct ReplayCarry {
  std::int32_t FadeAlphaA = 0;
  std::int32_t FadeAlphaB = 0;
  std::int32_t NewEntryFlag = 0;
  std::int32_t MenuCursor = 0;
  std::int32_t ConfigCursor = 0;
  std::int32_t PaddleVelocity = 0;
  std::int32_t BallFrame = 0;
  std::int32_t BallFrameTimer = 0;
  std::int32_t SunFlipCounter = 0;
  std::int32_t HitsThisFrame = 0;
  std::int32_t StoryPage = 0;
  std::int32_t StoryAlpha = 0;
  std::int32_t StoryHold = 0;
  float BallVX = 0.0f;
  float BallVY = 0.0f;
  float LaunchAngle = 0.0f;
  bool operator==(const ReplayCarry&) const = default;
};

struct ReplayHeldKey {
  int scanCode = 0;
  std::int32_t count = 0;  // the key counter before frame 1
  bool operator==(const ReplayHeldKey&) const = default;
};

struct ReplayKeyChange {
  std::int32_t frame = 0;
  int scanCode = 0;
  bool down = false;
  bool operator==(const ReplayKeyChange&) const = default;
};

enum class ReplayEnd { Result, Stopped };

struct ReplayClaim {
  std::int32_t score = 0;
  std::int32_t stage = 0;    // stages cleared
  std::int32_t retries = 0;
  bool operator==(const ReplayClaim&) const = default;
};

struct Replay {
  std::string gameVersion;
  std::int32_t controlType = 1;
  std::int32_t speed = 6;
  std::int32_t inertia = 8;
  bool clearGrid = false;
  std::string randomState;
  ReplayCarry carry;
  std::vector<ReplayHeldKey> held;     // by scan code
  std::int32_t frames = 0;
  ReplayEnd end = ReplayEnd::Stopped;
  ReplayClaim claim;
  std::vector<ReplayKeyChange> keys;   // by frame, then scan code
  bool operator==(const Replay&) const = default;
};

enum class ReplayView { None, Window, Headless };

struct ReplaySession {
  // Recording: on unless a replay is being played.
  bool recordingOn = true;
  bool recording = false;
  // The headless runner empties the grid before this turn (--clear-grid, or
  // a monkey's game played through): the replay must do the same.
  bool clearGridAid = false;
  Replay current;
  std::optional<Replay> finished;  // the last game of this run that ended
  int rankPlace = -1;              // where its score entered the ranking, until stored
  // Taken as each turn on the title begins, before the keys are counted.
  ReplayCarry turnCarry;
  std::array<std::int32_t, 256> turnCounters{};
  std::array<std::uint8_t, 256> turnKeys{};

  // Playing.
  ReplayView view = ReplayView::None;
  Replay playback;
  std::size_t nextKey = 0;
  std::array<std::uint8_t, 256> playKeys{};
  bool started = false;  // the game began in frame 1, as recorded
  bool stopped = false;  // Escape in the window, or a game that went its own way
  bool fast = false;     // Tab: four turns to a shown frame
  std::array<std::uint8_t, 256> viewerKeys{};

  std::int32_t frame = 0;  // turns of the game so far, from 1
};

