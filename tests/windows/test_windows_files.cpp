// The Windows side of the data files: the codec against the C run time's own
// text mode, stores that survive the process being terminated at any moment,
// Japanese folder and file names, and where the game keeps its files.
#include <gtest/gtest.h>
#include <windows.h>
#undef MoveFile  // the game's own, from records/data_file.h

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_bytes.h"
#include "platform/utf8_files.h"
#include "platform/internal/wide_text.h"
#include "platform/internal/windows_folders.h"
#include "records/data_file.h"
#include "records/rank_file.h"
#include "records/settings_file.h"
#include "shell/replay.h"
#include "state/assets.h"
#include "state/game_state.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes EveryByte(bool withEndOfFile) {
  Bytes bytes;
  for (int round = 0; round < 2; ++round) {
    for (int b = 0; b < 256; ++b) {
      if (b != 0x1A || withEndOfFile) bytes.push_back(static_cast<std::uint8_t>(b));
    }
  }
  // CR LF pairs, a CR before a CR LF and a CR at the very end.
  for (int b : {0x0D, 0x0A, 0x0D, 0x0D, 0x0A, 0x41, 0x0D}) bytes.push_back(static_cast<std::uint8_t>(b));
  return bytes;
}

// The run time's text-mode stream is what the data files were first written
// with; our codec must write the same bytes and read its files the same way.
// (Its reader also stops at a byte 0x1A, which the codec keeps as data.)
TEST(WindowsTextMode, TheCodecMatchesTheRunTimesTextStreams) {
  ScratchFolder folder;
  const Bytes records = EveryByte(true);
  std::FILE* text = _wfopen(L"written.dat", L"w+");
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(std::fwrite(records.data(), 1, records.size(), text), records.size());
  std::fclose(text);
  EXPECT_EQ(ReadBytes("written.dat"), EncodeTextMode(records));

  const Bytes readable = EveryByte(false);
  WriteBytes("stored.dat", EncodeTextMode(readable));
  text = _wfopen(L"stored.dat", L"r");
  ASSERT_NE(text, nullptr);
  Bytes read(readable.size() * 2);
  read.resize(std::fread(read.data(), 1, read.size(), text));
  std::fclose(text);
  EXPECT_EQ(read, readable);
  EXPECT_EQ(DecodeTextMode(EncodeTextMode(readable), readable.size() + 10), readable);
}

GameState Tables(int version) {
  GameState game;
  SetConfigDefaults(game);
  for (size_t i = 0; i < 5; ++i) game.ConfigTable[i].y = 10 + 256 * version * static_cast<std::int32_t>(i);
  for (size_t i = 0; i < 6; ++i) {
    RankEntry& entry = game.RankTable[i];
    entry.y = 140 + 60 * static_cast<std::int32_t>(i);
    std::snprintf(entry.name, sizeof entry.name, "v%dr%zu", version, i);
    entry.score = version == 0 ? 10 * static_cast<std::int32_t>(i) : 1000 + static_cast<std::int32_t>(i);
    entry.stage = version == 0 ? 10 : 3;
  }
  return game;
}

Bytes SettingsFileBytes(const GameState& game) {
  std::uint8_t bytes[ConfigTableBytes];
  PackConfigTable(game.ConfigTable, bytes);
  return EncodeTextMode(bytes);
}

Bytes RankingFileBytes(const GameState& game) {
  std::uint8_t bytes[RankTableBytes];
  PackRankTable(game.RankTable, bytes);
  return EncodeTextMode(bytes);
}

constexpr const wchar_t* StoreForeverVariable = L"TALVERA_STORE_FOREVER";
// A store that failed ends the writer with this status; the kill's is another.
constexpr UINT StoreFailedStatus = 3;
constexpr UINT KilledStatus = 9;

