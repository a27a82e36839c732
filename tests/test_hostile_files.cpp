// Whatever lies in the run folder, the game starts, goes through every scene
// and ends normally: missing, random, truncated, empty and wrongly sized
// pictures and sounds, and damaged data files. Under the sanitizers the same
// tour also proves that no buffer is read or written out of bounds.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/internal/picture_guard.h"
#include "records/data_file.h"
#include "records/rank_file.h"
#include "records/settings_file.h"
#include "shell/frame_loop.h"
#include "shell/replay.h"
#include "shell/startup.h"
#include "state/assets.h"
#include "state/keys.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::CheckPictureBytes;
using platform::PictureVerdict;

std::uint32_t Crc32(const std::uint8_t* data, size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Appends the value most significant byte first, the order PNG uses for lengths and CRCs. For
// example, 13 becomes 00 00 00 0D.
void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Writes one chunk as length, type, data and CRC. statedLength is written as given rather than
// taken from data.size(), so a caller can build a chunk whose length disagrees with the bytes that
// follow it.
void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data,
              std::uint32_t statedLength) {
  PutBig32(out, statedLength);
  // Remembers where the type starts, so the CRC covers the type and data but not the length field
  // before them.
  const size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBig32(out, Crc32(out.data() + typeAt, out.size() - typeAt));
}

// Returns the 8-byte signature followed by an IHDR chunk with a correct CRC, 33 bytes in all. No
// image data or IEND follows, so callers append whatever chunks the case needs.
std::vector<std::uint8_t> PngHeader(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<std::uint8_t> header;
  PutBig32(header, width);
  PutBig32(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
  PutChunk(png, "IHDR", header, 13);
  return png;
}

// A header with a correct CRC, then a text chunk that claims nearly 2 GB
// where 326 bytes follow: 367 bytes in all. The PNG decoder we link trusts
// the length and spins for minutes skipping data that is not there.
std::vector<std::uint8_t> RunawayChunkPng() {
  std::vector<std::uint8_t> png = PngHeader(8, 8);
  // The 33 header bytes plus these 4 length bytes and the 4 type bytes come to 41. The resize
  // below therefore pads with 326 filler bytes and writes no CRC or IEND.
  PutBig32(png, 0x7FFFFF00u);
  png.insert(png.end(), {'t', 'E', 'X', 't'});
  png.resize(367, 0x55);
  return png;
}

std::vector<std::uint8_t> FileOf(const fs::path& path) { return ReadBytes(path); }

// Writes a 6 x 4 solid PNG into a scratch folder and returns its bytes, so each test starts from a
// file the game itself can produce.
std::vector<std::uint8_t> GoodPng() {
  ScratchFolder folder;
  WriteSolidPng("good.png", 6, 4, 0xFF336699u, true);
  return ReadBytes("good.png");
}

TEST(PictureGuard, ChecksTheStructureBeforeAnyDecoder) {
  const std::vector<std::uint8_t> good = GoodPng();
  std::vector<std::uint8_t> cut = good;
  // The last 12 bytes of the file are the IEND chunk. Removing 6 drops its CRC and half its type.
  cut.resize(cut.size() - 6);  // IEND no longer complete
  std::vector<std::uint8_t> huge = PngHeader(100000, 100000);
  // A zero-length IEND with its CRC, so the only fault in this picture is its size.
  PutChunk(huge, "IEND", {}, 0);
  std::vector<std::uint8_t> zeroWide = PngHeader(0, 5);
  PutChunk(zeroWide, "IEND", {}, 0);
  std::vector<std::uint8_t> lyingLength = good;
  // The chunk after IHDR starts at byte 33 (8 signature bytes plus 25 of IHDR). Byte 36 is the low
  // byte of its big-endian length.
  lyingLength[33 + 3] += 1;  // the chunk after IHDR claims one byte more than it has
  const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xC0, 0x00, 0x0B,
                                          0x08, 0x00, 0x10, 0x00, 0x20, 0x01, 0x01, 0x11, 0x00};
  std::vector<std::uint8_t> hugeJpeg = jpeg;
  hugeJpeg[13] = 0xFF;  // 65296 rows
  std::vector<std::uint8_t> noFrameJpeg = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02};
  std::vector<std::uint8_t> runawayJpeg = {0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xF0, 0x00};

  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    PictureVerdict expected;
  };
  const Case cases[] = {
      {"a PNG the game writes", good, PictureVerdict::Png},
      {"a PNG cut short", cut, PictureVerdict::Refused},
      {"a chunk length past the end", RunawayChunkPng(), PictureVerdict::Refused},
      {"a chunk one byte too long", lyingLength, PictureVerdict::Refused},
      {"a PNG of 100000 x 100000", huge, PictureVerdict::Refused},
      {"a PNG of no width", zeroWide, PictureVerdict::Refused},
      {"only the PNG signature", std::vector<std::uint8_t>(good.begin(), good.begin() + 8), PictureVerdict::Refused},
      {"a JPEG frame header of 32 x 16", jpeg, PictureVerdict::Jpeg},
      {"a JPEG frame header too tall", hugeJpeg, PictureVerdict::Refused},
      {"a JPEG scan before any frame", noFrameJpeg, PictureVerdict::Refused},
      {"a JPEG segment past the end", runawayJpeg, PictureVerdict::Refused},
      {"no bytes", {}, PictureVerdict::Refused},
      {"a bitmap", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, PictureVerdict::Refused},
  };
  // Streaming the name labels each failure with its case.
  for (const Case& c : cases) EXPECT_EQ(CheckPictureBytes(c.bytes), c.expected) << c.name;
}

