// Replays: a whole game recorded and played again turn for turn, replays
// moving with the ranking, a game after an earlier one, a replay watched in
// the window, and replay files that are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/random_state.h"
#include "records/rank_file.h"
#include "scenes/title.h"
#include "shell/frame_loop.h"
#include "shell/printable_bytes.h"
#include "shell/replay.h"
#include "shell/replay_carry.h"
#include "shell/replay_file.h"
#include "shell/startup.h"
#include "state/assets.h"
#include "state/keys.h"
#include "tests/test_support.h"
#include "tools/headless/game_json.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A trace line without its frame number, so that traces of the same turns
// counted from different starts compare.
std::string WithoutFrame(const std::string& line) {
  const size_t comma = line.find(',');
  return comma == std::string::npos ? line : line.substr(comma + 1);
}

long Field(const std::string& line, const std::string& key) {
  const std::string pattern = "\"" + key + "\":";
  const size_t at = line.find(pattern);
  return at == std::string::npos ? -999999 : std::strtol(line.c_str() + at + pattern.size(), nullptr, 10);
}

// The recorded trace from the turn in which the game started, without frame
// numbers: the part a replay must reproduce.
std::vector<std::string> GameTurns(const std::vector<std::string>& trace, size_t firstTurn, size_t count) {
  std::vector<std::string> turns;
  for (size_t i = firstTurn; i < trace.size() && turns.size() < count; ++i) turns.push_back(WithoutFrame(trace[i]));
  return turns;
}

// The first turn in which two traces part, or "" when they are the same.
std::string FirstDifference(const std::vector<std::string>& trace, const std::vector<std::string>& expected) {
  for (size_t i = 0; i < std::min(trace.size(), expected.size()); ++i) {
    if (trace[i] != expected[i]) return "turn " + std::to_string(i + 1) + ":\n" + trace[i] + "\nnot\n" + expected[i];
  }
  if (trace.size() != expected.size()) {
    return std::to_string(trace.size()) + " turns, not " + std::to_string(expected.size());
  }
  return "";
}

class ReplayRun : public RunFolderTest {
 protected:
  // The index of the first trace line after `from` whose Scene is `scene`.
  static size_t FirstOf(const std::vector<std::string>& trace, long scene, size_t from = 0) {
    for (size_t i = from; i < trace.size(); ++i) {
      if (Field(trace[i], "Scene") == scene) return i;
    }
    return trace.size();
  }
};

