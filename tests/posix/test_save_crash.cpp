// The data files survive the game being killed while it stores them, and a
// folder that refuses the new file leaves the old one as it was while the
// game runs on with its table in memory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "records/data_file.h"
#include "records/rank_file.h"
#include "records/settings_file.h"
#include "state/assets.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

// Two tables that differ in every record, each with bytes the codec widens
// (0x0A) so that old and new files also differ in length.
GameState TablesVersion(int version) {
  GameState game;
  SetConfigDefaults(game);
  for (size_t i = 0; i < 5; ++i) {
    const LevelRange range = ConfigLevelRanges[i];
    game.ConfigTable[i].level = version == 0 ? range.lowest : range.highest;
    game.ConfigTable[i].y = version == 0 ? 10 : 10 + 256 * static_cast<std::int32_t>(i);
  }
  for (size_t i = 0; i < 6; ++i) {
    RankEntry& entry = game.RankTable[i];
    entry.x = 60;
    entry.y = 140 + 60 * static_cast<std::int32_t>(i);
    std::snprintf(entry.name, sizeof entry.name, "v%dr%zu", version, i);
    entry.score = version == 0 ? 10 * static_cast<std::int32_t>(i) : 1000 + static_cast<std::int32_t>(i);
    entry.stage = version == 0 ? 10 : 3;
  }
  return game;
}

std::vector<std::uint8_t> SettingsBytes(const GameState& game) {
  std::uint8_t bytes[ConfigTableBytes];
  PackConfigTable(game.ConfigTable, bytes);
  return EncodeTextMode(bytes);
}

std::vector<std::uint8_t> RankingBytes(const GameState& game) {
  std::uint8_t bytes[RankTableBytes];
  PackRankTable(game.RankTable, bytes);
  return EncodeTextMode(bytes);
}

// Stores both files through the game's own writers, over and over, flipping
// between the two versions, until it is killed; a store that fails ends it
// at once, which the test sees as a writer that ended by itself.
[[noreturn]] void StoreForever() {
  GameState versions[2] = {TablesVersion(0), TablesVersion(1)};
  for (int round = 1;; ++round) {
    GameState& game = versions[round % 2];
    OpenSettingsFileForWriting(game);
    if (!WriteSettingsFile(game)) std::_Exit(3);
    OpenRankFileForWriting(game);
    if (!WriteRankFile(game)) std::_Exit(3);
  }
}

struct KillCase {
  const char* name;
  int trials;
  int longestDelayMicroseconds;  // the kill comes at a random moment up to this
  bool storesComplete;           // long enough for some stores to finish
};

class SaveCrash : public ::testing::TestWithParam<KillCase> {
 protected:
  ScratchFolder folder;
};

TEST_P(SaveCrash, EachFileIsTheOldOrTheNewOneAfterAKill) {
  const KillCase& c = GetParam();
  const GameState old = TablesVersion(0);
  const GameState fresh = TablesVersion(1);
  const std::vector<std::uint8_t> settings[2] = {SettingsBytes(old), SettingsBytes(fresh)};
  const std::vector<std::uint8_t> ranking[2] = {RankingBytes(old), RankingBytes(fresh)};
  ASSERT_NE(settings[0].size(), settings[1].size());
  ASSERT_NE(ranking[0].size(), ranking[1].size());

  std::mt19937 random(20240613u + static_cast<unsigned>(c.trials));
  int sawOld = 0;
  int sawNew = 0;
  for (int trial = 0; trial < c.trials; ++trial) {
    // Every trial starts from stored files, as a player's folder would hold.
    WriteBytes(assets::SettingsFile, settings[trial % 2]);
    WriteBytes(assets::RankingFile, ranking[trial % 2]);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) StoreForever();
    const auto delay = std::uniform_int_distribution<int>(0, c.longestDelayMicroseconds)(random);
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself";

    const auto settingsNow = ReadBytes(assets::SettingsFile);
    const auto rankingNow = ReadBytes(assets::RankingFile);
    EXPECT_TRUE(settingsNow == settings[0] || settingsNow == settings[1])
        << "trial " << trial << ": settings file of " << settingsNow.size() << " bytes is neither version";
    EXPECT_TRUE(rankingNow == ranking[0] || rankingNow == ranking[1])
        << "trial " << trial << ": ranking file of " << rankingNow.size() << " bytes is neither version";
    (settingsNow == settings[trial % 2] ? sawOld : sawNew) += 1;
    if (HasFailure()) return;
  }
  RecordProperty("old", sawOld);
  RecordProperty("new", sawNew);
  // The writer did get to finish stores, so the kills fell among them.
  if (c.storesComplete) {
    EXPECT_GT(sawNew, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Kills, SaveCrash,
                         ::testing::Values(KillCase{"early", 150, 300, false}, KillCase{"spread", 150, 5000, false},
                                           KillCase{"late", 100, 30000, true}),
                         [](const ::testing::TestParamInfo<KillCase>& param) { return std::string(param.param.name); });

// The record writer alone, killed at random moments over and over: the file
// on disk is always one whole version, never empty or partial.
TEST(RecordFileKill, AWriteKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
  ScratchFolder folder;
  GameState game;
  SetConfigDefaults(game);
  std::vector<std::uint8_t> older(ConfigTableBytes);
  PackConfigTable(game.ConfigTable, older.data());
  std::vector<std::uint8_t> newer = older;
  newer[40] = 0x0A;  // an LF makes the two versions differ in length too
  ASSERT_TRUE(WriteRecordFile(assets::SettingsFile, older));
  const std::vector<std::uint8_t> olderFile = EncodeTextMode(older);
  const std::vector<std::uint8_t> newerFile = EncodeTextMode(newer);
  for (int round = 0; round < 40; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) WriteRecordFile(assets::SettingsFile, i % 2 == 0 ? newer : older);
    }
    ::usleep(static_cast<useconds_t>(200 + (round * 397) % 3000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::vector<std::uint8_t> file = ReadBytes(assets::SettingsFile);
    ASSERT_TRUE(file == olderFile || file == newerFile) << "round " << round << ": " << file.size() << " bytes";
  }
}

// Runs `body` in a child process; returns its exit status, and what it wrote
// on standard error in `err`.
int RunChild(const std::function<void()>& setUp, const std::function<int()>& body, std::string& err) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeEnds[1], STDERR_FILENO);
    ::close(pipeEnds[0]);
    setUp();
    const int status = body();
    std::fflush(nullptr);
    std::_Exit(status);
  }
  ::close(pipeEnds[1]);
  char buffer[4096];
  for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) err.append(buffer, static_cast<size_t>(got));
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