// Loads the runaway PNG both whole and as a two-frame strip, then draws all three handles. The
// test passes if the draws return and the screen stays black at the spots they target.
TEST(PictureGuard, TheRunawayChunkDrawsNothingAndHoldsNothingUp) {
  ScratchFolder folder;
  HeadlessMedia media;
  const std::vector<std::uint8_t> png = RunawayChunkPng();
  ASSERT_EQ(png.size(), 367u);
  WriteBytes("runaway.png", png);
  ImageHandle strip[2] = {};
  const ImageHandle whole = LoadImageFile("runaway.png", 0);
  LoadImageStrip("runaway.png", 2, 2, 1, 4, 4, strip, 0);
  // Drawing needs the pixels: without the guard the decoder never came back
  // from skipping the chunk, and the draw waited with it.
  ClearBackBuffer(nullptr);
  for (ImageHandle handle : {whole, strip[0], strip[1]}) {
    DrawImage(0, 0, handle, 0);
    DrawImageRotoZoom(20, 20, 4, 4, 2.0, 0.5, handle, 1, 0);
  }
  // The pixels under both draw positions are still 0, so none of the refused picture reached the
  // screen.
  EXPECT_EQ(ScreenPixel(1, 1), 0u);
  EXPECT_EQ(ScreenPixel(20, 20), 0u);
}

// These are declared here so the tests above can use helpers that are defined further down.
std::vector<std::uint8_t> RunawayWave(const std::vector<std::uint8_t>&, std::mt19937&);
std::vector<std::uint8_t> RankingOf(const std::function<void(RankEntry&, size_t)>& change);
std::vector<std::uint8_t> SettingsOf(const std::function<void(ConfigItem&, size_t)>& change);

TEST(SoundGuard, AChunkLongerThanTheFileIsRefused) {
  ScratchFolder folder;
  HeadlessMedia media;
  // RunawayWave ignores its generator, so an unseeded one only fills the parameter.
  std::mt19937 unused;
  WriteBytes("runaway.wav", RunawayWave({}, unused));
  WriteConstantWave("good.wav", 300, 1000);
  std::vector<std::uint8_t> oddChunk = ReadBytes("good.wav");
  // In the 44-byte header WriteConstantWave is taken to write, the RIFF header (12 bytes) and the
  // fmt chunk (24 bytes) end at 36. After the 4-byte "data" id, byte 40 is the low byte of the
  // data length.
  oddChunk[40] += 1;  // the data chunk claims one byte more than the file holds
  WriteBytes("odd.wav", oddChunk);
  // A refused file must come back as -1, and a good one as a positive handle.
  EXPECT_EQ(LoadSoundFile("runaway.wav", 3, -1), -1);
  EXPECT_EQ(LoadSoundFile("odd.wav", 3, -1), -1);
  EXPECT_GT(LoadSoundFile("good.wav", 3, -1), 0);
}