TEST_F(ReplayRun, AWholeGameIsKeptAndPlaysAgainAndItsReplayTakesItsRankingPlace) {
  // The top inertia pays 350 a cleared stage: 3850 for the whole game, which
  // enters this stored ranking at its second place.
  ASSERT_TRUE(StoreSettings(15));
  ASSERT_TRUE(StoreRanking({9000, 3000, 2000, 1000, 500, 0}, 3));
  fs::create_directory("replays");
  for (int place = 0; place < 5; ++place) {
    std::ofstream(RankReplayFile(place), std::ios::binary) << "old replay " << place + 1 << "\n";
  }

  // Where the table shows, then the game again with the table confirmed, the
  // name "a" taken and the ranking left.
  std::ofstream("start.keys") << "252 +enter\n253 -enter\n";
  ASSERT_EQ(Run("--seed 4 --frames 9000 --clear-grid --keys start.keys --trace first.jsonl"), 0);
  const auto first = Lines("first.jsonl");
  const size_t shown = FirstOf(first, Ranking);
  ASSERT_LT(shown, first.size());
  std::ofstream keys("game.keys");
  keys << "252 +enter\n253 -enter\n";
  for (size_t frame : {shown + 6, shown + 11, shown + 16}) keys << frame << " +enter\n" << frame + 1 << " -enter\n";
  keys.close();
  ASSERT_EQ(Run("--seed 4 --frames " + std::to_string(shown + 20) + " --clear-grid --keys game.keys --trace t.jsonl"),
            0);
  const auto trace = Lines("t.jsonl");
  ASSERT_EQ(Field(trace.back(), "Scene"), TitleFadeIn);  // the ranking was stored and left

  // The ranking's new second place has the game's replay; the others moved
  // one place down with their entries, and the fifth left the shown table.
  const std::string last = Slurp(LastReplayFile);
  EXPECT_EQ(Slurp(RankReplayFile(1)), last);
  EXPECT_EQ(Slurp(RankReplayFile(0)), "old replay 1\n");
  EXPECT_EQ(Slurp(RankReplayFile(2)), "old replay 2\n");
  EXPECT_EQ(Slurp(RankReplayFile(3)), "old replay 3\n");
  EXPECT_EQ(Slurp(RankReplayFile(4)), "old replay 4\n");
  GameState stored;
  ReadRankFile(stored);
  EXPECT_EQ(stored.RankTable[1].score, 3850);

  const auto reading = ReadReplayFile(RankReplayFile(1));
  ASSERT_TRUE(reading.replay) << reading.error;
  const Replay& replay = *reading.replay;
  EXPECT_EQ(replay.claim, (ReplayClaim{3850, 11, 0}));
  EXPECT_EQ(replay.end, ReplayEnd::Result);
  EXPECT_TRUE(replay.clearGrid);
  EXPECT_EQ(replay.inertia, 15);

  // Played again (with other settings stored meanwhile): the same turns from
  // the one in which "start" was taken to the hand-over to the result, and
  // the ranking file untouched.
  ASSERT_TRUE(StoreSettings());
  const auto rankingBefore = ReadBytes(assets::RankingFile);
  ASSERT_EQ(Run("--replay " + RankReplayFile(1) + " --verify --trace r.jsonl --state r.json"), 0) << Slurp("err.txt");
  const auto out = Lines("out.txt");
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), "score 3850 stage 11 retries 0 matches");
  EXPECT_EQ(ReadBytes(assets::RankingFile), rankingBefore);
  EXPECT_EQ(Slurp(LastReplayFile), last);  // playing a replay records nothing

  const auto replayed = Lines("r.jsonl");
  ASSERT_EQ(static_cast<long>(replayed.size()), replay.frames);
  const size_t started = FirstOf(trace, Story);
  EXPECT_EQ(Field(trace[started - 1], "Scene"), TitleMenu);
  const auto recorded = GameTurns(trace, started, replayed.size());
  EXPECT_EQ(FirstDifference(GameTurns(replayed, 0, replayed.size()), recorded), "");
  EXPECT_EQ(Field(replayed.front(), "frame"), 1);
  EXPECT_EQ(Field(replayed.back(), "Scene"), RankingFadeIn);

  // A claim that the game does not reach is found out.
  std::string forged = last;
  forged.replace(forged.find("claim score 3850"), 16, "claim score 3950");
  std::ofstream("forged.replay") << forged;
  EXPECT_EQ(Run("--replay forged.replay --verify"), 1);
  EXPECT_EQ(Lines("out.txt").back(), "score 3850 stage 11 retries 0 does not match");
}

TEST_F(ReplayRun, AGameAfterAnEarlierOnePlaysAgainWithWhatTheEarlierLeft) {
  // The first game is quit while the paddle runs right at full speed; Right
  // stays held through the result and the title into the second game.
  std::ofstream("two.keys") << "252 +enter\n253 -enter\n1700 +space\n1701 -space\n1750 +right\n2300 +q\n2400 -q\n"
                               "2580 +enter\n2581 -enter\n2850 +enter\n2851 -enter\n4300 +space\n4301 -space\n";
  ASSERT_EQ(Run("--seed 1 --frames 4700 --keys two.keys --trace t.jsonl"), 0);
  const auto trace = Lines("t.jsonl");
  const size_t second = FirstOf(trace, Story, FirstOf(trace, RankingFadeIn));
  ASSERT_EQ(second, 2849u);  // frame 2850
  EXPECT_EQ(Field(trace[second], "PaddleVelocity"), 8);

  const auto reading = ReadReplayFile(LastReplayFile);
  ASSERT_TRUE(reading.replay) << reading.error;
  const Replay& replay = *reading.replay;
  EXPECT_EQ(replay.end, ReplayEnd::Stopped);  // the run ended in the middle of the game
  EXPECT_EQ(replay.frames, 4700 - 2849);
  EXPECT_EQ(replay.carry.PaddleVelocity, 8);
  ASSERT_EQ(replay.held.size(), 1u);
  EXPECT_EQ(replay.held[0].scanCode, KeyRight);

  ASSERT_EQ(Run("--replay " + std::string(LastReplayFile) + " --verify --trace r.jsonl"), 0) << Slurp("err.txt");
  const auto replayed = Lines("r.jsonl");
  EXPECT_EQ(FirstDifference(GameTurns(replayed, 0, replayed.size()), GameTurns(trace, second, replayed.size())), "");
  EXPECT_EQ(Lines("out.txt").back(), "score " + std::to_string(replay.claim.score) + " stage 0 retries 0 matches");
}

