// talvera-headless: runs the real game without a window, frame-exact and
// repeatable for a seed and a key script, and records what happened.
#include <algorithm>
#include <cerrno>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_bytes.h"
#include "platform/inspect.h"
#include "platform/machine.h"
#include "platform/network.h"
#include "platform/platform_options.h"
#include "platform/utf8_files.h"
#include "shell/board_replay.h"
#include "shell/board_sending.h"
#include "shell/board_settings.h"
#include "shell/frame_loop.h"
#include "shell/replay.h"
#include "shell/startup.h"
#include "tools/headless/game_json.h"
#include "tools/headless/key_script.h"
#include "tools/headless/monkey.h"

namespace {

// Holds the options as parsed. With no options the run is 600 turns with seed 1 in the current
// folder, with no input script and no output files.
struct Arguments {
  std::string dir = ".";
  std::uint32_t seed = 1;
  long long frames = 600;
  std::string keys;
  std::string trace;
  std::string state;
  // A multimap keyed by frame, so several --shot options may name the same frame and each is
  // written.
  std::multimap<long long, std::string> shots;
  bool clearGrid = false;
  bool monkey = false;
  std::uint32_t monkeySeed = 0;
  std::string replay;
  bool verify = false;
  bool rulesOnly = false;
  // Tells an explicit --frames apart from the default 600, so that a replay's own length is used
  // only when --frames was not given.
  bool framesGiven = false;
  // Stays 0 unless --max-frames is given, because Parse accepts only values from 1 upward.
  long long maxFrames = 0;  // 0: any replay the game reads
  BoardOptions board;
};

// Every refused argument, combination or input ends here with exit status 2, kept apart from
// status 1, which means a monkey failure or a replay mismatch.
[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "talvera-headless: %s\n", message.c_str());
  std::exit(2);
}

// long long: a seed takes all 32 bits, and Windows has a 32-bit long.
long long WholeNumber(const std::string& text, const char* what, long long lowest, long long highest) {
  // errno is cleared first because strtoll only sets it on overflow; a value left over from an
  // earlier call would refuse a good number.
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // The empty check is needed because strtoll of "" leaves end at the terminator and returns 0. A
  // trailing non-digit, as in "12x", stops end early. For --seed, "4294967296" passes strtoll but
  // exceeds highest.
  if (text.empty() || *end != '\0' || errno != 0 || value < lowest || value > highest) {
    Fail(std::string(what) + " must be a whole number from " + std::to_string(lowest) + " to " +
         std::to_string(highest) + ", not '" + text + "'");
  }
  return value;
}

// Output paths are taken relative to where the runner was started, not to the run folder.
std::string Absolute(const std::string& path) {
  // Parse calls this before main enters the run folder, so a relative output path still points
  // under the directory the runner was started from.
  return path.empty() ? path : platform::Utf8FromPath(std::filesystem::absolute(platform::PathFromUtf8(path)));
}

// The options that take a value; the others are flags.
constexpr std::string_view ValueOptions[] = {"--dir",   "--seed",  "--frames", "--monkey", "--replay",
                                             "--max-frames", "--keys", "--trace",  "--state",  "--shot",
                                             "--board", "--board-name"};

