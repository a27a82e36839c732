// The master limiter: quiet sounds pass untouched (only later), loud mixes
// stay under full scale with a gain that glides, and the loudest mix the game
// can make through the real mixer comes out clean.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/internal/audio_mixer.h"
#include "platform/internal/limiter.h"
#include "state/assets.h"
#include "tests/test_support.h"

namespace {

using platform::Limiter;
using platform::Mixer;

constexpr int Latency = Limiter::Latency();
constexpr double TwoPi = 6.283185307179586;
// What the ceiling is for: every sample at least 0.1 dB under full scale,
// where the device clips, with room left for its own conversion. Any ceiling
// the limiter states must keep to this.
const float ClearOfFullScale = std::pow(10.0f, -0.1f / 20.0f);
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Infinity = std::numeric_limits<float>::infinity();

// Interleaved stereo frames of a sine at `level`, the right channel a little behind.
std::vector<float> Sine(int frames, double level, double hertz) {
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    const double t = i / 44100.0;
    out[static_cast<size_t>(i) * 2] = static_cast<float>(level * std::sin(TwoPi * hertz * t));
    out[static_cast<size_t>(i) * 2 + 1] = static_cast<float>(level * std::sin(TwoPi * hertz * t + 0.3));
  }
  return out;
}

// Runs `input` through a fresh limiter in uneven pieces, the way an audio
// device asks for them, and then Latency() frames of silence to flush it.
std::vector<float> Limit(const std::vector<float>& input) {
  Limiter limiter(platform::MixRate);
  std::vector<float> out = input;
  out.resize(input.size() + Latency * 2, 0.0f);
  const int frames = static_cast<int>(out.size() / 2);
  const int pieces[] = {1, 511, 7, 1024, 64, 300};
  int done = 0;
  for (int k = 0; done < frames; ++k) {
    const int take = std::min(pieces[k % 6], frames - done);
    limiter.Process(out.data() + static_cast<size_t>(done) * 2, take);
    done += take;
  }
  return out;
}

float Peak(const std::vector<float>& samples, size_t from = 0) {
  float peak = 0.0f;
  for (size_t i = from; i < samples.size(); ++i) peak = std::max(peak, std::fabs(samples[i]));
  return peak;
}

// The largest step between neighbouring frames of one channel of interleaved
// stereo, over the samples [from, to).
float LargestStep(const std::vector<float>& samples, size_t channel, size_t from, size_t to) {
  float step = 0.0f;
  for (size_t i = from + channel + 2; i < to; i += 2) step = std::max(step, std::fabs(samples[i] - samples[i - 2]));
  return step;
}

// `output` is `input` Latency() frames later, sample for sample, bit for bit.
void ExpectDelayedCopy(const std::vector<float>& input, const std::vector<float>& output, size_t from = 0) {
  size_t differ = 0;
  for (size_t i = from; i < input.size(); ++i) {
    if (output[i + Latency * 2] != input[i]) ++differ;
  }
  EXPECT_EQ(differ, 0u) << "of " << input.size() - from << " samples";
  for (size_t i = 0; i < Latency * 2 && from == 0; ++i) EXPECT_EQ(output[i], 0.0f);
}

TEST(Limiter, SoundsBelowTheCeilingPassBitExactOnlyLater) {
  const std::vector<float> cases[] = {
      Sine(20000, 0.5, 440.0),
      Sine(20000, Limiter::Ceiling, 55.0),  // touching the ceiling is not above it
      std::vector<float>(4000, -0.97f),
      std::vector<float>(4000, 0.0f),
  };
  for (const auto& input : cases) ExpectDelayedCopy(input, Limit(input));
}

TEST(Limiter, AfterABurstTheGainReturnsToExactlyOne) {
  std::vector<float> input = Sine(3000, 2.5, 200.0);
  const std::vector<float> quiet = Sine(70000, 0.6, 330.0);
  input.insert(input.end(), quiet.begin(), quiet.end());
  const std::vector<float> output = Limit(input);
  // Twelve release times after the burst the quiet sound is untouched again.
  const size_t settled = (3000 + static_cast<size_t>(12 * Limiter::ReleaseSeconds * 44100)) * 2;
  ASSERT_LT(settled, input.size());
  ExpectDelayedCopy(input, output, settled);
}

