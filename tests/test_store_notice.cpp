// A store that fails is told in the picture: the player of a windowed game
// has no standard error. The game plays on exactly as it would have.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/inspect.h"
#include "records/data_file.h"
#include "records/rank_file.h"
#include "records/settings_file.h"
#include "shell/frame_loop.h"
#include "shell/replay.h"
#include "shell/startup.h"
#include "shell/store_notice.h"
#include "state/assets.h"
#include "state/keys.h"
#include "tests/test_support.h"
#include "tools/headless/game_json.h"

namespace {

namespace fs = std::filesystem;

// A folder where the store's new file would go: no open can create it, on
// any system and with any rights.
void RefuseStoresOf(const std::string& path) { fs::create_directories(Utf8Path(path + ".new")); }

// A store the game makes, and the file it stores.
struct GameStore {
  std::string file;
  std::function<void(GameState&)> store;
};

const GameStore RankingStore{assets::RankingFile, [](GameState& game) {
                               OpenRankFileForWriting(game);
                               EXPECT_FALSE(WriteRankFile(game));
                             }};
const GameStore SettingsStore{assets::SettingsFile, [](GameState& game) {
                                OpenSettingsFileForWriting(game);
                                EXPECT_FALSE(WriteSettingsFile(game));
                              }};
const GameStore ReplayStore{LastReplayFile, [](GameState& game) {
                              game.Replay.recording = true;
                              game.Replay.current.keys = {ReplayKeyChange{1, KeyEnter, true}};
                              ReplayProgramEnds(game);
                            }};

struct FailedStoreCase {
  const char* name;
  std::vector<GameStore> refused;  // refused, and made in this order in one turn
  std::string_view named;          // what the notice calls them
};

void PrintTo(const FailedStoreCase& c, std::ostream* out) { *out << c.name; }

class FailedStore : public ::testing::TestWithParam<FailedStoreCase> {
 protected:
  ScratchFolder folder;
  HeadlessMedia media;
};

TEST_P(FailedStore, TheNoticeNamesWhatWasNotSaved) {
  const FailedStoreCase& c = GetParam();
  auto game = std::make_unique<GameState>();
  SetConfigDefaults(*game);
  ForgetFailedStores();
  StoreNoticeTurn(*game);
  EXPECT_EQ(game->Notice.turnsLeft, 0) << "a notice with nothing failed";

  for (const GameStore& store : c.refused) RefuseStoresOf(store.file);
  for (const GameStore& store : c.refused) store.store(*game);
  StoreNoticeTurn(*game);
  const std::string_view text(game->Notice.text.data());
  EXPECT_NE(text.find(c.named), std::string_view::npos) << text;
  EXPECT_EQ(game->Notice.turnsLeft, StoreNoticeTurns - 1);
}

// Where stores fail together, the one the player would miss most is named,
// whichever failed first: the ranking before the settings before a replay.
INSTANTIATE_TEST_SUITE_P(
    Stores, FailedStore,
    ::testing::Values(FailedStoreCase{"Ranking", {RankingStore}, "ranking"},
                      FailedStoreCase{"Settings", {SettingsStore}, "settings"},
                      FailedStoreCase{"Replay", {ReplayStore}, "replay"},
                      FailedStoreCase{"ReplayThenRanking", {ReplayStore, RankingStore}, "ranking"},
                      FailedStoreCase{"SettingsThenRanking", {SettingsStore, RankingStore}, "ranking"},
                      FailedStoreCase{"ReplayThenSettings", {ReplayStore, SettingsStore}, "settings"}),
    [](const ::testing::TestParamInfo<FailedStoreCase>& param) { return std::string(param.param.name); });

constexpr int BandTop = ScreenHeight - 20;

// One turn as the player and the rules see it.
struct Turn {
  std::string trace;                  // the runner's trace line: the rules' fields and the sounds
  std::vector<std::uint32_t> above;   // the picture above the notice's band
  std::vector<std::uint32_t> band;    // the bottom twenty rows
};

class StoreNoticeRun : public RunFolderTest {
 protected:
  // From the start to the settings screen and out again with Enter, which
  // stores the settings, then on until the notice is long gone. `storeTurn`
  // is the turn that left the settings screen.
  std::vector<Turn> Play(int& storeTurn) {
    SetMediaOptions(MediaOptions{MediaBackend::Headless, false, 1});
    auto game = std::make_unique<GameState>();
    StartUp(*game);
    TakeSoundCalls();
    PresentFrame();
    std::vector<Turn> turns;
    storeTurn = -1;
    int waitsBefore = WaitForAnyInputCalls();
    for (int frame = 1; storeTurn < 0 ? frame < 2000 : frame < storeTurn + StoreNoticeTurns + 30; ++frame) {
      // Every other turn a key goes down, the turn after it comes up.
      const bool press = frame % 2 == 0;
      HeadlessSetKey(KeyDown, press && game->Scene == TitleMenu && game->MenuCursor < 2);
      HeadlessSetKey(KeyEnter, press && ((game->Scene == TitleMenu && game->MenuCursor == 2) ||
                                         (game->Scene == Config && storeTurn < 0)));
      const std::int32_t before = game->Scene;
      if (!RunTurn(*game)) break;
      if (before == Config && game->Scene != Config) storeTurn = frame;
      const int waits = WaitForAnyInputCalls();
      Turn turn;
      turn.trace = TraceLine(*game, frame, TakeSoundCalls(), waits - waitsBefore);
      waitsBefore = waits;
      const std::uint32_t* pixels = BackBufferPixels();
      turn.above.assign(pixels, pixels + BandTop * ScreenWidth);
      turn.band.assign(pixels + BandTop * ScreenWidth, pixels + ScreenHeight * ScreenWidth);
      turns.push_back(std::move(turn));
    }
    if (!game->Quit) EndMedia();
    TakeSoundCalls();
    return turns;
  }
};

TEST_F(StoreNoticeRun, ARefusedStoreIsShownForAFewSecondsAndTheGameGoesOnAsBefore) {
  int stored = -1;
  const std::vector<Turn> free = Play(stored);
  ASSERT_GT(stored, 0) << "the settings screen was never left";
  ASSERT_FALSE(ReadBytes(assets::SettingsFile).empty());
  fs::remove(Utf8Path(assets::SettingsFile));

  RefuseStoresOf(assets::SettingsFile);
  int refused = -1;
  const std::vector<Turn> failed = Play(refused);
  ASSERT_EQ(refused, stored);
  ASSERT_EQ(failed.size(), free.size());
  EXPECT_FALSE(fs::exists(Utf8Path(assets::SettingsFile)));

  const size_t first = static_cast<size_t>(stored - 1);
  const size_t last = first + StoreNoticeTurns - 1;
  for (size_t i = 0; i < free.size(); ++i) {
    SCOPED_TRACE("turn " + std::to_string(i + 1));
    ASSERT_EQ(failed[i].trace, free[i].trace);
    ASSERT_TRUE(failed[i].above == free[i].above);
    const bool shown = i >= first && i <= last;
    ASSERT_EQ(failed[i].band != free[i].band, shown);
    if (shown) {
      // Words on a dark band: black and lit pixels both.
      size_t lit = 0;
      for (std::uint32_t pixel : failed[i].band) lit += (pixel & 0xFFFFFFu) != 0 ? 1 : 0;
      ASSERT_GT(lit, 100u);
      ASSERT_LT(lit, failed[i].band.size() / 2);
    }
  }
}

}  // namespace