// Flags are matched first. Anything else must be a listed value option, which takes the next
// argument. Repeating an option overwrites the earlier value, except --shot, which adds a
// screenshot each time. --help and --version never get here because main answers them first.
Arguments Parse(int argc, char** argv) {
  Arguments args;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--clear-grid") {
      args.clearGrid = true;
      continue;
    }
    if (option == "--verify") {
      args.verify = true;
      continue;
    }
    if (option == "--rules-only") {
      args.rulesOnly = true;
      continue;
    }
    if (std::find(std::begin(ValueOptions), std::end(ValueOptions), option) == std::end(ValueOptions)) {
      Fail((option.starts_with("-") ? "unknown option '" : "unexpected argument '") + option + "' (see --help)");
    }
    // Without this check, an option given last would read past argv.
    if (i + 1 >= argc) Fail("option " + option + " needs a value (see --help)");
    const std::string value = argv[++i];
    if (option == "--dir") {
      args.dir = value;
    } else if (option == "--seed") {
      // The accepted range is exactly the uint32 range, so the cast cannot wrap.
      args.seed = static_cast<std::uint32_t>(WholeNumber(value, "--seed", 0, 4294967295LL));
    } else if (option == "--frames") {
      args.frames = WholeNumber(value, "--frames", 0, 100'000'000L);
      args.framesGiven = true;
    } else if (option == "--monkey") {
      args.monkey = true;
      args.monkeySeed = static_cast<std::uint32_t>(WholeNumber(value, "--monkey", 0, 4294967295LL));
    } else if (option == "--replay") {
      args.replay = value;
    } else if (option == "--max-frames") {
      // The lowest value is 1, so 0 keeps its meaning of no limit beyond MostReplayFrames.
      args.maxFrames = WholeNumber(value, "--max-frames", 1, MostReplayFrames);
    } else if (option == "--board") {
      args.board.board = value;
    } else if (option == "--board-name") {
      args.board.name = value;
    } else if (option == "--keys") {
      args.keys = value;
    } else if (option == "--trace") {
      args.trace = Absolute(value);
    } else if (option == "--state") {
      args.state = Absolute(value);
    } else if (option == "--shot") {
      // The split is at the first colon only. "120:C:\x.png" gives frame 120 and path "C:\x.png".
      // "120:" is refused here, and ":x.png" is refused by WholeNumber's empty check.
      const size_t colon = value.find(':');
      if (colon == std::string::npos || colon + 1 == value.size()) Fail("--shot takes FRAME:PNG, not '" + value + "'");
      // Frames start at 1, matching PlayFrames, which counts turns from 1.
      args.shots.emplace(WholeNumber(value.substr(0, colon), "--shot frame", 1, 100'000'000L),
                         Absolute(value.substr(colon + 1)));
    }
  }
  return args;
}

// This is a printf format. Its %d receives MostReplayFrames, so any literal percent sign added
// here would have to be written %%.
constexpr const char* Usage =
    "usage: talvera-headless [--dir DIR] [--seed N] [--frames N] [--keys FILE] [--trace FILE]\n"
    "                        [--shot FRAME:PNG]... [--state FILE] [--clear-grid]\n"
    "       talvera-headless [--dir DIR] [--seed N] [--frames N] --monkey SEED [--state FILE]\n"
    "       talvera-headless [--dir DIR] --replay FILE [--verify] [--max-frames N] [--frames N]\n"
    "                        [--trace FILE] [--shot FRAME:PNG]... [--state FILE]\n"
    "       talvera-headless --help | --version\n"
    "Any of them also with --board https://ADDRESS | none and --board-name NAME,\n"
    "kept in the data folder as the game keeps them: with a board set, the games\n"
    "that reach their result are sent as the game sends them, and the runner ends\n"
    "once the board was reached or found offline and the runs sent were judged\n"
    "(what came of them on the standard error).\n"
    "Any of them also with --rules-only, which plays the rules without their\n"
    "pictures and sounds: nothing is drawn or mixed, and no asset file is read;\n"
    "the traces, states, data files and replays are the same. No --shot then.\n"
    "--clear-grid empties the grid before every Play turn, so each stage clears\n"
    "through its real clear path within 20 frames (for whole-game tests).\n"
    "--monkey SEED plays N turns with random keys drawn from SEED, checking the\n"
    "game's invariants after every turn; it prints a JSON report and exits with 1\n"
    "when one breaks.\n"
    "--replay FILE plays a kept game instead of keys; its frame 1 is the turn in\n"
    "which Enter on \"start\" was taken (FILE may be a world board's run by its\n"
    "address, https://BOARD/runs/ID). --verify prints as its last line\n"
    "\"score S stage N retries R matches\" (exit 0) or \"... does not match\" (exit 1).\n"
    "A replay that cannot be read is refused with exit status 2, and so is one of\n"
    "more than %d frames (a day of play) or, with --max-frames N, of more\n"
    "than N frames.\n";

