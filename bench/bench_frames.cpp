// Cost of the game's work on this machine, headless (the worst case: the
// window's renderer adds only the upload of one texture): start-up, one turn
// of each scene, and the hot pieces alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <vector>

#include "platform/platform_options.h"
#include "play/ball.h"
#include "play/stage_layouts.h"
#include "records/data_file.h"
#include "scenes/ranking_screen.h"
#include "shell/frame_loop.h"
#include "shell/startup.h"

namespace {

std::unique_ptr<GameState> StartedGame() {
  SetMediaOptions(MediaOptions{MediaBackend::Headless, false, 1});
  auto game = std::make_unique<GameState>();
  StartUp(*game);
  PresentFrame();
  return game;
}

// Start-up with every asset present, to the first frame of the title drawn
// and presented (the pictures it shows decoded; the rest decode beside it).
void BM_StartUp(benchmark::State& state) {
  for (auto _ : state) {
    auto game = StartedGame();
    RunTurn(*game);
    EndMedia();
  }
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->Iterations(10);

// One whole turn (logic and drawing) of a scene set up by `prepare`.
template <typename Prepare>
void MeasureTurns(benchmark::State& state, Prepare prepare) {
  auto game = StartedGame();
  prepare(*game);
  const GameState start = *game;
  int turns = 0;
  for (auto _ : state) {
    RunTurn(*game);
    // Keep the scene where it is measured.
    if (++turns % 200 == 0) {
      state.PauseTiming();
      *game = start;
      state.ResumeTiming();
    }
  }
  EndMedia();
}

void BM_TitleMenuFrame(benchmark::State& state) {
  MeasureTurns(state, [](GameState& game) { game.Scene = TitleMenu; });
}
BENCHMARK(BM_TitleMenuFrame)->Unit(benchmark::kMicrosecond);

void BM_PlayStage1Frame(benchmark::State& state) {
  MeasureTurns(state, [](GameState& game) {
    game.Scene = Play;
    game.StageNumber = 1;
    game.StageGrid = LayoutOfStage(1);
    game.PaddleImage = game.PaddlePictures[0];
    game.BonusTime = 100000;
    game.PlanetGrowthCounter = 1;  // mid-growth: two bodies scaled
    game.BallState = 2;
    game.BallX = 300;
    game.BallY = 300;
    game.BallVX = 3.0f;
    game.BallVY = -4.0f;
  });
}
BENCHMARK(BM_PlayStage1Frame)->Unit(benchmark::kMicrosecond);

// The worst frame: the Sun grown past the screen, the sandstorm, a full grid
// of blocks and the retry prompt over it all.
void BM_PlayWorstSunFrame(benchmark::State& state) {
  MeasureTurns(state, [](GameState& game) {
    game.Scene = Play;
    game.StageNumber = 11;
    game.StageGrid.fill(3);
    game.PaddleImage = game.PaddlePictures[10];
    game.PaddleWidth = 86;
    game.BonusTime = 100000;
    game.SunScale = 1.4056;
    game.PlanetGrowthCounter = 0;
    game.BallState = 2;
    game.BallX = 320;
    game.BallY = 800;
    game.EndCounter = 5;
  });
}
BENCHMARK(BM_PlayWorstSunFrame)->Unit(benchmark::kMicrosecond);

void BM_RankingFrame(benchmark::State& state) {
  MeasureTurns(state, [](GameState& game) { game.Scene = Ranking; });
}
BENCHMARK(BM_RankingFrame)->Unit(benchmark::kMicrosecond);

void BM_SettingsFrame(benchmark::State& state) {
  MeasureTurns(state, [](GameState& game) { game.Scene = Config; });
}
BENCHMARK(BM_SettingsFrame)->Unit(benchmark::kMicrosecond);

void BM_StoryPageFrame(benchmark::State& state) {
  MeasureTurns(state, [](GameState& game) {
    game.Scene = Story;
    game.StoryState = StoryStateRecord{StoryOpening, 0, 255, 10};
  });
}
BENCHMARK(BM_StoryPageFrame)->Unit(benchmark::kMicrosecond);

// The ball's collision pass over a full grid of invisible blocks (nothing to
// draw, every cell tested), the ball kept in the middle of the field.
void BM_CollisionPassFullGrid(benchmark::State& state) {
  auto game = StartedGame();
  game->StageGrid.fill(99);
  for (auto _ : state) {
    game->BallState = 2;
    game->BallX = 300;
    game->BallY = 120;
    game->BallVX = 0.5f;
    game->BallVY = 0.5f;
    game->HitsThisFrame = 0;
    UpdateBall(*game);
    if (game->StageGrid[0] < 10) game->StageGrid.fill(99);
  }
  EndMedia();
}
BENCHMARK(BM_CollisionPassFullGrid)->Unit(benchmark::kNanosecond);

void BM_TextModeCodec(benchmark::State& state) {
  std::vector<std::uint8_t> records(168);
  for (size_t i = 0; i < records.size(); ++i) records[i] = static_cast<std::uint8_t>(i * 7);
  for (auto _ : state) {
    auto file = EncodeTextMode(records);
    benchmark::DoNotOptimize(DecodeTextMode(file, records.size()));
  }
}
BENCHMARK(BM_TextModeCodec);

void BM_RankSort(benchmark::State& state) {
  std::array<RankEntry, 6> table{};
  for (auto _ : state) {
    for (int i = 0; i < 6; ++i) table[static_cast<size_t>(i)].score = i * 1000;  // worst order
    SortRankTable(table);
    benchmark::DoNotOptimize(table);
  }
}
BENCHMARK(BM_RankSort);

}  // namespace

int main(int argc, char** argv) {
  if (::chdir(TALVERA_GAME_DIR) != 0) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