// Not a test of its own: the writer process of the kill test, started by it
// with the folder to store into. It stores both files through the game's own
// writers, flipping between two versions, until it is terminated; a store
// that fails ends it at once.
TEST(WindowsStores, StoreForeverWhenAsked) {
  wchar_t folder[MAX_PATH];
  if (GetEnvironmentVariableW(StoreForeverVariable, folder, MAX_PATH) == 0) GTEST_SKIP() << "the kill test's writer";
  SetDataFolder(platform::Utf8FromWide(folder));
  GameState versions[2] = {Tables(0), Tables(1)};
  for (int round = 1;; ++round) {
    GameState& game = versions[round % 2];
    OpenSettingsFileForWriting(game);
    if (!WriteSettingsFile(game)) ExitProcess(StoreFailedStatus);
    OpenRankFileForWriting(game);
    if (!WriteRankFile(game)) ExitProcess(StoreFailedStatus);
    if (round == 2) {
      std::FILE* started = platform::OpenFile((platform::Utf8FromWide(folder) + "\\started").c_str(), "wb");
      if (started != nullptr) std::fclose(started);
    }
  }
}

std::wstring ThisProgram() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

// Kills of the writer: TALVERA_WINDOWS_KILLS when set (a long measuring run),
// otherwise what a CI run can spend: each kill starts a process, a tenth to
// a fifth of a second under Wine here, so 200 take 20 to 40 seconds.
int KillTrials() {
  wchar_t text[16];
  const DWORD length = GetEnvironmentVariableW(L"TALVERA_WINDOWS_KILLS", text, 16);
  const int asked = length > 0 && length < 16 ? _wtoi(text) : 0;
  return asked > 0 ? asked : 200;
}

TEST(WindowsStores, EachFileIsTheOldOrTheNewOneAfterTheProcessIsTerminated) {
  ScratchFolder scratch;
  const fs::path folder = scratch.path() / L"セーブ";
  fs::create_directory(folder);
  // The folder starts with a third version each time, so that a store that
  // did not happen cannot pass for one that did: once the writer has
  // finished two rounds, each file must hold one of its two versions.
  const GameState before = Tables(2);
  const GameState stored[2] = {Tables(0), Tables(1)};
  const Bytes settings[2] = {SettingsFileBytes(stored[0]), SettingsFileBytes(stored[1])};
  const Bytes ranking[2] = {RankingFileBytes(stored[0]), RankingFileBytes(stored[1])};
  const fs::path settingsPath = folder / platform::PathFromUtf8(assets::SettingsFile);
  const fs::path rankingPath = folder / platform::PathFromUtf8(assets::RankingFile);
  SetEnvironmentVariableW(StoreForeverVariable, folder.wstring().c_str());
  std::wstring command = L"\"" + ThisProgram() + L"\" --gtest_filter=WindowsStores.StoreForeverWhenAsked";

  std::mt19937 random(20240613u);
  const int trials = KillTrials();
  int settingsStored = 0;
  int rankingStored = 0;
  int restarts = 0;
  int trial = 0;
  for (; trial < trials; ++trial) {
    WriteBytes(settingsPath, SettingsFileBytes(before));
    WriteBytes(rankingPath, RankingFileBytes(before));
    fs::remove(folder / "started");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Wine now and then loses a new process before it has started (here
    // about one start in five hundred, CreateProcessW failing with
    // ERROR_INTERNAL_ERROR): nothing of the writer ran, so it is started
    // again, at most twice in a row, and the restarts are counted.
    for (int attempt = 0;; ++attempt) {
      if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                         &process)) {
        break;
      }
      const DWORD error = GetLastError();
      ASSERT_TRUE(error == ERROR_INTERNAL_ERROR && attempt < 2) << "trial " << trial << ": Windows error " << error;
      restarts += 1;
    }
    // The kill falls among the stores, not into the program's start.
    for (int wait = 0; wait < 3000 && !fs::exists(folder / "started"); ++wait) {
      if (WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0) break;
    }
    const bool started = fs::exists(folder / "started");
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 4000)(random)));
    TerminateProcess(process.hProcess, KilledStatus);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ASSERT_NE(status, StoreFailedStatus) << "trial " << trial << ": a store of the writer failed";
    ASSERT_EQ(status, KilledStatus) << "trial " << trial << ": the writer ended by itself";
    ASSERT_TRUE(started) << "the writer never got going";

    const Bytes settingsNow = ReadBytes(settingsPath);
    const Bytes rankingNow = ReadBytes(rankingPath);
    const bool settingsNew = settingsNow == settings[0] || settingsNow == settings[1];
    const bool rankingNew = rankingNow == ranking[0] || rankingNow == ranking[1];
    EXPECT_TRUE(settingsNew || settingsNow == SettingsFileBytes(before))
        << "trial " << trial << ": settings file of " << settingsNow.size() << " bytes is torn";
    EXPECT_TRUE(rankingNew || rankingNow == RankingFileBytes(before))
        << "trial " << trial << ": ranking file of " << rankingNow.size() << " bytes is torn";
    settingsStored += settingsNew ? 1 : 0;
    rankingStored += rankingNew ? 1 : 0;
    if (HasFailure()) break;
  }
  SetEnvironmentVariableW(StoreForeverVariable, nullptr);
  RecordProperty("kills", trial);
  RecordProperty("restarts", restarts);
  if (restarts > 0) std::printf("the writer was started again %d times after Wine lost its start\n", restarts);
  // After two rounds of the writer both files hold its versions, whatever
  // the moment of the kill: a store that was dropped shows here.
  EXPECT_EQ(settingsStored, trial) << "kills after which the settings held a version the writer stored";
  EXPECT_EQ(rankingStored, trial) << "kills after which the ranking held a version the writer stored";
}