TEST(StoredPositions, FarPositionsAreBroughtNearEnoughToDrawWithoutOverflow) {
  ScratchFolder folder;
  struct Case {
    std::int32_t stored;
    std::int32_t read;
  };
  // Positions beyond the limit are clamped to plus or minus FarthestStoredPosition; values inside
  // it, including the limit itself, read back unchanged.
  const Case cases[] = {{INT_MAX, FarthestStoredPosition}, {INT_MIN, -FarthestStoredPosition},
                        {54, 54},           {-100, -100},
                        {FarthestStoredPosition, FarthestStoredPosition}};
  for (const Case& c : cases) {
    // Every changed settings item and every rank entry gets the same x and y. Checking items 2 and
    // 4 and entries 0 and 5 therefore samples the whole file.
    WriteBytes(assets::SettingsFile, SettingsOf([&c](ConfigItem& item, size_t) { item.x = item.y = c.stored; }));
    WriteBytes(assets::RankingFile, RankingOf([&c](RankEntry& entry, size_t) { entry.x = entry.y = c.stored; }));
    // A fresh state for each case, so no value read in an earlier case carries over.
    GameState game;
    SetConfigDefaults(game);
    ReadSettingsFile(game);
    ReadRankFile(game);
    EXPECT_EQ(game.ConfigTable[2].x, c.read) << c.stored;
    EXPECT_EQ(game.ConfigTable[4].y, c.read) << c.stored;
    EXPECT_EQ(game.RankTable[0].x, c.read) << c.stored;
    EXPECT_EQ(game.RankTable[5].y, c.read) << c.stored;
  }
}

// ---------------------------------------------------------------------------
// Hostile run folders.

enum class AssetClass { Picture, Effect, Music };

// Any extension other than .wav and .ogg, including none, counts as a picture. Such a file is
// therefore damaged in the picture cases.
AssetClass ClassOf(const fs::path& path) {
  const std::string extension = path.extension().string();
  if (extension == ".wav") return AssetClass::Effect;
  if (extension == ".ogg") return AssetClass::Music;
  return AssetClass::Picture;
}

using Damage = std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>& good, std::mt19937& random)>;

std::vector<std::uint8_t> RandomBytes(const std::vector<std::uint8_t>& good, std::mt19937& random) {
  // The result is a quarter of the good file's size, but at least 64 bytes. For example, 1000
  // bytes gives 250 random bytes and 100 bytes gives 64.
  std::vector<std::uint8_t> bytes(std::max<size_t>(good.size() / 4, 64));
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

std::vector<std::uint8_t> Truncated(const std::vector<std::uint8_t>& good, std::mt19937& random) {
  // Keeps a random prefix of 0 to size - 1 bytes, so the result is always shorter than the
  // original. An empty file stays empty, which avoids a modulo by zero.
  const size_t keep = good.empty() ? 0 : random() % good.size();
  return std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(keep));
}

std::vector<std::uint8_t> Empty(const std::vector<std::uint8_t>&, std::mt19937&) { return {}; }

// The same header with every byte after it scrambled: decoders get past the
// start and meet garbage inside the data.
std::vector<std::uint8_t> BodyScrambled(const std::vector<std::uint8_t>& good, std::mt19937& random) {
  std::vector<std::uint8_t> bytes = good;
  // The first 64 bytes (or the whole file, if it is shorter) are kept. After them, about one byte
  // in eight is replaced.
  for (size_t i = std::min<size_t>(64, bytes.size()); i < bytes.size(); ++i) {
    if (random() % 8 == 0) bytes[i] = static_cast<std::uint8_t>(random());
  }
  return bytes;
}

