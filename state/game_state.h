// GameState: the one record that holds every handle and every scene's fields,
// created at start-up and alive until the program ends. Fields keep the names
// the rest of the code and the runner's trace use; record fields are lower case.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/media.h"
#include "state/replay_record.h"

enum Scene : std::int32_t {
  TitleFadeIn = 0,
  TitleMenu = 1,
  Play = 2,
  RankingFadeIn = 3,
  Ranking = 4,
  NameInput = 5,
  ConfigFadeIn = 6,
  Config = 7,
  Story = 8,
};
constexpr int SceneCount = 9;

enum StorySequence : std::int32_t {
  StoryOpening = 0,
  StoryEarthBad = 1,
  StoryEarthTrue = 2,
  StorySunNormal = 3,
};

struct MenuItem {
  std::int32_t x;
  std::int32_t y;
  char label[128];
};

// Stored byte for byte in the ranking file (28 bytes, see records/rank_file).
struct RankEntry {
  std::int32_t x;
  std::int32_t y;
  char name[10];
  std::uint8_t padding[2];  // never interpreted; kept as last read
  std::int32_t score;
  std::int32_t stage;
};

// Stored byte for byte in the settings file (44 bytes, see records/settings_file).
struct ConfigItem {
  std::int32_t x;
  std::int32_t y;
  char label[32];
  std::int32_t level;
};

enum ConfigIndex : int { ConfigBgm = 0, ConfigSe = 1, ConfigType = 2, ConfigSpeed = 3, ConfigInertia = 4 };

// The paddle control type: the level of ConfigTable[ConfigType].
enum ControlType : std::int32_t { ControlRegular = 1, ControlOpposite = 2, ControlInvisible = 3 };

// The codes of BallState.
enum BallPhase : std::int32_t {
  BallHeld = 0,       // resting on the paddle, riding with it until Space
  BallLaunching = 1,  // Space was held: the next update picks the angle and starts the flight
  BallInFlight = 2,
};

struct StoryStateRecord {
  std::int32_t sequence;
  std::int32_t page;
  std::int32_t alpha;
  std::int32_t hold;
};

struct NameEntryStateRecord {
  std::int32_t glyph;
  std::int32_t position;
  std::int32_t cursorX;
  std::int32_t cursorY;
};

// Which data file waits to be written when its screen is left. Files are
// written whole, at that moment, never opened ahead of time.
enum PendingWrite : std::int32_t { NoPendingWrite = 0, SettingsWritePending = 1, RankingWritePending = 2 };

// The sixteen cell pictures, in load order; each is loaded once per grid cell.
enum CellPicture : int {
  CellBlock1, CellBlock2, CellBlock3, CellHard1, CellHard25, CellHard50, CellHard75, CellHard99,
  CellStone1, CellStone2, CellStone3, CellDebris1, CellDebris2, CellDebris3, CellDebris4, CellBonus,
  CellPictureCount
};

constexpr int GridCells = 72;

// The line the player is told at the bottom of the picture (a store that
// failed, what the world board made of a run), and for how many more turns.
// No field of the rules: the notice is drawn over the turn's picture and
// read by nothing else, and what the board says reaches the game only here.
struct NoticeRecord {
  std::array<char, 64> text{};  // zero-terminated; cut to fit the screen's width
  std::int32_t turnsLeft = 0;
};

struct GameState;

// Moments inside a scene's step at which the program acts: it keeps the
// replays, and a replay must take the random source's state just before a
// new game draws from it. The program sets them; a game run without it (a
// test of the rules, a server's check) may leave any of them empty.
struct ProgramHooks {
  void (*gameStarts)(GameState& game) = nullptr;  // before the new game's first random number
  void (*entersRanking)(GameState& game, int place) = nullptr;  // the game's score took `place`
  void (*rankingStored)(GameState& game) = nullptr;  // the ranking file was written
};

struct GameState {
  // Frame loop and scene machine.
  std::int32_t Scene = TitleFadeIn;
  // Frames each key has been down, by scan code: 1 is a press, 1 or more held.
  std::array<std::int32_t, 256> KeyCounters{};
  // The fading scenes' alphas of their first and second picture. FadeAlphaA
  // doubles as the text operations' character counter: after any text is
  // drawn it holds the length of the last string.
  std::int32_t FadeAlphaA = 0;
  std::int32_t FadeAlphaB = 0;
  std::int32_t NewEntryFlag = 0;  // 1 while a new ranking entry awaits its name
  bool Quit = false;  // set by ShutDown: the turn ends where it stands

  // Pictures.
  ImageHandle BackImage = 0;
  ImageHandle MaskImage = 0;
  ImageHandle CoverImage = 0;
  ImageHandle CoverBImage = 0;
  std::array<ImageHandle, 13> PlanetTable{};
  ImageHandle SandstormImage = 0;
  ImageHandle TitleImage = 0;
  ImageHandle Title2Image = 0;
  ImageHandle LineImage = 0;
  ImageHandle TitleLettersTrue = 0;
  ImageHandle TitleLettersFalse = 0;
  ImageHandle CongImage = 0;
  ImageHandle Cong2Image = 0;
  ImageHandle ResultImage = 0;
  ImageHandle Result2Image = 0;
  ImageHandle ConfigImage = 0;
  ImageHandle Config2Image = 0;
  std::array<ImageHandle, 4> SliderImages{};
  ImageHandle SliderKnobImage = 0;
  ImageHandle PaddleImage = 0;
  std::array<ImageHandle, 11> PaddlePictures{};  // levels 1 to 11, loaded once
  std::array<std::array<ImageHandle, GridCells>, CellPictureCount> CellImages{};
  ImageHandle DryadSprite = 0;
  ImageHandle CursorImage = 0;
  std::array<ImageHandle, 3> BallImages{};
  std::array<ImageHandle, 10> MiniDigits{};
  std::array<ImageHandle, 50> LargeFontA{};
  std::array<ImageHandle, 50> LargeFontB{};
  std::array<ImageHandle, 50> SmallFont{};
  std::array<ImageHandle, 3> OpeningPictures{};
  std::array<ImageHandle, 14> EarthBadPictures{};
  std::array<ImageHandle, 5> EarthTruePictures{};
  std::array<ImageHandle, 8> SunNormalPictures{};