// The data files in a folder with a Japanese name and a space, inside a
// scratch folder that stands for the working folder.
class WindowsPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = platform::Utf8FromPath(scratch.path()) + "\\タルヴェラ の データ";
    ASSERT_TRUE(fs::create_directory(platform::PathFromUtf8(folder)));
    SetDataFolder(folder);
  }
  // Runs however the test ended, SetUp's failure included.
  void TearDown() override { SetDataFolder(""); }
  // What is stored under `name` in the data folder.
  Bytes Stored(const std::string& name) const { return ReadBytes(platform::PathFromUtf8(folder + "\\" + name)); }

  ScratchFolder scratch;
  std::string folder;
};

// The game's file names are Japanese, and so may be the folder it is in:
// the stores, the reads and the loaders' whole-file reads all reach them.
TEST_F(WindowsPaths, JapaneseFolderAndFileNamesAreStoredAndReadBack) {
  GameState game = Tables(1);
  OpenRankFileForWriting(game);
  ASSERT_TRUE(WriteRankFile(game));
  OpenSettingsFileForWriting(game);
  ASSERT_TRUE(WriteSettingsFile(game));
  EXPECT_EQ(Stored(assets::RankingFile), RankingFileBytes(game));
  EXPECT_EQ(Stored(assets::SettingsFile), SettingsFileBytes(game));

  GameState readBack = Tables(0);
  ReadRankFile(readBack);
  ReadSettingsFile(readBack);
  EXPECT_EQ(RankingFileBytes(readBack), RankingFileBytes(game));
  EXPECT_EQ(SettingsFileBytes(readBack), SettingsFileBytes(game));

  const Bytes picture = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  WriteBytes(platform::PathFromUtf8(folder + "\\画像.png"), picture);
  EXPECT_EQ(platform::ReadFileBytes((folder + "\\画像.png").c_str()), picture);
  EXPECT_FALSE(platform::ReadFileBytes((folder + "\\ない.png").c_str()).has_value());
}

// A pipe or a device named where a file is read is refused at once: a pipe
// whose writer never writes would hold the reader for ever.
TEST(WindowsFiles, OnlyFilesOnDiskAreOpenedForReading) {
  const std::wstring name = L"\\\\.\\pipe\\talvera-test-" + std::to_wstring(GetCurrentProcessId());
  HANDLE pipe = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                                 nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  EXPECT_EQ(platform::OpenFile(platform::Utf8FromWide(name).c_str(), "rb"), nullptr);
  CloseHandle(pipe);
  EXPECT_EQ(platform::OpenFile("NUL", "rb"), nullptr);
  EXPECT_FALSE(platform::ReadFileBytes("NUL").has_value());
}