std::vector<std::uint8_t> WrongSizePicture(const std::vector<std::uint8_t>&, std::mt19937&) {
  // Built once, on the first call, inside its own scratch folder. Every later call returns the
  // same 3 x 2 picture whatever the original was.
  static const std::vector<std::uint8_t> tiny = [] {
    ScratchFolder folder;
    WriteSolidPng("tiny.png", 3, 2, 0x80FF00FFu, true);
    return ReadBytes("tiny.png");
  }();
  return tiny;
}

std::vector<std::uint8_t> Runaway(const std::vector<std::uint8_t>&, std::mt19937&) { return RunawayChunkPng(); }

// A sound whose data chunk claims nearly 4 GB: the loader used to allocate
// all of it for a file of a few hundred bytes.
std::vector<std::uint8_t> RunawayWave(const std::vector<std::uint8_t>&, std::mt19937&) {
  std::vector<std::uint8_t> wave = {'R', 'I', 'F', 'F', 0x26, 0x01, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                    16, 0, 0, 0, 1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0,
                                    'd', 'a', 't', 'a', 0x02, 0x1F, 0x00, 0xEE};
  // Pads the file to 300 bytes in all, far fewer than its data chunk claims.
  wave.resize(300, 0x11);
  return wave;
}

// Data files, written over the ones the tour starts from.
std::vector<std::uint8_t> Filled(size_t size, std::uint8_t byte) { return std::vector<std::uint8_t>(size, byte); }

std::vector<std::uint8_t> RankingOf(const std::function<void(RankEntry&, size_t)>& change) {
  // Every entry gets a low negative score and stage 1 before change runs. The callback can
  // therefore override both, as LevelsFarOutOfRange does.
  const auto table = RankTableOf("low", [&change](RankEntry& entry, size_t i) {
    // Entry 0 scores -10, entry 1 scores -11, and so on down the table.
    entry.score = -10 - static_cast<std::int32_t>(i);  // any score enters the table
    entry.stage = 1;
    change(entry, i);
  });
  std::uint8_t bytes[RankTableBytes];
  PackRankTable(table, bytes);
  return EncodeTextMode(bytes);
}

std::vector<std::uint8_t> SettingsOf(const std::function<void(ConfigItem&, size_t)>& change) {
  GameState game;
  SetConfigDefaults(game);
  // Starts from the defaults and hands only items 0 to 4 to change. Any later items keep their
  // default values.
  for (size_t i = 0; i < 5; ++i) change(game.ConfigTable[i], i);
  std::uint8_t bytes[ConfigTableBytes];
  PackConfigTable(game.ConfigTable, bytes);
  return EncodeTextMode(bytes);
}

struct HostileCase {
  const char* name;
  bool withAssets;                   // the generated assets, before any damage
  std::set<AssetClass> damaged;      // classes of asset replaced by `damage`
  Damage damage;
  std::vector<std::uint8_t> ranking;  // the stored ranking ("" for none)
  // Follows the same rule as ranking: when it is empty, Build writes no settings file.
  std::vector<std::uint8_t> settings;
  // Whether the tour must pass through NameInput. It is false where the ranking is cut short or
  // filled with garbage.
  bool nameEntryReachable;
};

// Google Test prints a parameter through this function. Printing only the name keeps the raw bytes
// out of failure messages.
void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

