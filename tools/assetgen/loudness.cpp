#include "tools/assetgen/loudness.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

namespace assetgen::loudness {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr std::size_t kBlock = 17640;  // 400 ms at 44.1 kHz
constexpr std::size_t kHop = 4410;     // 100 ms: blocks overlap by 75 %
constexpr double kAbsoluteGate = -70.0;
constexpr double kRelativeGate = -10.0;
constexpr int kOversampling = 4;
constexpr int kHalfTaps = 8;  // interpolation reaches 8 samples each side

double ToLoudness(double meanSquare) { return -0.691 + 10.0 * std::log10(meanSquare); }

struct BiquadState {
  Biquad f;
  double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
  double Run(double x) {
    const double y = f.b0 * x + f.b1 * x1 + f.b2 * x2 - f.a1 * y1 - f.a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// The squares of the K-weighted channel, for one pass through the sound. A
// looped sound's filters first hear its last second, as they would when it
// comes round again.
std::vector<double> WeightedSquares(const std::vector<float>& channel, bool looped) {
  BiquadState shelf{KWeightingShelf(kSampleRate)};
  BiquadState highPass{KWeightingHighPass(kSampleRate)};
  const std::size_t n = channel.size();
  if (looped) {
    const std::size_t warm = std::min(n, static_cast<std::size_t>(kSampleRate));
    for (std::size_t i = n - warm; i < n; ++i) highPass.Run(shelf.Run(channel[i]));
  }
  std::vector<double> squares(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double y = highPass.Run(shelf.Run(channel[i]));
    squares[i] = y * y;
  }
  return squares;
}

std::vector<const std::vector<float>*> ChannelList(Channels sound) {
  // A mono effect is played on both speakers, so it counts twice, as it sounds.
  if (sound.right == nullptr) return {sound.left, sound.left};
  return {sound.left, sound.right};
}

// The energy of every gating block, summed over the channels.
std::vector<double> BlockEnergies(Channels sound, bool looped) {
  const std::size_t n = sound.left->size();
  std::vector<double> energies;
  if (n == 0) return energies;
  std::vector<double> sum;  // prefix sums of the summed squares
  sum.assign(n + 1, 0.0);
  for (const std::vector<float>* channel : ChannelList(sound)) {
    const std::vector<double> squares = WeightedSquares(*channel, looped);
    double running = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      running += squares[i];
      sum[i + 1] += running;
    }
  }
  auto range = [&](std::size_t from, std::size_t length) {  // circular when looped
    double total = 0.0;
    while (length > 0) {
      const std::size_t take = std::min(length, n - from);
      total += sum[from + take] - sum[from];
      length -= take;
      from = 0;
    }
    return total;
  };
  if (looped) {
    // Every start a hop apart; a block may run over the seam into the start.
    for (std::size_t start = 0; start < n; start += kHop) energies.push_back(range(start, kBlock) / kBlock);
  } else if (n < kBlock) {
    energies.push_back(range(0, n) / kBlock);
  } else {
    for (std::size_t start = 0; start + kBlock <= n; start += kHop) energies.push_back(range(start, kBlock) / kBlock);
  }
  return energies;
}

// Interpolation filter of the oversampler: a Blackman-windowed sinc, cut off
// at the original Nyquist frequency, one row of taps per phase between samples.
using Phase = std::array<double, 2 * kHalfTaps>;
const std::array<Phase, kOversampling>& InterpolationPhases() {
  static const std::array<Phase, kOversampling> phases = [] {
    std::array<Phase, kOversampling> table{};
    for (int p = 0; p < kOversampling; ++p) {
      for (int k = 0; k < 2 * kHalfTaps; ++k) {
        // Tap k weighs sample n + k - (kHalfTaps - 1) for the point n + p / 4.
        const double t = static_cast<double>(k - (kHalfTaps - 1)) - static_cast<double>(p) / kOversampling;
        const double sinc = t == 0.0 ? 1.0 : std::sin(kPi * t) / (kPi * t);
        const double w = (t + kHalfTaps) / (2.0 * kHalfTaps);  // 0..1 across the window
        const double window = 0.42 - 0.5 * std::cos(2.0 * kPi * w) + 0.08 * std::cos(4.0 * kPi * w);
        table[static_cast<std::size_t>(p)][static_cast<std::size_t>(k)] = sinc * window;
      }
    }
    return table;
  }();
  return phases;
}

double ChannelTruePeak(const std::vector<float>& x, bool looped) {
  const auto n = static_cast<std::ptrdiff_t>(x.size());
  if (n == 0) return 0.0;
  const auto& phases = InterpolationPhases();
  // No point between samples exceeds the samples around it by more than the
  // taps' summed magnitude: a stretch whose samples lie under the peak found
  // so far by that margin cannot hold a new one and is skipped.
  double reach = 0.0;
  for (const Phase& taps : phases) {
    double sum = 0.0;
    for (double t : taps) sum += std::fabs(t);
    reach = std::max(reach, sum);
  }
  auto at = [&](std::ptrdiff_t i) -> double {
    if (i >= 0 && i < n) return x[static_cast<std::size_t>(i)];
    if (!looped) return 0.0;
    return x[static_cast<std::size_t>(((i % n) + n) % n)];
  };
  constexpr std::ptrdiff_t kStretch = 256;
  double peak = 0.0;
  for (std::ptrdiff_t from = 0; from < n; from += kStretch) {
    const std::ptrdiff_t to = std::min(n, from + kStretch);
    double high = 0.0;
    for (std::ptrdiff_t j = from - kHalfTaps; j < to + kHalfTaps; ++j) high = std::max(high, std::fabs(at(j)));
    if (high * reach <= peak) continue;
    for (std::ptrdiff_t i = from; i < to; ++i) {
      peak = std::max(peak, std::fabs(static_cast<double>(x[static_cast<std::size_t>(i)])));
      // The points a quarter, a half and three quarters of the way to the next sample.
      for (int p = 1; p < kOversampling; ++p) {
        const Phase& taps = phases[static_cast<std::size_t>(p)];
        double v = 0.0;
        for (int k = 0; k < 2 * kHalfTaps; ++k) v += taps[static_cast<std::size_t>(k)] * at(i + k - (kHalfTaps - 1));
        peak = std::max(peak, std::fabs(v));
      }
    }
  }
  return peak;
}

double ToDecibels(double linear) {
  return linear > 0.0 ? 20.0 * std::log10(linear) : -std::numeric_limits<double>::infinity();
}

}  // namespace

Biquad KWeightingShelf(double rate) {
  // A shelf of about +4 dB above 1.7 kHz: the acoustic effect of the head.
  const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
  const double k = std::tan(kPi * f0 / rate);
  const double vh = std::pow(10.0, gainDb / 20.0);
  const double vb = std::pow(vh, 0.4996667741545416);
  const double a0 = 1.0 + k / q + k * k;
  return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
          2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad KWeightingHighPass(double rate) {
  // A second-order high-pass at 38 Hz: the ear hardly weighs the deepest bass.
  const double f0 = 38.13547087602444, q = 0.5003270373238773;
  const double k = std::tan(kPi * f0 / rate);
  const double a0 = 1.0 + k / q + k * k;
  return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

double IntegratedLoudness(Channels sound, bool looped) {
  const std::vector<double> energies = BlockEnergies(sound, looped);
  double sum = 0.0;
  std::size_t count = 0;
  for (double z : energies) {
    if (z > 0.0 && ToLoudness(z) > kAbsoluteGate) {
      sum += z;
      ++count;
    }
  }
  if (count == 0) return -std::numeric_limits<double>::infinity();
  const double relativeGate = ToLoudness(sum / static_cast<double>(count)) + kRelativeGate;
  sum = 0.0;
  count = 0;
  for (double z : energies) {
    if (z > 0.0 && ToLoudness(z) > kAbsoluteGate && ToLoudness(z) > relativeGate) {
      sum += z;
      ++count;
    }
  }
  return ToLoudness(sum / static_cast<double>(count));
}

double TruePeak(Channels sound, bool looped) {
  double peak = ChannelTruePeak(*sound.left, looped);
  if (sound.right != nullptr) peak = std::max(peak, ChannelTruePeak(*sound.right, looped));
  return ToDecibels(peak);
}

Normalised Normalise(std::vector<float>& left, std::vector<float>* right, bool looped, double target) {
  Normalised result{};
  const Channels sound{&left, right};
  result.before = {IntegratedLoudness(sound, looped), TruePeak(sound, looped)};
  if (!std::isfinite(result.before.loudness)) {  // silence stays silence
    result.after = result.before;
    return result;
  }
  result.gain = std::min(target - result.before.loudness, kTruePeakCeiling - result.before.truePeak);
  const auto factor = static_cast<float>(std::pow(10.0, result.gain / 20.0));
  for (float& s : left) s *= factor;
  if (right != nullptr) {
    for (float& s : *right) s *= factor;
  }
  result.after = {IntegratedLoudness(sound, looped), TruePeak(sound, looped)};
  return result;
}

std::string Describe(const char* name, const Normalised& result) {
  char line[256];
  std::snprintf(line, sizeof line, "%s: %.1f LUFS, %.1f dBTP -> %.1f LUFS, %.1f dBTP (%+.1f dB)", name,
                result.before.loudness, result.before.truePeak, result.after.loudness, result.after.truePeak,
                result.gain);
  return line;
}

}  // namespace assetgen::loudness