// The replays go with the data files, into a folder with a Japanese name as
// well, and never into the working folder (the window tests keep the
// window's file in such a folder too).
TEST_F(WindowsPaths, ReplaysLiveInTheDataFolder) {
  // Two games in a row take the ranking's first place: the first one's
  // replay moves down to the second place.
  GameState game = Tables(1);
  std::string texts[2];
  for (int round = 0; round < 2; ++round) {
    game.Score = game.RankTable[0].score = 5000 + round;
    game.Replay.recording = true;
    game.Replay.current.keys = {ReplayKeyChange{1, 0x1C, true}, ReplayKeyChange{7 + round, 0x1C, false}};
    ReplayProgramEnds(game);
    ASSERT_TRUE(game.Replay.finished.has_value());
    texts[round] = ReplayText(*game.Replay.finished);
    ReplayEntersRanking(game, 0);
    ReplayRankingStored(game);
  }
  const auto bytes = [](const std::string& text) { return Bytes(text.begin(), text.end()); };
  EXPECT_EQ(Stored("replays\\last.replay"), bytes(texts[1]));
  EXPECT_EQ(Stored("replays\\rank1.replay"), bytes(texts[1]));
  EXPECT_EQ(Stored("replays\\rank2.replay"), bytes(texts[0]));
  EXPECT_FALSE(fs::exists(scratch.path() / "replays"));
}

// Another program (a virus scanner, the indexer, a cloud-sync client) holds
// a file open without sharing, from a thread of its own, while the game
// stores: let go after a moment, or only once the store has given up.
class HeldFile {
 public:
  // Opens the file before it returns; `releaseAfterMs` 0 holds it until Release.
  HeldFile(const fs::path& path, int releaseAfterMs) {
    std::promise<bool> opened;
    std::future<bool> isOpen = opened.get_future();
    holder_ = std::thread([this, path, releaseAfterMs, &opened] {
      HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      opened.set_value(file != INVALID_HANDLE_VALUE);
      if (releaseAfterMs > 0) {
        Sleep(static_cast<DWORD>(releaseAfterMs));
      } else {
        WaitForSingleObject(release_, INFINITE);
      }
      CloseHandle(file);
    });
    held_ = isOpen.get();
  }
  ~HeldFile() {
    LetGo();
    CloseHandle(release_);
  }
  // Returns once the file is closed.
  void LetGo() {
    SetEvent(release_);
    if (holder_.joinable()) holder_.join();
  }
  bool held() const { return held_; }

 private:
  HANDLE release_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread holder_;
  bool held_ = false;
};

struct HeldCase {
  const char* name;
  const char* held;  // the file the other program has open
  // The game's step, in a folder holding old.replay and the ranking file.
  std::function<bool()> step;
  // Whether the folder shows the step done, or as it was before.
  std::function<bool()> done;
  std::function<bool()> untouched;
};

void PrintTo(const HeldCase& c, std::ostream* out) { *out << c.name; }

const Bytes OldRanking = {'o', 'l', 'd', 0x0D, 0x0A};
const Bytes NewRanking = {'n', 'e', 'w', 0x0D, 0x0A, '!'};
const Bytes OldReplay = {'r', 'e', 'p', 'l', 'a', 'y'};

std::vector<HeldCase> HeldCases() {
  const auto ranking = [] { return ReadBytes(assets::RankingFile); };
  return {
      {"TheFileReplaced", assets::RankingFile,
       [] { return WriteWholeFile(assets::RankingFile, NewRanking); },
       [=] { return ranking() == NewRanking; }, [=] { return ranking() == OldRanking; }},
      {"ANewFileLeftBehind", "セーブデータ.dat.new",
       [] { return WriteWholeFile(assets::RankingFile, NewRanking); },
       [=] { return ranking() == NewRanking; }, [=] { return ranking() == OldRanking; }},
      {"TheReplayMovedOver", assets::RankingFile,
       [] { return MoveFile("old.replay", assets::RankingFile); },
       [=] { return ranking() == OldReplay && !fs::exists("old.replay"); },
       [=] { return ranking() == OldRanking && ReadBytes("old.replay") == OldReplay; }},
      {"TheReplayRemoved", "old.replay",
       [] { return RemoveFile("old.replay"); },
       [] { return !fs::exists("old.replay"); }, [] { return ReadBytes("old.replay") == OldReplay; }},
  };
}

