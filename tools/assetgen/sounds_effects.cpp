// The five effects: short, clicks avoided by a soft attack and a faded end.
// Each is built from a few partials and some shaped noise, then brought to
// its own peak level so they sit together at the game's effect volume.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "state/assets.h"
#include "tools/assetgen/loudness.h"
#include "tools/assetgen/sounds_audio_files.h"
#include "tools/assetgen/sounds_music.h"
#include "tools/assetgen/sounds_synth.h"

namespace assetgen {
namespace {

constexpr double kRate = synth::kRate;
constexpr double kTwoPi = 6.283185307179586;

std::vector<float> Silence(double seconds) {
  return std::vector<float>(static_cast<std::size_t>(seconds * kRate), 0.0f);
}

// Attack ramp at the start and a cosine fade at the end.
void Envelope(std::vector<float>& samples, double attack, double fade) {
  const auto rise = static_cast<std::size_t>(attack * kRate);
  const auto fall = std::min(samples.size(), static_cast<std::size_t>(fade * kRate));
  for (std::size_t i = 0; i < rise && i < samples.size(); ++i) {
    samples[i] *= static_cast<float>(static_cast<double>(i) / static_cast<double>(rise));
  }
  for (std::size_t i = 0; i < fall; ++i) {
    const double x = static_cast<double>(i) / static_cast<double>(fall);
    samples[samples.size() - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(3.141592653589793 * x));
  }
}

void Normalize(std::vector<float>& samples, float peak) {
  float high = 1e-9f;
  for (float s : samples) high = std::max(high, std::fabs(s));
  for (float& s : samples) s *= peak / high;
}

void NormalizeStereo(std::vector<float>& left, std::vector<float>& right, float peak) {
  float high = 1e-9f;
  for (std::size_t i = 0; i < left.size(); ++i) high = std::max({high, std::fabs(left[i]), std::fabs(right[i])});
  for (std::size_t i = 0; i < left.size(); ++i) {
    left[i] *= peak / high;
    right[i] *= peak / high;
  }
}

// A resonant band of noise, for the grit of impacts.
class Band {
 public:
  Band(double centre, double q) {
    const double w = kTwoPi * centre / kRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    b0_ = alpha / a0;
    a1_ = -2.0 * std::cos(w) / a0;
    a2_ = (1.0 - alpha) / a0;
  }
  double Process(double x) {
    const double y = b0_ * x - b0_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  double b0_, a1_, a2_;
  double x1_ = 0.0, x2_ = 0.0, y1_ = 0.0, y2_ = 0.0;
};

// Bounce: a round, soft "pon", a sine with a touch of second harmonic and a
// small downward settle of pitch at the strike.
std::vector<float> Pon() {
  std::vector<float> s = Silence(0.24);
  double phase = 0.0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f = 660.0 * (1.0 + 0.10 * std::exp(-t / 0.012));
    phase += kTwoPi * f / kRate;
    const double body = std::sin(phase) + 0.22 * std::sin(2.0 * phase) * std::exp(-t / 0.025) +
                        0.06 * std::sin(3.0 * phase) * std::exp(-t / 0.012);
    s[i] = static_cast<float>(body * std::exp(-t / 0.055));
  }
  Envelope(s, 0.0015, 0.03);
  Normalize(s, 0.6f);
  return s;
}

// A cell that holds: a small bright "pin", inharmonic partials of a struck
// metal bar, quick to fade.
std::vector<float> Pin() {
  std::vector<float> s = Silence(0.32);
  constexpr std::array<double, 5> kRatio = {1.0, 1.0045, 2.756, 5.404, 8.933};
  constexpr std::array<double, 5> kLevel = {0.7, 0.5, 0.45, 0.22, 0.1};
  constexpr std::array<double, 5> kDecay = {0.09, 0.08, 0.045, 0.025, 0.012};
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    double sum = 0.0;
    for (std::size_t p = 0; p < kRatio.size(); ++p) {
      sum += kLevel[p] * std::sin(kTwoPi * 1975.5 * kRatio[p] * t) * std::exp(-t / kDecay[p]);
    }
    s[i] = static_cast<float>(sum);
  }
  Envelope(s, 0.0006, 0.05);
  Normalize(s, 0.5f);
  return s;
}

// A block that breaks: a low thump, a crunch of band-passed noise with a few
// splinters after it, and the ring of the shell.
std::vector<float> Gan() {
  std::vector<float> s = Silence(0.42);
  synth::Noise noise(0x6A4u);
  Band crunch(1700.0, 1.1);
  Band grit(3800.0, 1.6);
  Band splinter(2600.0, 4.0);
  constexpr std::array<double, 4> kRatio = {1.0, 1.593, 2.135, 2.917};
  constexpr std::array<double, 4> kLevel = {0.35, 0.25, 0.18, 0.12};
  // A few late crackles, at fixed moments so the file stays the same.
  constexpr std::array<double, 5> kCrackle = {0.031, 0.052, 0.077, 0.096, 0.131};
  double phase = 0.0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f = 65.0 + 120.0 * std::exp(-t / 0.03);
    phase += kTwoPi * f / kRate;
    const double thump = std::sin(phase) * std::exp(-t / 0.09);
    const double n = noise.Next();
    const double burst = (crunch.Process(n) * 1.8 + grit.Process(n) * 1.2) * std::exp(-t / 0.045);
    double crackle = 0.0;
    for (double c : kCrackle) {
      if (t >= c) crackle += std::exp(-(t - c) / 0.006);
    }
    const double splinters = splinter.Process(n) * crackle * 1.4;
    double shell = 0.0;
    for (std::size_t p = 0; p < kRatio.size(); ++p) {
      shell += kLevel[p] * std::sin(kTwoPi * 415.0 * kRatio[p] * t) * std::exp(-t / (0.11 / (1.0 + static_cast<double>(p) * 0.5)));
    }
    const double mixed = 0.9 * thump + burst + splinters + shell;
    s[i] = static_cast<float>(std::tanh(1.6 * mixed));
  }
  Envelope(s, 0.0008, 0.06);
  Normalize(s, 0.75f);
  return s;
}

