// Frame cost of the scenes, headless, with every asset of the run folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <memory>

#include "platform/platform_options.h"
#include "shell/frame_loop.h"
#include "shell/startup.h"

namespace {

// Start-up to the first presented frame, with every asset present.
void BM_StartUp(benchmark::State& state) {
  for (auto _ : state) {
    SetMediaOptions(MediaOptions{MediaBackend::Headless, false, 1});
    auto game = std::make_unique<GameState>();
    StartUp(*game);
    PresentFrame();
    EndMedia();
  }
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond);

// One title-menu turn: logic and drawing.
void BM_TitleMenuFrame(benchmark::State& state) {
  SetMediaOptions(MediaOptions{MediaBackend::Headless, false, 1});
  auto game = std::make_unique<GameState>();
  StartUp(*game);
  while (game->Scene != TitleMenu) RunTurn(*game);
  for (auto _ : state) RunTurn(*game);
  EndMedia();
}
BENCHMARK(BM_TitleMenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (::chdir(TALVERA_GAME_DIR) != 0) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