class HeldByAnotherProgram : public ::testing::TestWithParam<HeldCase> {
 protected:
  void SetUp() override {
    WriteBytes(assets::RankingFile, OldRanking);
    WriteBytes("old.replay", OldReplay);
    WriteBytes("セーブデータ.dat.new", Bytes{'s', 't', 'a', 'l', 'e'});
    platform::TakeFailedStores();
  }
  ScratchFolder folder;
};

// A moment is a fifth of the second the store waits.
TEST_P(HeldByAnotherProgram, AMomentsHoldIsWaitedOut) {
  const HeldCase& c = GetParam();
  HeldFile held(platform::PathFromUtf8(c.held), 200);
  ASSERT_TRUE(held.held());
  EXPECT_TRUE(c.step());
  EXPECT_TRUE(c.done());
  EXPECT_TRUE(platform::TakeFailedStores().empty());
}

TEST_P(HeldByAnotherProgram, AHoldPastTheWaitFailsTheStepAndKeepsTheOldFiles) {
  const HeldCase& c = GetParam();
  HeldFile held(platform::PathFromUtf8(c.held), 0);
  ASSERT_TRUE(held.held());
  EXPECT_FALSE(c.step());
  held.LetGo();
  EXPECT_TRUE(c.untouched());
  EXPECT_EQ(platform::TakeFailedStores().size(), 1u) << "the player is not told";
}

INSTANTIATE_TEST_SUITE_P(Stores, HeldByAnotherProgram, ::testing::ValuesIn(HeldCases()),
                         [](const ::testing::TestParamInfo<HeldCase>& param) { return std::string(param.param.name); });

constexpr const char* DataFiles[] = {assets::RankingFile, assets::SettingsFile};

// Where the saves go: a game folder with a Japanese name and a roaming
// profile folder of the test's own.
class WindowsSaveFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    game = platform::Utf8FromPath(scratch.path()) + "\\ゲーム";
    roaming = platform::Utf8FromPath(scratch.path()) + "\\Roaming";
    fs::create_directory(platform::PathFromUtf8(game));
    fs::create_directory(platform::PathFromUtf8(roaming));
  }
  static void Put(const std::string& folder, const char* name, const Bytes& bytes) {
    fs::create_directories(platform::PathFromUtf8(folder));
    WriteBytes(platform::PathFromUtf8(folder + "\\" + name), bytes);
  }
  std::string Profile() const { return roaming + "\\Talvera"; }
  ScratchFolder scratch;
  std::string game;
  std::string roaming;
};

TEST_F(WindowsSaveFolder, AWritableGameFolderKeepsTheSavesAndNoProbeIsLeft) {
  EXPECT_EQ(platform::ChooseSaveFolder(game, roaming, DataFiles), game);
  EXPECT_TRUE(fs::is_empty(platform::PathFromUtf8(game))) << "the write probe was left behind";
  EXPECT_FALSE(fs::exists(platform::PathFromUtf8(Profile())));
  EXPECT_EQ(platform::PathFromUtf8(platform::ProgramFolder()), fs::path(ThisProgram()).parent_path());
}