std::ofstream OpenOutput(const std::string& path) {
  // Truncates any existing file and writes bytes unchanged, so lines end with '\n' on every
  // platform.
  std::ofstream out(platform::PathFromUtf8(path), std::ios::binary | std::ios::trunc);
  if (!out) Fail("cannot write " + path);
  return out;
}

// Runs before any file is read or the network is touched, so a bad combination fails without side
// effects.
void CheckCombinations(const Arguments& args) {
  if (args.monkey && (!args.keys.empty() || !args.trace.empty() || !args.shots.empty() || args.clearGrid)) {
    Fail("--monkey takes no --keys, --trace, --shot or --clear-grid");
  }
  if (!args.replay.empty() && (args.monkey || !args.keys.empty() || args.clearGrid)) {
    Fail("--replay takes no --monkey, --keys or --clear-grid (a replay knows whether its grid was emptied)");
  }
  if (args.verify && args.replay.empty()) Fail("--verify checks a --replay");
  if (args.rulesOnly && !args.shots.empty()) Fail("--rules-only draws nothing: no --shot");
  if (args.maxFrames != 0 && args.replay.empty()) Fail("--max-frames limits a --replay");
  if (const std::string problem = CheckBoardOptions(args.board); !problem.empty()) Fail(problem);
}

// A board run address turns the network on just for the download; a local file never does. The
// --max-frames limit is checked only after the replay is read, because the frame count comes from
// the replay itself.
std::optional<Replay> ReadReplay(const Arguments& args) {
  if (args.replay.empty()) return std::nullopt;
  ReplayFileReading reading;
  if (IsBoardRunAddress(args.replay)) {
    // A run of a world board, by its address, as the game takes it.
    const BoardReplayAddress address = BoardReplayAddressOf(args.replay);
    if (!address.error.empty()) Fail(address.error);
    platform::UseNetwork();
    reading = FetchBoardReplay(address.url);
  } else {
    reading = ReadReplayFile(args.replay);
  }
  if (!reading.replay) Fail(reading.error);
  if (args.maxFrames != 0 && reading.replay->frames > args.maxFrames) {
    Fail(args.replay + ": " + std::to_string(reading.replay->frames) + " frames; --max-frames allows " +
         std::to_string(args.maxFrames));
  }
  return std::move(reading.replay);
}

KeyScript ReadKeys(const Arguments& args) {
  KeyScript script;
  if (args.keys.empty()) return script;
  // The read is capped at LargestKeyScript bytes, so an oversized file is refused rather than
  // loaded.
  const auto bytes = platform::ReadFileBytes(args.keys.c_str(), LargestKeyScript);
  if (!bytes) Fail("cannot read key script " + args.keys + " (missing, not a regular file, unreadable or too large)");
  script = ParseKeyScript(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!script.error.empty()) Fail(args.keys + ": " + script.error);
  return script;
}

// Returns 1 when an invariant broke and 0 otherwise. The JSON report always goes to standard
// output, even on failure, so a soak keeps its counts.
int PlayMonkey(GameState& game, const Arguments& args) {
  const MonkeyReport report = RunMonkey(game, args.monkeySeed, static_cast<long>(args.frames));
  // Media is ended only while the game has not quit.
  if (!game.Quit) EndMedia();
  const std::string json = MonkeyReportJson(report);
  std::printf("%s\n", json.c_str());
  if (!args.state.empty()) OpenOutput(args.state) << StateJson(game) << '\n';
  if (!report.failure.empty()) std::fprintf(stderr, "talvera-headless: monkey: %s\n", report.failure.c_str());
  return report.failure.empty() ? 0 : 1;
}

