// The settings file: the text-mode codec, reading, writing and volumes.
// (That a write killed at any moment never loses the stored settings is
// tested where processes can be killed: posix/test_save_crash.cpp and
// windows/test_windows_files.cpp.)
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/inspect.h"
#include "platform/utf8_files.h"
#include "records/data_file.h"
#include "records/settings_file.h"
#include "state/assets.h"
#include "tests/test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Encoding turns each LF into CR LF and leaves every other byte alone, so a CR already in the
// records is encoded as CR CR LF. Decoding reads that back as a lone CR followed by an LF. Each
// case is checked in both directions.
TEST(TextModeCodec, TranslatesLineFeedsOnlyAndKeepsEverythingElse) {
  struct Case {
    Bytes records;
    Bytes file;
  };
  const Case cases[] = {
      {{0x0A}, {0x0D, 0x0A}},
      {{0x0D, 0x0A}, {0x0D, 0x0D, 0x0A}},
      {{0x0D}, {0x0D}},
      {{0x1A, 0x00, 0x41}, {0x1A, 0x00, 0x41}},
      {{0x0A, 0x0A, 0x0D}, {0x0D, 0x0A, 0x0D, 0x0A, 0x0D}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeTextMode(c.records), c.file);
    EXPECT_EQ(DecodeTextMode(c.file, 1000), c.records);
  }
  // A lone CR stays, also at the very end, and 0x1A does not end the data.
  EXPECT_EQ(DecodeTextMode(Bytes{0x41, 0x0D, 0x42, 0x1A, 0x43, 0x0D}, 100),
            (Bytes{0x41, 0x0D, 0x42, 0x1A, 0x43, 0x0D}));
  // The second argument caps the decoded length: two CR LF pairs decode to two LFs, the cap of 2
  // is then reached, and the trailing 0x01 is dropped.
  EXPECT_EQ(DecodeTextMode(Bytes{0x0D, 0x0A, 0x0D, 0x0A, 0x01}, 2), (Bytes{0x0A, 0x0A}));
}