// The replay watched in the window, with the headless backend for the
// window: the watcher's keys are pressed as a player's would be, and the
// game's keys come from the replay.
struct WatcherKey {
  int turn;
  int scanCode;
  bool down;
};

struct Watched {
  std::vector<std::string> trace;  // as the runner writes it
  std::vector<bool> presented;     // by turn
  bool stopped = false;
  std::vector<std::uint32_t> picture;  // the back buffer after turn `pictureTurn`
};

Watched Watch(const Replay& replay, ReplayView view, const std::vector<WatcherKey>& keys, int pictureTurn = 0,
              int lastTurn = -1) {
  // As the runner plays a replay.
  SetMediaOptions(MediaOptions{MediaBackend::Headless, false, 1});
  auto game = std::make_unique<GameState>();
  StartUp(*game);
  TakeSoundCalls();
  PresentFrame();
  StartReplay(*game, replay, view);
  Watched watched;
  int waitsBefore = WaitForAnyInputCalls();
  for (int turn = 1; turn <= replay.frames && turn != lastTurn + 1; ++turn) {
    for (const WatcherKey& key : keys) {
      if (key.turn == turn) HeadlessSetKey(key.scanCode, key.down);
    }
    const int presentsBefore = PresentFrameCalls();
    const bool goOn = RunTurn(*game);
    const int waits = WaitForAnyInputCalls();
    watched.trace.push_back(TraceLine(*game, turn, TakeSoundCalls(), waits - waitsBefore));
    waitsBefore = waits;
    watched.presented.push_back(PresentFrameCalls() > presentsBefore);
    if (turn == pictureTurn) watched.picture.assign(BackBufferPixels(), BackBufferPixels() + ScreenWidth * ScreenHeight);
    if (!goOn) break;
  }
  watched.stopped = game->Replay.stopped;
  if (!game->Quit) EndMedia();
  return watched;
}

TEST_F(ReplayRun, AWatchedReplayPlaysTheHeadlessTurnsAtEitherSpeedWithItsMarkUntilEscape) {
  // A game whose ball is in play when the run ends and keeps it.
  std::ofstream("game.keys") << "252 +enter\n253 -enter\n1700 +space\n1701 -space\n1750 +left\n1900 -left\n";
  ASSERT_EQ(Run("--seed 2 --frames 2300 --keys game.keys"), 0);
  ASSERT_EQ(Run("--replay " + std::string(LastReplayFile) + " --verify --trace r.jsonl"), 0) << Slurp("err.txt");
  const auto headless = Lines("r.jsonl");
  const auto reading = ReadReplayFile(LastReplayFile);
  ASSERT_TRUE(reading.replay) << reading.error;
  const Replay& replay = *reading.replay;
  ASSERT_EQ(static_cast<long>(headless.size()), replay.frames);
  const int played = 1800;  // a turn of play, the ball in flight
  ASSERT_EQ(Field(headless[played - 1], "Scene"), Play);

  // Tab switches four-times speed on in turn 10 and off in turn 410: the
  // same turns are played, one in four of them shown meanwhile; Tab never
  // reaches the game, and the mark drawn in every turn leaves FadeAlphaA
  // (traced) as the game left it.
  const Watched fast = Watch(replay, ReplayView::Window,
                             {{10, KeyTab, true}, {11, KeyTab, false}, {410, KeyTab, true}, {411, KeyTab, false}}, played);
  EXPECT_EQ(FirstDifference(fast.trace, headless), "");
  EXPECT_FALSE(fast.stopped);
  ASSERT_EQ(fast.presented.size(), headless.size());
  EXPECT_EQ(std::count(fast.presented.begin() + 9, fast.presented.begin() + 409, true), 100);
  EXPECT_EQ(std::count(fast.presented.begin(), fast.presented.begin() + 9, false), 0);
  EXPECT_EQ(std::count(fast.presented.begin() + 409, fast.presented.end(), false), 0);

  // The mark is drawn in the corner, and nothing else differs from the
  // replay played without a window.
  const Watched plain = Watch(replay, ReplayView::Headless, {}, played, played);
  ASSERT_EQ(plain.picture.size(), fast.picture.size());
  int marked = 0;
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      const size_t at = static_cast<size_t>(y * ScreenWidth + x);
      if (plain.picture[at] == fast.picture[at]) continue;
      ++marked;
      EXPECT_TRUE(x >= ScreenWidth - 100 && y >= ScreenHeight - 24) << "the window's picture differs at " << x << ","
                                                                     << y;
    }
  }
  EXPECT_GT(marked, 0);

  // Escape in the middle of play ends it in that turn, the turns before as the replay's.
  const int escaped = 1500;
  ASSERT_EQ(Field(headless[escaped - 1], "Scene"), Play);
  const Watched ended = Watch(replay, ReplayView::Window, {{escaped, KeyEscape, true}});
  EXPECT_TRUE(ended.stopped);
  EXPECT_EQ(FirstDifference(ended.trace, std::vector<std::string>(headless.begin(), headless.begin() + escaped)), "");
}