// Menu cursor: a short, soft blip that lifts a little.
std::vector<float> Select() {
  std::vector<float> s = Silence(0.09);
  double phase = 0.0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f = 1250.0 + 230.0 * (1.0 - std::exp(-t / 0.015));
    phase += kTwoPi * f / kRate;
    s[i] = static_cast<float>((std::sin(phase) + 0.12 * std::sin(2.0 * phase)) * std::exp(-t / 0.022));
  }
  Envelope(s, 0.002, 0.025);
  Normalize(s, 0.45f);
  return s;
}

// Bonus: a sparkling chime climbing an E major arpeggio, each strike a small
// bell, alternating sides, with glitter on top.
void Samp01(std::vector<float>& left, std::vector<float>& right) {
  left = Silence(1.1);
  right = Silence(1.1);
  constexpr std::array<double, 5> kNotes = {1318.5, 1661.2, 1975.5, 2637.0, 3322.4};  // E6 G#6 B6 E7 G#7
  for (std::size_t n = 0; n < kNotes.size(); ++n) {
    const double onset = 0.055 * static_cast<double>(n);
    const double pan = n % 2 == 0 ? -0.45 : 0.45;
    const double level = 0.8 + 0.05 * static_cast<double>(n);
    const auto first = static_cast<std::size_t>(onset * kRate);
    for (std::size_t i = first; i < left.size(); ++i) {
      const double t = static_cast<double>(i - first) / kRate;
      const double f = kNotes[n];
      // Brightness falls with pitch so the top notes' sidebands stay below the Nyquist limit.
      const double modulation = 1.1 * (kNotes[0] / f) * std::exp(-t / 0.12) * std::sin(kTwoPi * f * 3.5 * t);
      const double bell = std::sin(kTwoPi * f * t + modulation) * std::exp(-t / 0.28) +
                          0.2 * std::sin(kTwoPi * f * 2.756 * t) * std::exp(-t / 0.06);
      const double attack = std::min(1.0, t / 0.002);
      const double v = level * attack * bell;
      left[i] += static_cast<float>(v * (1.0 - pan) * 0.5);
      right[i] += static_cast<float>(v * (1.0 + pan) * 0.5);
    }
  }
  // Glitter: tiny high blips scattered over the rise.
  synth::Noise noise(0x5A3Bu);
  for (int g = 0; g < 14; ++g) {
    const double onset = 0.02 + 0.5 * noise.Unit();
    const double f = 5200.0 + 3500.0 * noise.Unit();
    const double pan = noise.Next();
    const auto first = static_cast<std::size_t>(onset * kRate);
    for (std::size_t i = first; i < left.size() && i < first + 4000; ++i) {
      const double t = static_cast<double>(i - first) / kRate;
      const double v = 0.12 * std::sin(kTwoPi * f * t) * std::exp(-t / 0.018) * std::min(1.0, t / 0.001);
      left[i] += static_cast<float>(v * (1.0 - pan) * 0.5);
      right[i] += static_cast<float>(v * (1.0 + pan) * 0.5);
    }
  }
  Envelope(left, 0.001, 0.25);
  Envelope(right, 0.001, 0.25);
  NormalizeStereo(left, right, 0.6f);
}

}  // namespace

void WriteEffects(const std::filesystem::path& root) {
  // Each effect is shaped to its own peak above; here all of them are brought
  // to one loudness, so a hit sounds as strong as a bounce.
  auto write = [&root](const char* path, std::vector<float> left, std::vector<float> right) {
    const auto levels =
        loudness::Normalise(left, right.empty() ? nullptr : &right, false, loudness::kEffectTarget);
    std::printf("assetgen: %s\n", loudness::Describe(path, levels).c_str());
    WriteWave(root, path, left, right);
  };
  write(assets::BounceSound.path, Pon(), {});
  write(assets::DamageSound.path, Pin(), {});
  write(assets::BreakSound.path, Gan(), {});
  write(assets::CursorSound.path, Select(), {});
  std::vector<float> left, right;
  Samp01(left, right);
  write(assets::BonusSound.path, std::move(left), std::move(right));
}

}  // namespace assetgen