// The release is a glide back with the time constant ReleaseSeconds: t after
// a burst the gain has come 1 - e^(-t / ReleaseSeconds) of the way from its
// deepest back to 1. However the constant is set, it must neither let go
// within a low note's period (20 ms: a 50 Hz wave's, whose shape a faster
// gain would bend), nor leave the music ducked half a second on.
TEST(Limiter, AfterABurstTheGainComesBackAtTheReleaseRate) {
  constexpr int Burst = 4410;  // 100 ms at twice full scale
  std::vector<float> input(Burst * 2, 2.0f);
  input.resize(static_cast<size_t>(Burst + 44100) * 2, 0.25f);  // then a steady quarter scale
  const std::vector<float> output = Limit(input);
  const double deepest = Limiter::Ceiling / 2.0;
  // How far the gain of the input frame `seconds` after the burst has come back.
  const auto back = [&](double seconds) {
    const size_t frame = Burst + static_cast<size_t>(std::lround(seconds * 44100));
    const double gain = output[(frame + Latency) * 2] / input[frame * 2];
    return (gain - deepest) / (1.0 - deepest);
  };
  for (double constants : {0.5, 1.0, 2.0, 3.0}) {
    EXPECT_NEAR(back(constants * Limiter::ReleaseSeconds), 1.0 - std::exp(-constants), 0.02)
        << constants << " release times after the burst";
  }
  EXPECT_LT(back(0.020), 0.5);
  EXPECT_GT(back(0.500), 0.99);
}

TEST(Limiter, LoudSignalsStayBelowFullScaleWithAGlidingGain) {
  struct Case {
    const char* name;
    std::vector<float> input;
  };
  std::vector<float> spike(6000, 0.1f);
  spike[6000 / 2] = 12.0f;
  std::vector<float> steps = Sine(30000, 0.5, 110.0);
  for (size_t i = 10000; i < 20000; ++i) steps[i] *= 6.0f;  // a jump of 15.6 dB and back
  const Case cases[] = {{"loud sine", Sine(20000, 3.0, 100.0)},
                        {"low loud sine", Sine(20000, 1.6, 30.0)},
                        {"lone spike", spike},
                        {"sudden jump", steps}};
  for (const Case& c : cases) {
    const std::vector<float> output = Limit(c.input);
    EXPECT_LE(Peak(output), Limiter::Ceiling) << c.name;
    EXPECT_LE(Peak(output), ClearOfFullScale) << c.name;
    // The gain each output frame got, where the input is loud enough to tell.
    double previous = -1.0, largestChange = 0.0, least = 1.0;
    for (size_t i = 0; i + 1 < c.input.size(); i += 2) {
      const float x = c.input[i];
      if (std::fabs(x) < 0.05f) {
        previous = -1.0;
        continue;
      }
      const double gain = output[i + Latency * 2] / x;
      if (previous >= 0.0) largestChange = std::max(largestChange, std::fabs(gain - previous));
      previous = gain;
      least = std::min(least, gain);
    }
    EXPECT_LE(largestChange, 1.0 / Limiter::LookAheadFrames + 1e-6) << c.name;
    // It limits, it does not duck: the deepest gain is what the peak needs.
    EXPECT_GE(least, Limiter::Ceiling / Peak(c.input) * 0.999) << c.name;
  }
}