// A small valid replay, as the recorder writes it.
Replay SmallReplay() {
  Replay replay;
  replay.gameVersion = CurrentGameVersion();
  replay.randomState = RandomSourceState();
  replay.carry.FadeAlphaA = static_cast<std::int32_t>(std::strlen(CreditLine));
  replay.carry.FadeAlphaB = 90;
  replay.carry.BallVX = -2.5f;
  replay.held = {{KeyRight, 40}};
  replay.frames = 300;
  replay.end = ReplayEnd::Result;
  replay.claim = {120, 0, 1};
  replay.keys = {{1, KeyEnter, true}, {2, KeyEnter, false}, {200, KeySpace, true}, {200, KeyRight, false},
                 {201, 0x1F, true}};
  return replay;
}

// A file dropped on the window: a replay while the title shows ends the
// player's loop and is handed back to be watched; a file that is no replay,
// or any file once a game has begun, is let go and the game goes on.
TEST_F(ReplayRun, AReplayDroppedOnTheTitleIsHandedBackAndOtherDropsAreLetGo) {
  std::ofstream("small.replay") << ReplayText(SmallReplay());
  std::ofstream("junk.replay") << "not a replay\n";
  SetMediaOptions(MediaOptions{MediaBackend::Headless, false, 1});

  struct Drop {
    int turn;
    const char* file;
  };
  const auto play = [](const std::vector<Drop>& drops, int quitTurn, int& turns) {
    auto game = std::make_unique<GameState>();
    StartUp(*game);
    turns = 0;
    const std::optional<Replay> handed = RunFrameLoop(*game, [&]() -> std::optional<std::string> {
      ++turns;
      // "start" is taken as the menu shows, and the story begins.
      HeadlessSetKey(KeyEnter, turns == 252);
      if (turns == quitTurn) game->Quit = true;
      for (const Drop& drop : drops) {
        if (drop.turn == turns) return drop.file;
      }
      return std::nullopt;
    });
    if (!game->Quit) EndMedia();
    return handed;
  };

  int turns = 0;
  const std::optional<Replay> handed = play({{5, "junk.replay"}, {100, "small.replay"}}, 400, turns);
  ASSERT_TRUE(handed.has_value()) << "a replay dropped on the title was not handed back";
  EXPECT_EQ(turns, 100) << "the loop did not end at the drop";
  EXPECT_EQ(handed->frames, SmallReplay().frames);

  const std::optional<Replay> ignored = play({{300, "small.replay"}}, 320, turns);
  EXPECT_FALSE(ignored.has_value()) << "a replay dropped after the game began was taken";
  EXPECT_EQ(turns, 320);
}

TEST(ReplayFile, WritesAndReadsBackTheSameGame) {
  const Replay replay = SmallReplay();
  const std::string text = ReplayText(replay);
  EXPECT_NE(text.find("\nheld right 40\n"), std::string::npos);
  EXPECT_NE(text.find("\n200 +space -right\n201 +0x1f\nend\n"), std::string::npos);
  const ReplayReading reading = ParseReplay(text, CurrentGameVersion());
  ASSERT_TRUE(reading.replay) << reading.error;
  EXPECT_EQ(*reading.replay, replay);
  // Carried from a system that ends lines with CR LF, it reads the same.
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const ReplayReading fromCrlf = ParseReplay(crlf, CurrentGameVersion());
  ASSERT_TRUE(fromCrlf.replay) << fromCrlf.error;
  EXPECT_EQ(*fromCrlf.replay, replay);
}

// A day of play at 60 turns a second is the most a replay may hold, and a
// game of exactly that length reads, its last key changing in its last turn
// (a turn more is refused with the damaged files below).
TEST(ReplayFile, AReplayOfExactlyADayOfPlayReads) {
  Replay replay = SmallReplay();
  replay.frames = 24 * 60 * 60 * 60;
  replay.keys.push_back({replay.frames, KeySpace, false});
  const ReplayReading reading = ParseReplay(ReplayText(replay), CurrentGameVersion());
  ASSERT_TRUE(reading.replay) << reading.error;
  EXPECT_EQ(*reading.replay, replay);
}