struct RefusalCase {
  const char* name;
  std::function<void()> setUp;  // in the child, before the stores
};

class RefusedStore : public ::testing::TestWithParam<RefusalCase> {
 protected:
  ScratchFolder folder;
};

TEST_P(RefusedStore, TheOldFilesStayTheTableStaysAndStandardErrorSaysWhy) {
  const GameState old = TablesVersion(0);
  WriteBytes(assets::SettingsFile, SettingsBytes(old));
  WriteBytes(assets::RankingFile, RankingBytes(old));
  std::string err;
  const int status = RunChild(GetParam().setUp, [] {
    GameState game = TablesVersion(1);
    const GameState wanted = game;
    OpenSettingsFileForWriting(game);
    const bool settingsStored = WriteSettingsFile(game);
    OpenRankFileForWriting(game);
    const bool rankingStored = WriteRankFile(game);
    // Still the new tables in memory, and nothing pending.
    const bool kept = SettingsBytes(game) == SettingsBytes(wanted) && RankingBytes(game) == RankingBytes(wanted) &&
                      game.DataStream == NoPendingWrite;
    return (settingsStored ? 1 : 0) + (rankingStored ? 2 : 0) + (kept ? 0 : 4);
  }, err);
  EXPECT_EQ(status, 0) << "1: settings stored, 2: ranking stored, 4: table changed";
  EXPECT_EQ(ReadBytes(assets::SettingsFile), SettingsBytes(old));
  EXPECT_EQ(ReadBytes(assets::RankingFile), RankingBytes(old));
  EXPECT_NE(err.find(std::string("could not store ") + assets::SettingsFile), std::string::npos) << err;
  EXPECT_NE(err.find(std::string("could not store ") + assets::RankingFile), std::string::npos) << err;
}

void NoRoomForNewFiles() {
  // Writes past a few bytes fail as on a full disk.
  ::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{16, 16};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

void NewFilesCannotBeMade() {
  // The name the new file takes is already a folder: no open can create it,
  // not even with the rights of the super-user.
  fs::create_directory(std::string(assets::SettingsFile) + ".new");
  fs::create_directory(std::string(assets::RankingFile) + ".new");
}

INSTANTIATE_TEST_SUITE_P(Folders, RefusedStore,
                         ::testing::Values(RefusalCase{"Full", NoRoomForNewFiles},
                                           RefusalCase{"Unwritable", NewFilesCannotBeMade}),
                         [](const ::testing::TestParamInfo<RefusalCase>& param) { return std::string(param.param.name); });

TEST(RefusedStoreFolder, AFolderWithoutWriteRightsKeepsTheOldFiles) {
  if (::geteuid() == 0) GTEST_SKIP() << "the super-user writes into any folder";
  ScratchFolder folder;
  const GameState old = TablesVersion(0);
  WriteBytes(assets::RankingFile, RankingBytes(old));
  fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
  GameState game = TablesVersion(1);
  OpenRankFileForWriting(game);
  EXPECT_FALSE(WriteRankFile(game));
  fs::permissions(folder.path(), fs::perms::owner_all);
  EXPECT_EQ(ReadBytes(assets::RankingFile), RankingBytes(old));
}

}  // namespace
