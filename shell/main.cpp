// Talvera: the game in a window, run from the folder that holds its assets.
// `talvera --replay FILE` plays a kept game again instead.
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/devices.h"
#include "platform/machine.h"
#include "platform/media.h"
#include "platform/platform_options.h"
#include "records/data_file.h"
#include "shell/frame_loop.h"
#include "shell/replay.h"
#include "shell/startup.h"
#include "state/assets.h"
#include "state/keys.h"

namespace {

constexpr const char* Usage =
    "usage: talvera                 play\n"
    "       talvera --replay FILE   watch a kept game (Escape ends it, Tab runs it four times as fast)\n";

// The last frame of a replay stays a moment before the window closes.
constexpr int HoldFrames = 120;
// A stage clear waits this long instead of for a key.
constexpr int ReplayClearPauseMs = 1000;

// The ranking as the replays keep it, and then the name of the new entry for
// the page around the game (to offer that name for the world board).
void RankingStoredAndTold(GameState& game) {
  const int place = game.Replay.rankPlace;
  ReplayRankingStored(game);
  if (place < 0 || place >= static_cast<int>(game.RankTable.size())) return;
  const RankEntry& entry = game.RankTable[static_cast<size_t>(place)];
  const std::string name(entry.name, strnlen(entry.name, sizeof entry.name));
  platform::ReportRankingName(name.c_str());
}

void HoldLastFrame() {
  for (int i = 0; i < HoldFrames; ++i) {
    if (PumpWindowMessages() != 0) return;
    std::uint8_t keys[256] = {};
    ReadKeyboardState(keys);
    if (keys[KeyEscape] != 0) return;
    if (PresentFrame() != 0) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const platform::Utf8CommandLine utf8(argc, argv);
  std::optional<Replay> replay;
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--replay") == 0) {
    ReplayFileReading reading = ReadReplayFile(argv[2]);
    if (reading.replay) {
      replay = std::move(reading.replay);
    } else if (!platform::ReportReplayRefused(reading.error.c_str())) {
      std::fprintf(stderr, "talvera: %s\n", reading.error.c_str());
      return 2;
    }
    // In a page, a replay that cannot be read leaves the game at its title.
  } else if (argc != 1) {
    std::fputs(Usage, stderr);
    return 2;
  }

  // Started from a shortcut or another folder, the game still finds its
  // assets, and its data files, replays and window file go where the system
  // keeps them (platform/machine.h). A replay named on the command line was
  // read above, from the folder it was named in.
  platform::EnterRunFolder();
  constexpr const char* DataFiles[] = {assets::RankingFile, assets::SettingsFile};
  SetDataFolder(platform::SaveFolder(DataFiles));
  MediaOptions options;
  options.saveFolder = DataFolder();
  if (replay) options.inputWaitMilliseconds = ReplayClearPauseMs;
  SetMediaOptions(options);
  platform::UseDevices();
  auto game = std::make_unique<GameState>();
  StartUp(*game);
  game->Hooks.rankingStored = RankingStoredAndTold;
  if (!replay) {
    RunFrameLoop(*game);
    return 0;
  }
  StartReplay(*game, std::move(*replay), ReplayView::Window);
  PresentFrame();
  for (bool goOn = true; goOn;) {
    goOn = RunTurn(*game);
    platform::ReportReplayTurn({game->Scene, game->StageNumber, game->Score, game->RetryCount, game->PaddleX,
                                game->BallX, game->BallY});
  }
  if (!game->Replay.stopped && !game->Quit) HoldLastFrame();
  platform::ReportReplayEnded();
  if (!game->Quit) EndMedia();
  return 0;
}