TEST(ReplayRecording, AKeyHeldForHoursBeforeTheStartIsKeptAsAReplayCanCountIt) {
  HeadlessMedia media;
  auto game = std::make_unique<GameState>();
  game->Scene = TitleMenu;
  game->KeyCounters[KeyLeft] = replay_carry::Far + 1000;  // about five hours
  game->KeyCounters[KeySpace] = 3;
  std::uint8_t keys[256] = {};
  keys[KeyLeft] = keys[KeyEnter] = 1;
  ReplayTakeKeys(*game, keys);
  ReplayGameStarts(*game);
  const std::vector<ReplayHeldKey> held = {{KeySpace, 3}, {KeyLeft, replay_carry::Far}};
  EXPECT_EQ(game->Replay.current.held, held);
  Replay replay = SmallReplay();
  replay.held.front().count = replay_carry::Far;
  const ReplayReading reading = ParseReplay(ReplayText(replay), CurrentGameVersion());
  EXPECT_TRUE(reading.replay) << reading.error;
}

TEST(ReplayFile, RefusesDamagedAndForeignReplaysNamingTheLine) {
  const std::string good = ReplayText(SmallReplay());
  const auto lineStart = [&good](int line) {
    size_t at = 0;
    for (int i = 1; i < line; ++i) at = good.find('\n', at) + 1;
    return at;
  };
  const auto replaceLine = [&](int line, const std::string& with) {
    const size_t at = lineStart(line);
    return good.substr(0, at) + with + good.substr(good.find('\n', at));
  };
  const auto words624 = [](const char* word) {
    std::string state;
    for (int i = 0; i < 624; ++i) state += std::string(word) + " ";
    return state;
  };
  std::string manyWords;
  for (int i = 0; i < (1 << 19); ++i) manyWords += " a";
  // A held line of `bytes` bytes, one key's name too long to be a key. The
  // longest line a replay may have is 16 KiB, over twice the longest we write.
  constexpr size_t LongestLine = 16 << 10;
  const auto heldLineOf = [](size_t bytes) { return "held " + std::string(bytes - 7, 'k') + " 1"; };
  // The carry line with one field's value replaced.
  const auto carryWith = [&](const std::string& field, const std::string& value) {
    std::string line = good.substr(lineStart(6), good.find('\n', lineStart(6)) - lineStart(6));
    const size_t at = line.find(" " + field + " ") + field.size() + 2;
    line.replace(at, line.find(' ', at) - at, value);
    return replaceLine(6, line);
  };
  Replay spaceFirst = SmallReplay();
  spaceFirst.keys = {{1, KeySpace, true}, {2, KeySpace, false}};
  const std::string noEnter = ReplayText(spaceFirst);
  struct Case {
    const char* what;
    std::string text;
    int line;
    std::string says;
  };
  const Case cases[] = {
      {"empty", "", 1, "empty file"},
      {"another program's file", "P6\n640 480\n", 1, "not a Talvera replay"},
      {"a later format", replaceLine(1, "talvera replay 2"), 1, "replay format 2"},
      {"another game version", replaceLine(2, "game 0.99"), 2, "made by game version 0.99"},
      {"a setting out of range", replaceLine(3, "settings type 4 speed 6 inertia 8"), 3, "settings type"},
      {"an unknown aid", replaceLine(4, "aids autopilot"), 4, "aids"},
      {"stray text in the random state", replaceLine(5, "random " + words624("1") + "x"), 5, "random source"},
      {"a random position past the end", replaceLine(5, "random " + words624("1") + "625"), 5, "random source"},
      {"a random word too wide", replaceLine(5, "random 4294967296 " + words624("1").substr(2) + "0"), 5,
       "random source"},
      {"random words missing", replaceLine(5, "random 1 2 3"), 5, "random source"},
      // States the generator never leaves: every draw would be 0.
      {"random words all zero", replaceLine(5, "random " + words624("0") + "624"), 5, "random source"},
      {"only the low 31 bits of the first random word",
       replaceLine(5, "random 2147483647 " + words624("0").substr(2) + "0"), 5, "random source"},
      {"a carried field missing", replaceLine(6, "carry FadeAlphaA 0"), 6, "carried field"},
      {"a ball picture out of range", carryWith("BallFrame", "7"), 6, "BallFrame"},
      {"a velocity that is not a number", carryWith("BallVX", "nan"), 6, "BallVX"},
      // A story page that never fades in to its full alpha, or never ends its
      // hold: the replay would never leave the opening story.
      {"a story page fading from 1", carryWith("StoryAlpha", "1"), 6, "StoryAlpha"},
      {"a story page held past its length", carryWith("StoryHold", "1048576"), 6, "StoryHold"},
      // The story is left only where its end sets all three to 0: a page
      // begun, or held for a turn, is no state a game leaves on the title.
      {"a story page held for a turn", carryWith("StoryHold", "1"), 6, "expected StoryHold 0,"},
      {"a story left on its second page", carryWith("StoryPage", "1"), 6, "expected StoryPage 0,"},
      {"a held key twice", replaceLine(7, "held right 40 right 2"), 7, "twice"},
      {"a megabyte of one-letter words", replaceLine(7, "held" + manyWords), 7, "bytes"},
      // The bound itself is read (and the key found unknown); a byte more is not.
      {"a line as long as the bound", replaceLine(7, heldLineOf(LongestLine)), 7, "unknown key 'kkk"},
      {"a line a byte longer than the bound", replaceLine(7, heldLineOf(LongestLine + 1)), 7,
       "a line of 16385 bytes; no line of a replay is longer than 16384"},
      {"no frames", replaceLine(8, "frames 0 result"), 8, "frames N"},
      {"a day of play and a frame", replaceLine(8, "frames " + std::to_string(MostReplayFrames + 1) + " result"), 8,
       std::to_string(MostReplayFrames)},
      {"a hundred million frames", replaceLine(8, "frames 100000000 stopped"), 8, std::to_string(MostReplayFrames)},
      {"a stage past the Sun", replaceLine(9, "claim score 1 stage 12 retries 0"), 9, "claim"},
      {"cut after the claim", good.substr(0, lineStart(10)), 10, "truncated"},
      {"cut in the keys", good.substr(0, lineStart(13)), 13, "truncated"},
      {"cut in the middle of a line", good.substr(0, lineStart(13) + 2), 13, "truncated"},
      {"a key past the last frame", replaceLine(13, "301 +space"), 13, "FRAME"},
      {"frames out of order", replaceLine(13, "1 -right"), 13, "out of order"},
      {"an unknown key", replaceLine(13, "200 +escape"), 13, "escape"},
      {"a key pressed twice", replaceLine(13, "200 +right"), 13, "already down"},
      {"a key let go that is up", replaceLine(13, "200 -space"), 13, "not down"},
      {"no Enter to start", noEnter, 11, "Enter"},
      {"lines after the end", good + "1 +enter\n", 16, "after \"end\""},
      {"a byte that is not ASCII", replaceLine(9, "claim score 120 stage 0 retries 1\xE9"), 9, "ASCII"},
      // Echoed in the message, a key's bytes must not reach the terminal as
      // they are: an escape sequence would act on it, a zero byte cut the line.
      {"a key holding an escape sequence and a zero byte", replaceLine(13, std::string("200 +\x1b[2J\0x", 11)), 13,
       "not '+\\x1b[2J\\x00x'"},
      {"a key of 5000 bytes", replaceLine(13, "200 +" + std::string(5000, 'k')), 13,
       "not '+" + std::string(MostBytesShown - 1, 'k') + "...'"},
      {"a version of 5000 bytes", replaceLine(2, "game " + std::string(5000, '9')), 2,
       "version " + std::string(MostBytesShown, '9') + "...;"},
  };
  for (const Case& c : cases) {
    const ReplayReading reading = ParseReplay(c.text, CurrentGameVersion());
    EXPECT_FALSE(reading.replay) << c.what;
    EXPECT_EQ(reading.line, c.line) << c.what << ": " << reading.error;
    EXPECT_NE(reading.error.find(c.says), std::string::npos) << c.what << ": " << reading.error;
    EXPECT_EQ(reading.error.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << c.what << ": " << reading.error;
    // One line of printable ASCII, whatever the file held.
    const auto printable = [](char ch) { return ch >= 0x20 && ch <= 0x7E; };
    EXPECT_TRUE(std::all_of(reading.error.begin(), reading.error.end(), printable)) << c.what;
    EXPECT_LT(reading.error.size(), 200u) << c.what;
  }
}

// The replays beside the ranking's places when the table takes a new score
// at `place` and a move or a store fails on the way: a folder stands where a
// replay should go, or where the new replay is written before it is moved in.
TEST(ReplayRankingMoves, EachReplayStaysWithItsEntryOrIsRemovedNeverBesideAnother) {
  constexpr const char* Folder = "<folder>";
  constexpr const char* Fresh = "<the new game>";
  constexpr std::int32_t Score = 700;
  struct Case {
    const char* what;
    int place;
    std::array<const char*, 5> before;  // rank1.replay to rank5.replay: text, "" for none, or a folder
    std::optional<std::int32_t> finishedScore;  // the last game's claim, if a game finished
    bool newStoreFails;
    std::array<const char*, 5> after;
  };
  const Case cases[] = {
      {"every replay moves with its entry", 1, {"1", "2", "3", "4", "5"}, Score, false,
       {"1", Fresh, "2", "3", "4"}},
      {"a new best", 0, {"1", "2", "3", "4", "5"}, Score, false, {Fresh, "1", "2", "3", "4"}},
      {"a new fifth", 4, {"1", "2", "3", "4", "5"}, Score, false, {"1", "2", "3", "4", Fresh}},
      {"an entry without a replay moves down", 1, {"1", "2", "", "4", "5"}, Score, false,
       {"1", Fresh, "2", "", "4"}},
      // The fourth cannot move: the fifth's replay, whose entry left the
      // table, must not stay beside the fourth entry; the third's replay
      // cannot go where the folder is and is lost.
      {"a folder in the middle", 1, {"1", "2", "3", Folder, "5"}, Score, false, {"1", Fresh, "2", Folder, ""}},
      // The third has no replay and the fourth's cannot move down: moved
      // down, the third must not take it.
      {"an entry without a replay above one that cannot move", 1, {"1", "2", Folder, "4", Folder}, Score, false,
       {"1", Fresh, Folder, "", Folder}},
      {"the new replay cannot be written where the old one stays", 3, {"1", "2", "3", "4", Folder}, Score, true,
       {"1", "2", "3", "", Folder}},
      {"a game whose score is not the entry's", 1, {"1", "2", "3", "4", "5"}, Score + 1, false,
       {"1", "", "2", "3", "4"}},
      {"no game finished", 1, {"1", "2", "3", "4", "5"}, std::nullopt, false, {"1", "", "2", "3", "4"}},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    fs::create_directory(ReplayFolder);
    for (int place = 0; place < 5; ++place) {
      const std::string text = c.before[static_cast<size_t>(place)];
      if (text == Folder) {
        fs::create_directories(fs::path(RankReplayFile(place)) / "inside");
      } else if (!text.empty()) {
        std::ofstream(RankReplayFile(place)) << text;
      }
    }
    // Written beside its place before it is moved in: a folder there makes the store fail.
    if (c.newStoreFails) fs::create_directory(RankReplayFile(c.place) + ".new");
    GameState game;
    Replay finished = SmallReplay();
    if (c.finishedScore) {
      finished.claim.score = *c.finishedScore;
      game.Replay.finished = finished;
    }
    game.RankTable[static_cast<size_t>(c.place)].score = Score;
    ReplayEntersRanking(game, c.place);
    ReplayRankingStored(game);
    for (int place = 0; place < 5; ++place) {
      const std::string name = RankReplayFile(place);
      const std::string expected = c.after[static_cast<size_t>(place)];
      const std::string kept = fs::is_directory(name) ? Folder : (fs::exists(name) ? Slurp(name) : "");
      EXPECT_EQ(kept, expected == Fresh ? ReplayText(finished) : expected) << c.what << ": " << name;
    }
  }
}

// Both ends of a carried field's range read back; one step past either end
// is refused on the carry line, naming the field.
template <typename Row, typename Value>
void ExpectCarriedRange(const Row& row, std::initializer_list<Value> inside, std::initializer_list<Value> outside) {
  const auto read = [&row](Value value) {
    Replay replay = SmallReplay();
    replay.carry.*row.inReplay = value;
    return std::pair(replay, ParseReplay(ReplayText(replay), CurrentGameVersion()));
  };
  for (const Value value : inside) {
    const auto [replay, reading] = read(value);
    ASSERT_TRUE(reading.replay) << row.name << " " << value << ": " << reading.error;
    EXPECT_EQ(*reading.replay, replay) << row.name;
  }
  for (const Value value : outside) {
    const ReplayReading reading = read(value).second;
    EXPECT_FALSE(reading.replay) << row.name << " " << value;
    EXPECT_EQ(reading.line, 6) << row.name << " " << value;
    EXPECT_NE(reading.error.find(std::string("expected ") + row.name), std::string::npos) << reading.error;
  }
}

TEST(ReplayFile, EachCarriedFieldIsReadWithinItsRangeAndRefusedPastEitherEnd) {
  for (const replay_carry::IntRow& row : replay_carry::Ints) {
    ExpectCarriedRange<replay_carry::IntRow, std::int32_t>(row, {row.lowest, row.highest},
                                                           {row.lowest - 1, row.highest + 1});
  }
  for (const replay_carry::FloatRow& row : replay_carry::Floats) {
    ExpectCarriedRange<replay_carry::FloatRow, float>(
        row, {row.lowest, row.highest},
        {std::nextafter(row.lowest, -HUGE_VALF), std::nextafter(row.highest, HUGE_VALF)});
  }
}

TEST(ReplayFile, TheLongestLinesAGameCanWriteAreRead) {
  // Every random word at its widest; every key but Enter held as long as a
  // count may be; then all 256 keys changing in one frame.
  Replay replay = SmallReplay();
  replay.randomState.clear();
  for (int i = 0; i < 624; ++i) replay.randomState += "4294967295 ";
  replay.randomState += "624";
  replay.held.clear();
  replay.keys = {{1, KeyEnter, true}};
  for (int key = 0; key < 256; ++key) {
    if (key != KeyEnter) replay.held.push_back({key, replay_carry::Far});
    replay.keys.push_back({2, key, false});
  }
  const std::string text = ReplayText(replay);
  EXPECT_GT(text.find("\ncarry"), 6800u);  // the random line alone
  const ReplayReading reading = ParseReplay(text, CurrentGameVersion());
  ASSERT_TRUE(reading.replay) << reading.error;
  EXPECT_EQ(*reading.replay, replay);
}

TEST_F(ReplayRun, VerifyRefusesAReplayLongerThanItsMaxFrames) {
  std::ofstream("small.replay") << ReplayText(SmallReplay());  // 300 frames
  EXPECT_EQ(Run("--replay small.replay --verify --max-frames 299"), 2);
  const auto err = Lines("err.txt");
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(err[0], "talvera-headless: small.replay: 300 frames; --max-frames allows 299");
  EXPECT_EQ(Slurp("out.txt"), "");
  EXPECT_NE(Run("--replay small.replay --verify --max-frames 300"), 2) << Slurp("err.txt");
  EXPECT_EQ(Run("--seed 1 --frames 10 --max-frames 300"), 2);
  EXPECT_NE(Slurp("err.txt").find("--max-frames"), std::string::npos);
  EXPECT_EQ(Run("--replay small.replay --verify --max-frames " + std::to_string(MostReplayFrames + 1)), 2);
  EXPECT_NE(Slurp("err.txt").find(std::to_string(MostReplayFrames)), std::string::npos);
}

// Whatever the rules leave in the carried fields, a game's replay reads back:
// two of the reference games (a scripted start, and real play through several
// games from one seed), and a monkey playing every scene.
TEST_F(ReplayRun, TheReplaysOfReferenceGamesAndOfTheMonkeyReadBack) {
  const std::string keys = std::string(TALVERA_SOURCE_DIR) + "/tests/windows/keys/";
  const std::string runs[] = {"--seed 1 --frames 2100 --keys " + keys + "start.keys",
                              "--seed 3 --frames 30000 --keys " + keys + "long.keys",
                              "--seed 7 --frames 30000 --monkey 7"};
  for (const std::string& run : runs) {
    fs::remove_all("replays");
    ASSERT_EQ(Run(run), 0) << run << ": " << Slurp("err.txt");
    ASSERT_TRUE(fs::exists(LastReplayFile)) << run;
    for (const auto& entry : fs::directory_iterator("replays")) {
      const std::string path = "replays/" + entry.path().filename().string();
      const ReplayFileReading reading = ReadReplayFile(path);
      EXPECT_TRUE(reading.replay) << run << ": " << reading.error;
    }
  }
}

TEST_F(ReplayRun, RefusedReplaysNameTheFileAndLineAndLeaveTheRankingAlone) {
  std::ofstream(assets::RankingFile) << "stored ranking";
  std::string text = ReplayText(SmallReplay());
  text.replace(text.find("game "), 9, "game 9.99");
  std::ofstream("other.replay") << text;
  EXPECT_EQ(Run("--replay other.replay --verify"), 2);
  const auto err = Lines("err.txt");
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(err[0], "talvera-headless: other.replay: line 2: made by game version 9.99; this is version " +
                        CurrentGameVersion());
  EXPECT_EQ(Run("--replay missing.replay --verify"), 2);
  EXPECT_NE(Slurp("err.txt").find("missing.replay"), std::string::npos);
  EXPECT_EQ(Slurp(assets::RankingFile), "stored ranking");
  EXPECT_FALSE(fs::exists(LastReplayFile));
}

}  // namespace