std::vector<HostileCase> HostileCases() {
  const auto lowRanking = RankingOf([](RankEntry&, size_t) {});
  const auto goodSettings = SettingsOf([](ConfigItem&, size_t) {});
  const std::set<AssetClass> all = {AssetClass::Picture, AssetClass::Effect, AssetClass::Music};
  // The parameter list is HostileCases. A nullptr damage goes with an empty damaged set, so Build
  // never calls it.
  std::vector<HostileCase> cases = {
      {"NoAssetsAtAll", false, {}, nullptr, lowRanking, goodSettings, true},
      {"NothingAtAll", false, {}, nullptr, {}, {}, false},
      {"PicturesRandom", true, {AssetClass::Picture}, RandomBytes, lowRanking, goodSettings, true},
      {"PicturesTruncated", true, {AssetClass::Picture}, Truncated, lowRanking, goodSettings, true},
      {"PicturesEmpty", true, {AssetClass::Picture}, Empty, lowRanking, goodSettings, true},
      {"PicturesScrambled", true, {AssetClass::Picture}, BodyScrambled, lowRanking, goodSettings, true},
      {"PicturesOfTheWrongSize", true, {AssetClass::Picture}, WrongSizePicture, lowRanking, goodSettings, true},
      {"PicturesWithARunawayChunk", true, {AssetClass::Picture}, Runaway, lowRanking, goodSettings, true},
      {"EffectsRandom", true, {AssetClass::Effect}, RandomBytes, lowRanking, goodSettings, true},
      {"EffectsTruncated", true, {AssetClass::Effect}, Truncated, lowRanking, goodSettings, true},
      {"EffectsEmpty", true, {AssetClass::Effect}, Empty, lowRanking, goodSettings, true},
      {"EffectsScrambled", true, {AssetClass::Effect}, BodyScrambled, lowRanking, goodSettings, true},
      {"EffectsWithARunawayChunk", true, {AssetClass::Effect}, RunawayWave, lowRanking, goodSettings, true},
      {"MusicRandom", true, {AssetClass::Music}, RandomBytes, lowRanking, goodSettings, true},
      {"MusicTruncated", true, {AssetClass::Music}, Truncated, lowRanking, goodSettings, true},
      {"MusicEmpty", true, {AssetClass::Music}, Empty, lowRanking, goodSettings, true},
      {"MusicScrambled", true, {AssetClass::Music}, BodyScrambled, lowRanking, goodSettings, true},
      {"EverythingRandom", true, all, RandomBytes, lowRanking, goodSettings, true},
      {"DataTruncated", true, {}, nullptr, std::vector<std::uint8_t>(lowRanking.begin(), lowRanking.begin() + 100),
       std::vector<std::uint8_t>(goodSettings.begin(), goodSettings.begin() + 50), false},
      {"DataOversized", true, {}, nullptr, [&] {
         auto bytes = lowRanking;
         // Pads the good ranking with line feeds to 1 << 20 bytes (1048576). The settings file in
         // this case is a mebibyte of carriage returns.
         bytes.resize(1 << 20, 0x0A);
         return bytes;
       }(),
       Filled(1 << 20, 0x0D), true},
      {"DataFullOf1A", true, {}, nullptr, Filled(RankTableBytes, 0x1A), Filled(ConfigTableBytes, 0x1A), false},
      {"DataFullOf0D", true, {}, nullptr, Filled(2 * RankTableBytes, 0x0D), Filled(2 * ConfigTableBytes, 0x0D),
       false},
      {"DataFullOfCrLf", true, {}, nullptr, [] {
         std::vector<std::uint8_t> bytes;
         // Writes RankTableBytes CR LF pairs, twice the table's size.
         for (size_t i = 0; i < RankTableBytes; ++i) bytes.insert(bytes.end(), {0x0D, 0x0A});
         return bytes;
       }(),
       Filled(ConfigTableBytes, 0x0A), false},
      {"TextsWithoutZeroBytes", true, {}, nullptr,
       RankingOf([](RankEntry& entry, size_t) { std::memset(entry.name, 'z', sizeof entry.name); }),
       SettingsOf([](ConfigItem& item, size_t) { std::memset(item.label, 0xFF, sizeof item.label); }), true},
      {"LevelsFarOutOfRange", true, {}, nullptr,
       RankingOf([](RankEntry& entry, size_t i) {
         entry.stage = i % 2 == 0 ? INT_MIN : INT_MAX;
         entry.score = i < 5 ? INT_MIN + static_cast<std::int32_t>(i) : INT_MAX;
       }),
       SettingsOf([](ConfigItem& item, size_t i) { item.level = i % 2 == 0 ? INT_MAX : INT_MIN; }), true},
      {"PositionsFarOffTheScreen", true, {}, nullptr,
       RankingOf([](RankEntry& entry, size_t i) {
         entry.x = i % 2 == 0 ? INT_MAX : INT_MIN;
         entry.y = i % 2 == 0 ? INT_MIN : INT_MAX;
       }),
       SettingsOf([](ConfigItem& item, size_t i) {
         item.x = i % 2 == 0 ? INT_MAX : INT_MIN;
         item.y = i % 2 == 0 ? INT_MIN : INT_MAX;
       }),
       true},
  };
  return cases;
}