// Turn after turn with the script's keys, a line of trace and the screenshots
// asked for after each, until `frames` turns or the game ends.
void PlayFrames(GameState& game, const Arguments& args, const KeyScript& script, long long frames,
                std::ofstream& trace) {
  std::multimap<int, KeyEvent> eventsByFrame;
  // Events for the same frame keep their script order, because a multimap inserts equal keys after
  // the ones already there.
  for (const KeyEvent& event : script.events) eventsByFrame.emplace(event.frame, event);
  // The wait counter is cumulative, so each trace line records the difference over its own turn
  // only.
  int waitsBefore = WaitForAnyInputCalls();
  for (long long frame = 1; frame <= frames; ++frame) {
    const auto [first, last] = eventsByFrame.equal_range(static_cast<int>(frame));
    for (auto it = first; it != last; ++it) HeadlessSetKey(it->second.scanCode, it->second.down);
    // The grid is emptied before RunTurn, so the turn itself finds the stage cleared and goes
    // through its normal clear path.
    if (args.clearGrid && game.Scene == Play) game.StageGrid.fill(0);
    const bool goOn = RunTurn(game);
    const int waits = WaitForAnyInputCalls();
    if (trace.is_open()) {
      trace << TraceLine(game, static_cast<int>(frame), TakeSoundCalls(), waits - waitsBefore) << '\n';
    }
    waitsBefore = waits;
    const auto [shot, lastShot] = args.shots.equal_range(frame);
    for (auto it = shot; it != lastShot; ++it) {
      // Screenshots are taken after the turn's trace line. Once the game has quit there is no back
      // buffer worth saving, so that counts as a failure too.
      if (game.Quit || !SaveBackBufferPng(it->second.c_str())) Fail("cannot write screenshot " + it->second);
    }
    // The loop breaks only after the trace and screenshots, so the game's last turn is still
    // recorded.
    if (!goOn) break;
  }
}

// The state, and for --verify the replay's claim against the game played.
int Finish(GameState& game, const Arguments& args) {
  if (!args.state.empty()) OpenOutput(args.state) << StateJson(game) << '\n';
  if (!args.verify) return 0;
  // With --verify, the claim is printed first and the verdict last, which keeps the verdict as the
  // final output line the usage promises.
  const ReplayCheck check = CheckReplay(game);
  const ReplayClaim& claim = game.Replay.playback.claim;
  std::printf("claim score %d stage %d retries %d\n", claim.score, claim.stage, claim.retries);
  std::printf("%s\n", ReplayCheckLine(check).c_str());
  return check.matches ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const platform::Utf8CommandLine utf8(argc, argv);
  // --help and --version answer at once, wherever they stand.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf(Usage, static_cast<int>(MostReplayFrames));
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("talvera-headless %s\n", GameVersion);
      return 0;
    }
  }
  const Arguments args = Parse(argc, argv);
  CheckCombinations(args);
  // The replay, key script and trace file are all opened before EnterFolder, so relative input
  // paths are resolved from the starting directory.
  std::optional<Replay> replay = ReadReplay(args);
  const KeyScript script = ReadKeys(args);
  std::ofstream trace;
  if (!args.trace.empty()) trace = OpenOutput(args.trace);
  if (!platform::EnterFolder(args.dir)) Fail("cannot enter run folder " + args.dir);
  // The board options are stored only after entering the run folder, so they land in that folder's
  // data.
  KeepBoardOptions(args.board);

  MediaOptions options{MediaBackend::Headless, false, args.seed};
  options.rulesOnly = args.rulesOnly;
  SetMediaOptions(options);
  auto game = std::make_unique<GameState>();
  StartUp(*game);
  // Discards the sound calls made during start-up, so frame 1's trace line holds only its own
  // sounds.
  TakeSoundCalls();  // the start-up's volume settings belong to no turn
  PresentFrame();
  game->Replay.clearGridAid = args.clearGrid;
  long long frames = args.frames;
  if (replay) {
    // Without --frames, a replay plays exactly its recorded length. An explicit --frames can cut
    // it short or run past it.
    if (!args.framesGiven) frames = replay->frames;
    StartReplay(*game, std::move(*replay), ReplayView::Headless);
  }
  // The monkey returns before board sending starts, so its random games are never sent.
  if (args.monkey) return PlayMonkey(*game, args);

  // A replay played again is no game of this player's.
  if (!replay) {
    platform::UseNetwork();
    StartBoardSending();
  }
  PlayFrames(*game, args, script, frames, trace);
  // Board sending ends only when idle, after the last turn, so a game that reached its result
  // during the run is still sent before the runner exits.
  ReplayProgramEnds(*game);
  EndBoardSending(BoardSendingEnd::WhenIdle);
  if (!game->Quit) EndMedia();
  return Finish(*game, args);
}
