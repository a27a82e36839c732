// Talvera: the game in a window, run from the folder that holds its assets
// (the working folder, or the one beside the program: platform/machine.h).
// `talvera --replay FILE` plays a kept game again instead.
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/devices.h"
#include "platform/machine.h"
#include "platform/media.h"
#include "platform/network.h"
#include "platform/platform_options.h"
#include "records/data_file.h"
#include "shell/board_replay.h"
#include "shell/board_sending.h"
#include "shell/board_settings.h"
#include "shell/frame_loop.h"
#include "shell/program_hooks.h"
#include "shell/replay.h"
#include "shell/startup.h"
#include "state/assets.h"
#include "state/keys.h"

namespace {

constexpr const char* Usage =
    "usage: talvera [--board https://ADDRESS | --board none] [--board-name NAME]\n"
    "                               play\n"
    "       talvera --replay FILE   watch a kept game (Escape ends it, Tab runs it four times as fast)\n"
    "       talvera FILE            the same (a file opened with the game, or dropped on it)\n"
    "       talvera --replay https://BOARD/runs/ID   watch a run of a world board\n"
    "       talvera --help | --version\n"
    "The game's files are looked for in the working folder, then beside the program\n"
    "(a build's game/ folder, or the installed game's); a watched replay ends with\n"
    "its outcome on the standard output, as talvera-headless --verify prints it.\n"
    "--board sends every game that reaches its result to that world board, from\n"
    "this start on and at every later one (plain http:// only to this machine);\n"
    "--board none sends no more. The runs go under the ranking's new name, or\n"
    "--board-name NAME where a game did not rank; a run that cannot be sent\n"
    "waits in the data folder's outbox and goes at a later start.\n";

// The last frame of a replay stays a moment before the window closes.
constexpr int HoldFrames = 120;
// A stage clear waits this long instead of for a key.
constexpr int ReplayClearPauseMs = 1000;

// The ranking as the replays keep it, and then the name of the new entry for
// the page around the game (to offer that name for the world board).
void RankingStoredAndTold(GameState& game) {
  const int place = game.Replay.rankPlace;
  ProgramRankingStored(game);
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

// What the watched replay came to, on the standard output: the claim its
// file makes, then the game's own score, stage and retries and whether they
// match it, as `talvera-headless --verify` says it; a replay the viewer ended
// early (Escape, or the window closed) says where it stopped instead.
void TellReplayOutcome(const GameState& game) {
  const ReplaySession& session = game.Replay;
  const ReplayClaim& claim = session.playback.claim;
  std::printf("claim score %d stage %d retries %d\n", claim.score, claim.stage, claim.retries);
  const ReplayCheck check = CheckReplay(game);
  // A game that went its own way stops too, but at its first turn or in its
  // result: those are told as not matching.
  const bool cutShort = game.Quit || (session.stopped && session.started && session.frame < session.playback.frames &&
                                      game.Scene != RankingFadeIn);
  if (cutShort) {
    std::printf("score %d stage %d retries %d, stopped at frame %d of %d (%s)\n", check.reached.score,
                check.reached.stage, check.reached.retries, session.frame, session.playback.frames,
                game.Quit ? "the window was closed" : "Escape");
  } else {
    std::printf("%s\n", ReplayCheckLine(check).c_str());
  }
  std::fflush(stdout);
}

// A wrong call: one line, status 2.
int WrongCall(const std::string& what) {
  std::fprintf(stderr, "talvera: %s (see --help)\n", what.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const platform::Utf8CommandLine utf8(argc, argv);
  std::optional<std::string> replayFile;
  BoardOptions board;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--help" || word == "-h") {
      std::fputs(Usage, stdout);
      return 0;
    }
    if (word == "--version") {
      std::printf("talvera %s\n", GameVersion);
      return 0;
    }
    if (word == "--replay" && !replayFile) {
      if (i + 1 >= argc) return WrongCall("--replay needs a FILE");
      replayFile = argv[++i];
    } else if (word == "--replay") {
      return WrongCall("one --replay at a time");
    } else if ((word == "--board" && !board.board) || (word == "--board-name" && !board.name)) {
      if (i + 1 >= argc) return WrongCall(word + (word == "--board" ? " needs an ADDRESS" : " needs a NAME"));
      (word == "--board" ? board.board : board.name) = argv[++i];
    } else if (word == "--board" || word == "--board-name") {
      return WrongCall("one " + word + " at a time");
    } else if (word.starts_with("-")) {
      return WrongCall("unknown option '" + word + "'");
    } else if (!replayFile) {
      // What a file manager, or Windows for a file dropped on the program, passes.
      replayFile = word;
    } else {
      return WrongCall("one replay at a time");
    }
  }
  if (const std::string problem = CheckBoardOptions(board); !problem.empty()) return WrongCall(problem);
  std::optional<Replay> replay;
  if (replayFile) {
    ReplayFileReading reading;
    if (IsBoardRunAddress(*replayFile)) {
      // A run of a world board, by the address of its page, its replay or its watch link.
      const BoardReplayAddress address = BoardReplayAddressOf(*replayFile);
      platform::UseNetwork();
      reading = address.error.empty() ? FetchBoardReplay(address.url) : ReplayFileReading{std::nullopt, address.error};
    } else {
      reading = ReadReplayFile(*replayFile);
    }
    if (reading.replay) {
      replay = std::move(reading.replay);
    } else if (!platform::ReportReplayRefused(reading.error.c_str())) {
      std::fprintf(stderr, "talvera: %s\n", reading.error.c_str());
      return 2;
    }
    // In a page, a replay that cannot be read leaves the game at its title.
  }

  // Started from a shortcut or another folder, the game still finds its
  // assets, and its data files, replays and window file go where the system
  // keeps them (platform/machine.h). A replay named on the command line was
  // read above, from the folder it was named in. Without its assets the game
  // says where it looked and writes nothing anywhere.
  if (const std::string problem = platform::EnterRunFolder(assets::Folders); !problem.empty()) {
    platform::SayCannotStart("talvera: " + problem);
    return 2;
  }
  constexpr const char* DataFiles[] = {assets::RankingFile, assets::SettingsFile};
  SetDataFolder(platform::SaveFolder(DataFiles));
  KeepBoardOptions(board);
  MediaOptions options;
  options.saveFolder = DataFolder();
  if (replay) options.inputWaitMilliseconds = ReplayClearPauseMs;
  SetMediaOptions(options);
  platform::UseDevices();
  auto game = std::make_unique<GameState>();
  StartUp(*game);
  game->Hooks.rankingStored = RankingStoredAndTold;
  if (!replay) {
    platform::UseNetwork();
    StartBoardSending();
    replay = RunFrameLoop(*game, TakeDroppedFile);
    // A run under way waits in the outbox for the next start.
    EndBoardSending(BoardSendingEnd::Now);
    if (!replay) return 0;
    // A replay dropped on the title: watched as one named at the start is.
    options.inputWaitMilliseconds = ReplayClearPauseMs;
    SetMediaOptions(options);
  }
  StartReplay(*game, std::move(*replay), ReplayView::Window);
  PresentFrame();
  for (bool goOn = true; goOn;) {
    goOn = RunTurn(*game);
    platform::ReportReplayTurn({game->Scene, game->StageNumber, game->Score, game->RetryCount, game->PaddleX,
                                game->BallX, game->BallY});
  }
  TellReplayOutcome(*game);
  if (!game->Replay.stopped && !game->Quit) HoldLastFrame();
  platform::ReportReplayEnded();
  if (!game->Quit) EndMedia();
  return 0;
}