// Presses keys by what the game shows, for a fixed tour: the settings
// screen, the ranking, a game started, its story skipped, its ball lost and
// the game quit, a name entered when the table takes one, and at last the
// menu's "quit".
class Tour {
 public:
  // Every call first releases all eight keys. Only odd turns press anything, so the game sees each
  // press as a separate key-down.
  void Keys(const GameState& game, long turn) {
    for (int key : {KeyUp, KeyDown, KeyLeft, KeyRight, KeyEnter, KeySpace, KeyQ, KeyR}) HeadlessSetKey(key, false);
    if (turn % 2 == 0) return;  // every press is followed by a release
    switch (game.Scene) {
      case TitleMenu:
        // At the title menu the tour presses Down until the cursor reaches Goal(). It then presses
        // Enter on turns 1, 7, 13, and so on, and moves step_ on to the next goal.
        if (game.MenuCursor != Goal()) {
          HeadlessSetKey(KeyDown, true);
        } else if (turn % 6 == 1) {
          HeadlessSetKey(KeyEnter, true);
          ++step_;
        }
        break;
      case Config:
        // Three rounds of Right, Down, Left, Right, then Enter on every odd turn. configPresses_
        // is never reset, so a second visit to Config presses Enter at once.
        if (configPresses_ < 12) {
          constexpr int Keys[4] = {KeyRight, KeyDown, KeyLeft, KeyRight};
          HeadlessSetKey(Keys[configPresses_++ % 4], true);
        } else {
          HeadlessSetKey(KeyEnter, true);
        }
        break;
      case Story:
      case Ranking:
        // Enter on turns 1, 9, 17, and so on, which is every fourth odd turn.
        if (turn % 8 == 1) HeadlessSetKey(KeyEnter, true);
        break;
      case NameInput:
        // Two rounds of Up, Right, Down change the name, then Enter on every fourth odd turn.
        // namePresses_ is also never reset.
        if (namePresses_ < 6) {
          constexpr int Keys[3] = {KeyUp, KeyRight, KeyDown};
          HeadlessSetKey(Keys[namePresses_++ % 3], true);
        } else if (turn % 8 == 1) {
          HeadlessSetKey(KeyEnter, true);
        }
        break;
      case Play:
        // Keep the paddle at the left wall and the ball flying until it is lost.
        HeadlessSetKey(KeyLeft, true);
        // Space is pressed only while BallState is 0.
        if (game.BallState == 0) HeadlessSetKey(KeySpace, true);
        // Once EndCounter reaches 1, Q is held with the other keys.
        if (game.EndCounter >= 1) HeadlessSetKey(KeyQ, true);
        break;
      default:
        break;
    }
  }
  // Settings, ranking, start, then quit.
  int Goal() const {
    constexpr int Goals[4] = {2, 1, 0, 3};
    return Goals[std::min(step_, 3)];
  }

 private:
  // Counts the Enters pressed at the title menu.
  int step_ = 0;
  int configPresses_ = 0;
  int namePresses_ = 0;
};