// A sample that is not a finite number goes in as silence: the gain does not
// move for it, and what comes out is a number within full scale.
TEST(Limiter, NonFiniteSamplesGoInAsSilence) {
  struct Case {
    const char* name;
    double level;
  };
  const Case cases[] = {{"in a quiet sine", 0.5}, {"in a loud sine", 3.0}};
  const float bad[] = {NaN, Infinity, -Infinity};
  for (const Case& c : cases) {
    std::vector<float> input = Sine(20000, c.level, 440.0);
    std::vector<float> silenced = input;
    for (size_t i = 1001, k = 0; i < 30000; i += 997, ++k) {
      input[i] = bad[k % 3];
      silenced[i] = 0.0f;
    }
    input[30000] = input[30001] = Infinity;  // a whole frame
    silenced[30000] = silenced[30001] = 0.0f;
    const std::vector<float> output = Limit(input);
    size_t notNumbers = 0;
    for (float x : output) notNumbers += std::isfinite(x) ? 0 : 1;
    ASSERT_EQ(notNumbers, 0u) << c.name;
    EXPECT_LE(Peak(output), ClearOfFullScale) << c.name;
    // The same as the input with silence in the bad samples' places, sample
    // for sample: bit for bit where it passes untouched, at the same gain
    // where it is limited.
    const std::vector<float> reference = Limit(silenced);
    size_t differ = 0;
    for (size_t i = 0; i < output.size(); ++i) differ += output[i] == reference[i] ? 0 : 1;
    EXPECT_EQ(differ, 0u) << c.name;
  }
}

// Two mixers given the same calls: one's plain sum shows what the other's
// limiter was handed.
struct MixerPair {
  Mixer limited, plain;
  std::vector<SoundHandle> Load(const char* path) {
    return {limited.Load(path, 3), plain.Load(path, 3)};
  }
  void Play(const std::vector<SoundHandle>& h, int type) {
    limited.Play(h[0], type);
    plain.Play(h[1], type);
  }
  void SetVolume(int volume, const std::vector<SoundHandle>& h) {
    limited.SetVolume(volume, h[0]);
    plain.SetVolume(volume, h[1]);
  }
  // Appends `frames` frames of each mix.
  void Mix(int frames, std::vector<float>& out, std::vector<float>& in) {
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(frames) * 2);
    in.resize(at + static_cast<size_t>(frames) * 2);
    limited.Mix(out.data() + at, frames);
    plain.MixVoices(in.data() + at, frames);
  }
};

TEST(Limiter, ASingleEffectAtAnyVolumeComesOutOfTheMixerBitExact) {
  ScratchFolder folder;
  WriteConstantWave("effect.wav", 3000, 24000);  // 0.73 of full scale
  MixerPair mixers;
  const auto effect = mixers.Load("effect.wav");
  std::vector<float> out, in;
  for (int volume : {255, 216, 91}) {
    mixers.SetVolume(volume, effect);
    mixers.Play(effect, 1);
    mixers.Mix(3500, out, in);
  }
  mixers.Mix(Latency, out, in);
  in.resize(in.size() - Latency * 2);
  ExpectDelayedCopy(in, out);
}

// 32-bit float samples in a mono WAV: an effect can hold NaN and infinities.
void WriteFloatWave(const std::string& path, const std::vector<float>& samples, int rate) {
  std::vector<std::uint8_t> bytes;
  const auto put32 = [&bytes](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 4);
  bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
  put32(36 + dataBytes);
  bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(16);
  put32(3 | 1u << 16);  // IEEE float, mono
  put32(static_cast<std::uint32_t>(rate));
  put32(static_cast<std::uint32_t>(rate) * 4);
  put32(4 | 32u << 16);  // 4 bytes a frame, 32 bits a sample
  bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
  put32(dataBytes);
  for (float sample : samples) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &sample, 4);
    put32(bits);
  }
  WriteBytes(path, bytes);
}