  // Sounds.
  SoundHandle BounceSound = 0;
  SoundHandle DamageSound = 0;
  SoundHandle BreakSound = 0;
  SoundHandle CursorSound = 0;
  SoundHandle BonusSound = 0;
  std::array<SoundHandle, 11> StageMusic{};
  SoundHandle ResultTrack = 0;
  SoundHandle FinalResultTrack = 0;
  SoundHandle SettingsTrack = 0;
  std::int32_t StageMusicPlaying = 0;  // 1 once this stage's track started (at the first launch)

  // Title menu.
  std::array<MenuItem, 4> MenuItems{};
  std::int32_t MenuCursor = 0;  // the selected item, 0 to 3

  // Play field.
  // Cell codes, index 8 x row + column (codes: play/stage_layouts.h; 100 a
  // collected bonus, 101 the bonus showing, -100 and below a broken hard block).
  std::array<std::int32_t, GridCells> StageGrid{};
  std::int32_t PaddleX = 0;
  std::int32_t PaddleY = 0;
  std::int32_t PaddleVelocity = 0;  // pixels a frame, kept within +-PaddleMaxSpeed
  std::int32_t PaddleWidth = 0;
  std::int32_t PaddleMaxX = 0;      // the rightmost PaddleX: the right wall less the width
  std::int32_t PaddleMaxSpeed = 0;  // the inertia setting
  std::int32_t PaddleLevel = 0;     // 1 to 11, from the retry count: picks picture and width
  std::int32_t BallX = 0;
  std::int32_t BallY = 0;
  float BallVX = 0.0f;
  float BallVY = 0.0f;
  float BallSpeed = 0.0f;
  float LaunchAngle = 0.0f;          // degrees; the ceiling sends the ball back along it
  std::int32_t BallState = BallHeld;  // a BallPhase code
  std::int32_t HitsThisFrame = 0;   // cells hit so far in this frame's collision pass
  std::int32_t BallFrame = 0;       // which of the three ball pictures shows
  std::int32_t BallFrameTimer = 0;  // frames since it changed; faster balls spin faster
  std::int32_t BonusTime = 0;       // the stage time, in frames, at which the bonus appears
  std::int32_t BonusCell = 0;       // the cell it appears in, if that cell is empty then
  std::int32_t BonusShown = 0;      // 1 once it appeared this stage
  std::int32_t SunFlipCounter = 0;  // frames towards the Sun stage's next flip

  // Stage flow and backdrop.
  std::int32_t StageNumber = 0;  // 1 (Pluto) to 11 (the Sun); 12 once the Sun is cleared; 0 before a game
  std::int32_t Score = 0;
  std::int32_t RetryCount = 0;
  std::int32_t StageFrames = 0;  // stage time; it stands while the ball is lost
  // Positive: frames since the ball fell below the screen (the retry prompt
  // takes keys from 30). Negative: minus the frames since the last block
  // broke (the clear comes at -20). 0 while the stage is in play.
  std::int32_t EndCounter = 0;
  // Frames into the backdrop's growth, 1 to 501; 0 holds the bodies still.
  std::int32_t PlanetGrowthCounter = 0;
  double SunScale = 0.0;  // the Sun's scale, grown with every completed growth from Mars on

  // Records and settings.
  std::array<RankEntry, 6> RankTable{};
  std::int32_t RankTopY = 0;  // the y of the first ranking row
  std::array<ConfigItem, 5> ConfigTable{};
  // The volume in percent of each music and effect volume level.
  std::array<std::int32_t, 8> BgmVolumePercent{};
  std::array<std::int32_t, 11> SeVolumePercent{};
  std::int32_t ConfigCursor = 0;  // the selected setting, a ConfigIndex
  std::array<char, 10> NameBuffer{};  // the name being entered, zero-terminated
  NameEntryStateRecord NameEntryState{};
  // The one stream of the data files. Files are never held open across
  // frames here: it marks which file (a PendingWrite) is to be written when
  // its screen is left, and is NoPendingWrite otherwise.
  std::int32_t DataStream = NoPendingWrite;
  // The ranking row awaiting its name, or -1. Kept by index: a stored entry
  // of a game that ended in stage 1 also holds stage 0 and must stay as it is.
  std::int32_t PendingRankIndex = -1;

  // Story.
  StoryStateRecord StoryState{};

  // The game being recorded, or the replay being played (shell/replay.h).
  ReplaySession Replay;

  // A line told at the bottom of the picture (shell/store_notice.h).
  NoticeRecord Notice{};

  ProgramHooks Hooks;
};

inline void GameStarts(GameState& game) {
  if (game.Hooks.gameStarts != nullptr) game.Hooks.gameStarts(game);
}
inline void EntersRanking(GameState& game, int place) {
  if (game.Hooks.entersRanking != nullptr) game.Hooks.entersRanking(game, place);
}
inline void RankingStored(GameState& game) {
  if (game.Hooks.rankingStored != nullptr) game.Hooks.rankingStored(game);
}

inline std::int32_t ControlTypeOf(const GameState& game) { return game.ConfigTable[ConfigType].level; }
