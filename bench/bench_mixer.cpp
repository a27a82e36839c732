// The mixer's cost per device buffer of 512 frames, and the share of one core
// it takes to keep up with 44.1 kHz: the limiter alone, the mix of every
// effect on all its voices, and the same over a playing stage track. The
// "core%" counter is printed as an inverted rate, with an "s" after it: read
// 0.05s as 0.05 % of a core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "platform/internal/audio_mixer.h"
#include "platform/internal/limiter.h"
#include "state/assets.h"

namespace {

constexpr int BufferFrames = 512;

// Seconds of CPU per second of sound, in percent.
void CountCoreShare(benchmark::State& state) {
  state.counters["core%"] = benchmark::Counter(static_cast<double>(BufferFrames) / platform::MixRate / 100.0,
                                               benchmark::Counter::kIsIterationInvariantRate |
                                                   benchmark::Counter::kInvert);
}

void BM_LimiterAlone(benchmark::State& state) {
  // A sum well over full scale, so the gain is working all the time.
  std::vector<float> loud(BufferFrames * 2 * 64);
  for (size_t i = 0; i < loud.size(); ++i) loud[i] = static_cast<float>(2.5 * std::sin(static_cast<double>(i) * 0.031));
  platform::Limiter limiter(platform::MixRate);
  std::vector<float> buffer(BufferFrames * 2);
  size_t at = 0;
  for (auto _ : state) {
    std::copy_n(loud.begin() + static_cast<long>(at), buffer.size(), buffer.begin());
    at = (at + buffer.size()) % loud.size();
    limiter.Process(buffer.data(), BufferFrames);
    benchmark::DoNotOptimize(buffer.data());
  }
  CountCoreShare(state);
}
BENCHMARK(BM_LimiterAlone)->Unit(benchmark::kMicrosecond);

// Mix() with every effect restarted on its next voice every 40 ms, and with
// the Sun's track under them when `range(0)` is 1.
void BM_MixEffects(benchmark::State& state) {
  const std::filesystem::path game(TALVERA_GAME_DIR);
  platform::Mixer mixer;
  std::vector<SoundHandle> effects;
  for (const char* path : {assets::BounceSound.path, assets::DamageSound.path, assets::BreakSound.path, assets::CursorSound.path,
                           assets::BonusSound.path}) {
    effects.push_back(mixer.Load((game / path).c_str(), 3));
  }
  if (state.range(0) == 1) mixer.Play(mixer.Load((game / assets::StageMusic[10].path).c_str(), 3), 3);
  std::vector<float> buffer(BufferFrames * 2);
  int frames = 0;
  for (auto _ : state) {
    if (frames <= 0) {
      for (SoundHandle effect : effects) mixer.Play(effect, 1);
      frames = platform::MixRate / 25;
    }
    mixer.Mix(buffer.data(), BufferFrames);
    frames -= BufferFrames;
    benchmark::DoNotOptimize(buffer.data());
  }
  if (effects.front() <= 0) state.SkipWithError("run folder not generated");
  CountCoreShare(state);
}
BENCHMARK(BM_MixEffects)->Arg(0)->Arg(1)->ArgName("with_track")->Unit(benchmark::kMicrosecond);

}  // namespace