// An effect holding NaN and infinities among its samples, played at several
// volumes down to 0: its bad samples are silence from the moment it is
// decoded, at its own rate or converted from another; the rest of it and a
// clean effect after it come out of the limiter as they went in.
TEST(Limiter, AnEffectsNonFiniteSamplesPlayAsSilence) {
  ScratchFolder folder;
  constexpr int Frames = 6000;
  std::vector<float> samples(Frames, 0.5f);
  const float bad[] = {NaN, Infinity, -Infinity};
  std::vector<size_t> badAt;
  for (size_t i = 50, k = 0; i < samples.size(); i += 500, ++k) {
    samples[i] = bad[k % 3];
    badAt.push_back(i);
  }
  WriteConstantWave("clean.wav", 3000, 24000);
  for (int rate : {44100, 22050}) {
    WriteFloatWave("bad.wav", samples, rate);
    MixerPair mixers;
    const auto effect = mixers.Load("bad.wav");
    const auto clean = mixers.Load("clean.wav");
    ASSERT_GT(effect[0], 0) << rate;
    ASSERT_GT(clean[0], 0) << rate;
    const int played = Frames * 44100 / rate + 100;
    std::vector<float> out, in;
    for (int volume : {255, 128, 1, 0}) {
      mixers.SetVolume(volume, effect);
      mixers.Play(effect, 1);
      mixers.Mix(played, out, in);
    }
    mixers.Play(clean, 1);
    mixers.Mix(3000 + Latency, out, in);
    in.resize(in.size() - Latency * 2);

    size_t notNumbers = 0;
    for (float x : in) notNumbers += std::isfinite(x) ? 0 : 1;
    ASSERT_EQ(notNumbers, 0u) << rate << " Hz: the plain sum";
    // The first play, at full volume: silence where a bad sample stood, and
    // (converted from another rate) no more than its own neighbourhood.
    size_t silent = 0;
    for (int i = 0; i < Frames * 44100 / rate; ++i) silent += std::fabs(in[static_cast<size_t>(i) * 2]) < 0.1f ? 1 : 0;
    const size_t perBadSample = rate == 44100 ? 1 : 2;
    EXPECT_GE(silent, badAt.size()) << rate << " Hz";
    EXPECT_LE(silent, badAt.size() * perBadSample) << rate << " Hz";
    if (rate == 44100) {
      for (size_t i : badAt) EXPECT_EQ(in[i * 2], 0.0f) << "frame " << i;
    }

    for (float x : out) notNumbers += std::isfinite(x) ? 0 : 1;
    ASSERT_EQ(notNumbers, 0u) << rate << " Hz: the limited mix";
    EXPECT_LE(Peak(out), ClearOfFullScale) << rate << " Hz";
    ExpectDelayedCopy(in, out);
  }
}

TEST(Limiter, TheLoudestMixTheGameCanMakeNeverReachesFullScale) {
  // The asset names are UTF-8, which a narrow path on Windows does not take.
  if (!std::filesystem::exists(Utf8Path(InGameFolder(assets::StageMusic[10].path)))) GTEST_SKIP() << "run folder not generated";
  MixerPair mixers;
  std::vector<std::vector<SoundHandle>> effects;
  for (const char* path : {assets::BounceSound.path, assets::DamageSound.path, assets::BreakSound.path, assets::CursorSound.path,
                           assets::BonusSound.path}) {
    effects.push_back(mixers.Load(InGameFolder(path).c_str()));
    ASSERT_GT(effects.back()[0], 0) << path;
  }
  std::vector<float> out, in;
  // Every stage track in turn, at full volume, with every effect restarted on
  // all three voices every 40 ms -- more than any game can play at once.
  for (const assets::Asset& row : assets::StageMusic) {
    const char* track = row.path;
    const auto music = mixers.Load(InGameFolder(track).c_str());
    ASSERT_GT(music[0], 0) << track;
    mixers.Play(music, 3);
    for (int burst = 0; burst < 25; ++burst) {
      for (const auto& effect : effects) mixers.Play(effect, 1);
      mixers.Mix(1764, out, in);
    }
    mixers.limited.Stop(music[0]);
    mixers.plain.Stop(music[1]);
  }
  mixers.Mix(Latency, out, in);
  in.resize(in.size() - Latency * 2);
  ASSERT_GT(Peak(in), 1.5f) << "the plain sum should be far over full scale, or this tests nothing";
  EXPECT_LE(Peak(out), ClearOfFullScale);
  // No step between neighbouring samples larger than the sum's own, in any
  // stretch of 10 ms: the gain moves slower than the music does.
  constexpr size_t Stretch = 441 * 2;
  int stretches = 0;
  for (size_t from = 0; from + Stretch <= in.size(); from += Stretch) {
    for (size_t channel = 0; channel < 2; ++channel) {
      const float own = LargestStep(in, channel, from, from + Stretch);
      const float limited = LargestStep(out, channel, from + Latency * 2, from + Latency * 2 + Stretch);
      if (limited > own) ADD_FAILURE() << "step " << limited << " over the sum's " << own << " at sample " << from;
    }
    ++stretches;
  }
  EXPECT_GT(stretches, 1000);
}

}  // namespace