class HostileFolder : public ::testing::TestWithParam<HostileCase> {
 protected:
  // Each test gets its own scratch folder, into which Build writes the run folder through relative
  // paths.
  ScratchFolder folder;
  void Build(const HostileCase& c) {
    const fs::path source = Utf8Path(TALVERA_GAME_DIR);
    for (const char* assetFolder : assets::Folders) {
      // GTEST_SKIP only returns from Build, so the test body checks IsSkipped() itself.
      if (c.withAssets && !fs::exists(source / Utf8Path(assetFolder))) GTEST_SKIP() << "run folder not generated";
    }
    // A fixed seed gives each case the same damage on every run. The one generator is drawn on
    // file by file, in iteration order.
    std::mt19937 random(7);
    if (c.withAssets) {
      for (const auto& entry : fs::recursive_directory_iterator(source)) {
        const fs::path relative = fs::relative(entry.path(), source);
        // Skips any path whose first component starts with a dot, and every .dat file. The data
        // files come from the case instead.
        if (relative.native().front() == '.' || relative.extension() == ".dat") continue;
        // A recursive directory iterator yields a folder before its contents, so the folder exists
        // before its files are written.
        if (entry.is_directory()) {
          fs::create_directories(relative);
        } else if (c.damaged.count(ClassOf(relative)) != 0) {
          // Files in a damaged class are rewritten from their original bytes; all other files are
          // linked unchanged.
          WriteBytes(relative, c.damage(FileOf(entry.path()), random));
        } else {
          LinkGameFile(entry.path(), relative);
        }
      }
    }
    // Written after the tree, so these files replace any that were skipped above.
    if (!c.ranking.empty()) WriteBytes(assets::RankingFile, c.ranking);
    if (!c.settings.empty()) WriteBytes(assets::SettingsFile, c.settings);
  }
};

TEST_P(HostileFolder, TheGameVisitsEverySceneAndEndsNormally) {
  const HostileCase& c = GetParam();
  Build(c);
  if (IsSkipped()) return;
  SetMediaOptions(MediaOptions{MediaBackend::Headless, false, 3});
  GameState game;
  StartUp(game);
  std::set<std::int32_t> visited;
  Tour tour;
  // The upper bound on turns keeps a tour that gets stuck from running forever. Hitting it fails
  // the quit expectation.
  constexpr long MostTurns = 20000;
  long turn = 1;
  bool ended = false;
  for (; turn <= MostTurns; ++turn) {
    // Keys are set before the scene is checked and the turn runs, so each turn reacts to the state
    // the previous turn left.
    tour.Keys(game, turn);
    ASSERT_GE(game.Scene, 0);
    ASSERT_LT(game.Scene, SceneCount);
    visited.insert(game.Scene);
    // RunTurn returning false is the only way the loop ends early.
    if (!RunTurn(game)) {
      ended = true;
      break;
    }
    // Drains the sound calls gathered during each turn.
    TakeSoundCalls();
  }
  // When the game did not quit by itself, for example after running out of turns, the media is
  // shut down here.
  if (!game.Quit) EndMedia();
  TakeSoundCalls();
  EXPECT_TRUE(ended && game.Quit) << "the tour did not reach the menu's quit in " << MostTurns << " turns";
  for (int scene = 0; scene < SceneCount; ++scene) {
    // NameInput is exempt only in cases that mark it unreachable. Every other scene must appear
    // exactly once in the visited set.
    if (scene == NameInput && !c.nameEntryReachable) continue;
    EXPECT_EQ(visited.count(scene), 1u) << "scene " << scene << " never shown";
  }
  // Whatever the data files held, the game the tour played reads back.
  const ReplayFileReading reading = ReadReplayFile(LastReplayFile);
  EXPECT_TRUE(reading.replay) << reading.error;
}

// Each instance is named after its case, for example
// Damage/HostileFolder.TheGameVisitsEverySceneAndEndsNormally/PicturesEmpty.
INSTANTIATE_TEST_SUITE_P(Damage, HostileFolder, ::testing::ValuesIn(HostileCases()),
                         [](const ::testing::TestParamInfo<HostileCase>& param) { return std::string(param.param.name); });

}  // namespace
