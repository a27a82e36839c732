// The replay reader: any bytes are refused with a line and a reason, or read
// as a replay that writes back to text reading the same; a replay read is
// then played for a few turns the way the runner plays it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "shell/frame_loop.h"
#include "shell/replay.h"
#include "shell/replay_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterScratchFolder();
  StartHeadlessMedia();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ReplayReading reading = ParseReplay(text, CurrentGameVersion());
  if (!reading.replay) {
    if (reading.error.empty() || reading.line < 1) std::abort();
    // The error reaches a terminal: one line of printable ASCII, whatever the bytes were.
    for (const char ch : reading.error) {
      if (ch < 0x20 || ch > 0x7E) std::abort();
    }
    return 0;
  }
  if (!reading.error.empty()) std::abort();
  const ReplayReading again = ParseReplay(ReplayText(*reading.replay), CurrentGameVersion());
  if (!again.replay || !(*again.replay == *reading.replay)) std::abort();

  StartInputAfresh();
  static GameState game;
  game = GameState{};
  StartReplay(game, *reading.replay, ReplayView::Headless);
  for (int turn = 0; turn < 300 && RunTurn(game); ++turn) {
  }
  CheckReplay(game);
  return 0;
}