// A probe file left by a crash, by an older version of the game or by
// another copy starting at the same moment never makes the folder look
// read-only.
TEST_F(WindowsSaveFolder, OtherProbesNeverMakeTheFolderLookReadOnly) {
  const std::wstring folder = platform::WideFromUtf8(game);
  // The old fixed name, and names this very process would take next.
  std::vector<std::wstring> stale = {L"\\.talvera-write-test"};
  for (int probe = 0; probe < 32; ++probe) {
    stale.push_back(L"\\.talvera-write-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(probe));
  }
  for (const std::wstring& name : stale) {
    HANDLE file = CreateFileW((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
  }
  EXPECT_EQ(platform::ChooseSaveFolder(game, roaming, DataFiles), game);

  std::atomic<int> refused{0};
  std::vector<std::thread> copies;
  for (int copy = 0; copy < 4; ++copy) {
    copies.emplace_back([&] {
      for (int probe = 0; probe < 50; ++probe) refused += platform::FolderIsWritable(game) ? 0 : 1;
    });
  }
  for (std::thread& copy : copies) copy.join();
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(platform::PathFromUtf8(game)), fs::directory_iterator()),
            static_cast<long>(stale.size()))
      << "only the stale probes stay";
}

TEST_F(WindowsSaveFolder, SavesAreKeptWhereTheyAlreadyAre) {
  // Only in the profile (an earlier start could not write beside the game).
  Put(Profile(), assets::SettingsFile, Bytes{1});
  EXPECT_EQ(platform::ChooseSaveFolder(game, roaming, DataFiles), Profile());
  // Beside the game as well: the portable saves win.
  Put(game, assets::RankingFile, Bytes{2});
  EXPECT_EQ(platform::ChooseSaveFolder(game, roaming, DataFiles), game);
}

// A folder the game truly cannot write to. Wine, run here as root, honours
// neither the read-only attribute nor a denying ACL on a folder, nor the
// folder's Unix rights; scripts/windows_test.sh makes one it cannot write
// (an immutable folder, or a read-only mount) and names it here.
TEST_F(WindowsSaveFolder, AReadOnlyGameFolderSendsTheSavesToTheProfileOrKeepsThemWithoutOne) {
  wchar_t given[MAX_PATH];
  if (GetEnvironmentVariableW(L"TALVERA_READ_ONLY_FOLDER", given, MAX_PATH) == 0) {
    GTEST_SKIP() << "no read-only folder given (TALVERA_READ_ONLY_FOLDER)";
  }
  // "empty" holds nothing, "saves" the two data files.
  const std::string readOnly = platform::Utf8FromWide(given);
  const std::string empty = readOnly + "\\empty";
  const std::string saves = readOnly + "\\saves";
  ASSERT_FALSE(platform::FolderIsWritable(empty)) << empty << " can be written to";
  ASSERT_FALSE(platform::FolderIsWritable(saves)) << saves << " can be written to";

  EXPECT_EQ(platform::ChooseSaveFolder(empty, roaming, DataFiles), Profile());
  EXPECT_TRUE(fs::is_directory(platform::PathFromUtf8(Profile())));
  EXPECT_TRUE(fs::is_empty(platform::PathFromUtf8(Profile())));

  // The saves beside a game that can no longer write there go on in the profile.
  const std::string other = platform::Utf8FromPath(scratch.path()) + "\\Other";
  fs::create_directory(platform::PathFromUtf8(other));
  EXPECT_EQ(platform::ChooseSaveFolder(saves, other, DataFiles), other + "\\Talvera");
  for (const char* name : DataFiles) {
    const Bytes kept = ReadBytes(platform::PathFromUtf8(saves + "\\" + name));
    EXPECT_FALSE(kept.empty()) << name;
    EXPECT_EQ(ReadBytes(platform::PathFromUtf8(other + "\\Talvera\\" + name)), kept) << name;
  }

  // No roaming folder at all: the game's own folder, read-only or not.
  wchar_t appData[MAX_PATH];
  const DWORD had = GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH);
  SetEnvironmentVariableW(L"APPDATA", nullptr);
  const std::string unset = platform::RoamingFolder();
  const std::string chosen = platform::ChooseSaveFolder(empty, unset, DataFiles);
  SetEnvironmentVariableW(L"APPDATA", had > 0 ? appData : nullptr);
  EXPECT_EQ(unset, "");
  EXPECT_EQ(chosen, empty);
}

}  // namespace