// The data files and the window's file are named inside the save folder the
// same way, whichever slash the folder was given with.
TEST(SaveFolder, FileNamesGoInsideItWithOneSlash) {
  struct Case {
    const char* folder;
    const char* path;
  };
  // An empty folder gives the bare name. A folder that already ends in a slash or backslash gets
  // no second separator, and the root "/" gives "/window.dat".
  const Case cases[] = {
      {"", "window.dat"},
      {"saves", "saves/window.dat"},
      {"saves/", "saves/window.dat"},
      {"C:\\Talvera\\", "C:\\Talvera\\window.dat"},
      {"/", "/window.dat"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::PathInFolder(c.folder, "window.dat"), c.path) << c.folder;
}

// Each test runs in a fresh scratch folder with headless media, starting from the default config
// table and volume tables.
class SettingsFile : public ::testing::Test {
 protected:
  ScratchFolder folder;
  HeadlessMedia media;
  GameState game;
  void SetUp() override {
    SetConfigDefaults(game);
    SetVolumeTables(game);
  }
  // Packs the default table into exactly ConfigTableBytes bytes, the layout the settings file
  // holds before text-mode encoding.
  Bytes DefaultBytes() {
    Bytes bytes(ConfigTableBytes);
    PackConfigTable(game.ConfigTable, bytes.data());
    return bytes;
  }
};

TEST_F(SettingsFile, RecordsAreStoredFieldByFieldLittleEndian) {
  const Bytes bytes = DefaultBytes();
  // 220 bytes are five records of 44: x and y as 4-byte little-endian ints, a 32-byte label, then
  // the level at offset 40.
  ASSERT_EQ(bytes.size(), 220u);
  // Item 1: x 54, y 210, "se", level 8.
  const std::uint8_t* item = bytes.data() + 44;
  EXPECT_EQ(Bytes(item, item + 12), (Bytes{54, 0, 0, 0, 210, 0, 0, 0, 's', 'e', 0, 0}));
  EXPECT_EQ(Bytes(item + 40, item + 44), (Bytes{8, 0, 0, 0}));
}

TEST_F(SettingsFile, MissingFileKeepsTheStartValues) {
  ReadSettingsFile(game);
  EXPECT_EQ(game.ConfigTable[ConfigBgm].level, 7);
  EXPECT_EQ(game.ConfigTable[ConfigInertia].level, 8);
}

// Level 10 is byte 0x0A, so text-mode encoding turns it into CR LF. That adds one byte to the file
// (221) and starts the se level at 44 + 40 = 84.
TEST_F(SettingsFile, LevelTenIsStoredAsCarriageReturnLineFeedAndReadBack) {
  game.ConfigTable[ConfigSe].level = 10;
  OpenSettingsFileForWriting(game);
  ASSERT_TRUE(WriteSettingsFile(game));
  EXPECT_EQ(game.DataStream, NoPendingWrite);
  const Bytes file = ReadBytes(assets::SettingsFile);
  ASSERT_EQ(file.size(), 221u);
  EXPECT_EQ(Bytes(file.begin() + 84, file.begin() + 89), (Bytes{0x0D, 0x0A, 0x00, 0x00, 0x00}));
  // No ".new" file may be left behind once the write has finished.
  EXPECT_FALSE(std::filesystem::exists(Utf8Path(std::string(assets::SettingsFile) + ".new")));

  GameState fresh;
  SetConfigDefaults(fresh);
  ReadSettingsFile(fresh);
  EXPECT_EQ(fresh.ConfigTable[ConfigSe].level, 10);
  // The whole table, read back into a fresh state, matches byte for byte.
  EXPECT_EQ(std::memcmp(&fresh.ConfigTable, &game.ConfigTable, sizeof game.ConfigTable), 0);
}

// Without OpenSettingsFileForWriting first, the write reports false and creates no file.
TEST_F(SettingsFile, NothingIsWrittenUnlessTheSettingsScreenWasEntered) {
  EXPECT_FALSE(WriteSettingsFile(game));
  EXPECT_FALSE(std::filesystem::exists(Utf8Path(assets::SettingsFile)));
}

// The 60 bytes hold all of record 0 and only x, y and 8 label bytes of record 1. So the bgm level
// is read as 3, while the se level keeps its default of 8 and its label stays "se".
TEST_F(SettingsFile, AShortFileFillsTheTableFromItsStart) {
  Bytes bytes = DefaultBytes();
  bytes[40] = 3;       // bgm level
  bytes[44 + 40] = 2;  // se level, beyond the end of the short file
  bytes.resize(60);
  WriteBytes(assets::SettingsFile, bytes);
  ReadSettingsFile(game);
  EXPECT_EQ(game.ConfigTable[ConfigBgm].level, 3);
  EXPECT_EQ(game.ConfigTable[ConfigSe].level, 8);
  EXPECT_STREQ(game.ConfigTable[ConfigSe].label, "se");
}

TEST_F(SettingsFile, OtherRowsAndLabelsFromTheFileAreKept) {
  Bytes bytes = DefaultBytes();
  bytes[0] = 70;                               // x of "bgm"
  std::memcpy(bytes.data() + 8, "music", 6);  // its label
  // All 32 label bytes are 'z', with no terminating zero inside the field.
  std::memset(bytes.data() + 44 + 8, 'z', 32);  // "se" label with no zero byte inside its field
  WriteBytes(assets::SettingsFile, EncodeTextMode(bytes));
  ReadSettingsFile(game);
  EXPECT_EQ(game.ConfigTable[ConfigBgm].x, 70);
  EXPECT_STREQ(game.ConfigTable[ConfigBgm].label, "music");
  EXPECT_EQ(game.ConfigTable[ConfigSe].label[31], 'z');
  EXPECT_EQ(game.ConfigTable[ConfigSe].level, 8);  // the next field is untouched by the long label
}

TEST_F(SettingsFile, LevelsOutsideTheirRangesAreBroughtIntoThem) {
  Bytes bytes = DefaultBytes();
  // Stored and expected levels pair up by row index. INT_MIN is spelled -2147483647 - 1 because
  // 2147483648 does not fit in an int.
  const std::int32_t stored[5] = {99, -4, 0, 1000, -2147483647 - 1};
  const std::int32_t expected[5] = {7, 0, 1, 8, 8};
  for (int i = 0; i < 5; ++i) {
    const auto bits = static_cast<std::uint32_t>(stored[i]);
    // Writes each level little-endian at offset i * 44 + 40.
    for (int b = 0; b < 4; ++b) bytes[static_cast<size_t>(i * 44 + 40 + b)] = static_cast<std::uint8_t>(bits >> (8 * b));
  }
  WriteBytes(assets::SettingsFile, EncodeTextMode(bytes));
  ReadSettingsFile(game);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(game.ConfigTable[static_cast<size_t>(i)].level, expected[i]) << i;
}

TEST_F(SettingsFile, VolumesFollowTheLevelTables) {
  const int bgm[8] = {0, 2, 15, 45, 91, 137, 209, 255};
  const int se[11] = {0, 2, 10, 25, 48, 79, 117, 163, 216, 234, 255};
  WriteConstantWave("x.wav", 10, 0);
  game.StageMusic.fill(LoadSoundFile("x.wav", 3, -1));
  game.BounceSound = LoadSoundFile("x.wav", 3, -1);
  // TakeSoundCalls hands back only the calls made since it was last called, so each level's count
  // starts from zero; the first of them sets the volume.
  for (int level = 0; level <= 7; ++level) {
    game.ConfigTable[ConfigBgm].level = level;
    ApplyBgmVolume(game);
    const auto calls = TakeSoundCalls();
    ASSERT_EQ(calls.size(), 14u);
    EXPECT_EQ(calls[0].operation, "volume");
    EXPECT_EQ(calls[0].argument, bgm[level]) << level;
  }
  for (int level = 0; level <= 10; ++level) {
    game.ConfigTable[ConfigSe].level = level;
    ApplySeVolume(game);
    const auto calls = TakeSoundCalls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].argument, se[level]) << level;
  }
}

}  // namespace
