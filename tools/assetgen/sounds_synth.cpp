/*
 * Renders single notes into stereo sample buffers, and supplies preset patches and two effect
 * processors. RenderNote picks a subtractive, FM, plucked-string or percussion renderer by the
 * patch timbre. Each renderer sizes both buffers from the note's length, draws its randomness from
 * a Noise seeded per note, fills the samples and fades the final samples out. The subtractive and
 * FM renderers recompute pitch, filter and modulation once per 16-sample block and run tight
 * per-sample loops inside it. Reverb and PingPongDelay keep circular-buffer state across Run calls
 * and add their output into the caller's buffers.
 */
#include "tools/assetgen/sounds_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace assetgen::synth {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;
// Seconds per sample, so a frequency times this is a phase step in cycles per sample.
constexpr float kInverseRate = 1.0f / static_cast<float>(kRate);
// ln(1000): an exponential falls by 60 dB after `time` when its time constant is time / this.
constexpr float kSixtyDecibels = 6.9077553f;
// Filters and modulations are refreshed once per block of this many samples.
constexpr int kBlock = 16;

// A power of two, so Sine can wrap its index with a mask instead of a modulo.
constexpr int kSineSize = 4096;

// Built once on first use as a function-local static. It holds one extra entry equal to the first,
// so interpolating from the last slot can read i + 1 without wrapping.
const float* SineTable() {
  static const std::array<float, kSineSize + 1> table = [] {
    std::array<float, kSineSize + 1> values{};
    for (int i = 0; i <= kSineSize; ++i) {
      values[i] = static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * i / kSineSize));
    }
    return values;
  }();
  return table.data();
}

// sin(2 pi phase), phase in cycles of any sign.
inline float Sine(const float* table, float phase) {
  // Takes the floor of x even for negative phases. Truncation rounds toward zero, so x = -2.5
  // gives -2, which is above x and is stepped down to -3, leaving fraction 0.5.
  float x = phase * kSineSize;
  int whole = static_cast<int>(x);
  if (x < static_cast<float>(whole)) --whole;
  const float fraction = x - static_cast<float>(whole);
  // The mask maps any whole, negative ones included on two's-complement ints, into 0..kSineSize-1.
  const int i = whole & (kSineSize - 1);
  return table[i] + fraction * (table[i + 1] - table[i]);
}

// A single subtraction, so the phase must stay non-negative and below 2, meaning callers add steps
// smaller than one cycle.
inline float Wrap(float phase) { return phase >= 1.0f ? phase - 1.0f : phase; }

// Band-limited step correction for saw and pulse edges.
inline float PolyBlep(float t, float dt) {
  // t is the phase and dt the step, both in cycles. Within one step of the wrap this returns a
  // polynomial running from -1 at t = 0 to 0 at t = dt, and from 0 at t = 1 - dt to 1 at t = 1.
  // Subtracting it makes 2t - 1 reach 0 from both sides of the jump.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

inline float Saw(float phase, float dt) { return 2.0f * phase - 1.0f - PolyBlep(phase, dt); }

// Per-sample factor that brings a level down 60 dB over `seconds`, so factor^(seconds*kRate) =
// 0.001. The 1 ms floor keeps zero or negative times from dividing by zero.
float DecayPerSample(float seconds) {
  return std::exp(-kSixtyDecibels / (std::max(seconds, 0.001f) * static_cast<float>(kRate)));
}

// Coefficient c for a one-pole lowpass y += c * (x - y), with the cutoff capped at 20 kHz. A
// higher cutoff brings c nearer 1, which means less smoothing.
float OnePoleCoefficient(float hertz) {
  return 1.0f - std::exp(-kTwoPi * std::min(hertz, 20000.0f) * kInverseRate);
}

// Trapezoidal state-variable filter; stable under fast cutoff changes.
class Svf {
 public:
  // The cutoff is clamped to between 16 Hz and 0.45 of the rate so the tangent stays finite.
  // Resonance is capped at 0.97, which keeps the damping k at 0.06 or above.
  void Set(float cutoff, float resonance) {
    const float limited = std::clamp(cutoff, 16.0f, 0.45f * static_cast<float>(kRate));
    const float g = std::tan(kPi * limited * kInverseRate);
    k_ = 2.0f - 2.0f * std::clamp(resonance, 0.0f, 0.97f);
    a1_ = 1.0f / (1.0f + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
  }
  // Advances both integrator states by one sample and returns the output chosen by mode. High-pass
  // is the input minus the damped band and the low outputs.
  float Process(float v0, FilterMode mode) {
    const float v3 = v0 - ic2_;
    const float v1 = a1_ * ic1_ + a2_ * v3;
    const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0f * v1 - ic1_;
    ic2_ = 2.0f * v2 - ic2_;
    switch (mode) {
      case FilterMode::LowPass: return v2;
      case FilterMode::BandPass: return v1;
      case FilterMode::HighPass: return v0 - k_ * v1 - v2;
    }
    // Reached only for a mode value outside the three listed, and falls back to low-pass.
    return v2;
  }

 private:
  // Before Set is called, the coefficients make low-pass and band-pass output zero while high-pass
  // returns the input unchanged.
  float ic1_ = 0.0f, ic2_ = 0.0f, k_ = 2.0f, a1_ = 1.0f, a2_ = 0.0f, a3_ = 0.0f;
};

// Attack, decay towards sustain, release from the gate on (unless the voice rings).
class Envelope {
 public:
  // attackStep_ is a linear rise per sample, with the attack floored at 0.5 ms. For ringing voices
  // gateSamples_ is -1, which the counter starting at 0 never equals, so release never begins.
  Envelope(const Patch& patch, float gate, bool ring)
      : attackStep_(1.0f / (std::max(patch.attack, 0.0005f) * static_cast<float>(kRate))),
        decayFactor_(DecayPerSample(patch.decay)),
        releaseFactor_(DecayPerSample(patch.release)),
        sustain_(patch.sustain),
        gateSamples_(ring ? -1 : static_cast<long>(gate * static_cast<float>(kRate))) {}

  float Next() {
    // Release starts at the gate sample whatever the current stage, even mid-attack, and falls
    // from the level reached.
    if (sample_++ == gateSamples_) stage_ = 3;
    switch (stage_) {
      case 0:
        level_ += attackStep_;
        if (level_ >= 1.0f) {
          level_ = 1.0f;
          // Decay tracks the distance above sustain, so the level approaches sustain exponentially
          // rather than zero. With sustain 0.8, excess starts at 0.2.
          excess_ = 1.0f - sustain_;
          stage_ = 1;
        }
        break;
      case 1:
        excess_ *= decayFactor_;
        level_ = sustain_ + excess_;
        break;
      // Stage 3, release: the level falls 60 dB over patch.release.
      default:
        level_ *= releaseFactor_;
        break;
    }
    return level_;
  }

  // Full length of a note with this envelope, tail included.
  static float Seconds(const Patch& patch, float gate, bool ring) {
    // Attack plus decay is when the decay has fallen 60 dB. With zero sustain the note is silent
    // from then on, so it is cut there if that comes before gate plus release. For PluckSynth with
    // gate 0.5 that is min(0.7, 0.902) = 0.7 s.
    const float decayed = patch.attack + patch.decay;
    if (ring) return decayed;
    float seconds = gate + patch.release;
    if (patch.sustain <= 0.0f) seconds = std::min(seconds, decayed);
    return seconds;
  }

 private:
  float attackStep_, decayFactor_, releaseFactor_, sustain_;
  long gateSamples_;
  long sample_ = 0;
  int stage_ = 0;
  float level_ = 0.0f, excess_ = 0.0f;
};

// At least 2 ms, plus one sample, so 1 s gives kRate + 1 samples.
std::size_t SamplesFor(float seconds) {
  return static_cast<std::size_t>(std::max(seconds, 0.002f) * static_cast<float>(kRate)) + 1;
}

// A short fade at the very end so a cut tail never clicks.
void FadeTail(std::vector<float>& left, std::vector<float>& right) {
  // Fades up to 256 final samples linearly: the last sample gets gain 0 and the one before it
  // 1/256. Indices come from left's size, so right must be at least as long; every renderer
  // resizes both to the same n.
  const std::size_t count = std::min<std::size_t>(left.size(), 256);
  for (std::size_t i = 0; i < count; ++i) {
    const float g = static_cast<float>(i) / static_cast<float>(count);
    left[left.size() - 1 - i] *= g;
    right[right.size() - 1 - i] *= g;
  }
}

// Which oscillators a subtractive voice uses; the inner loop is compiled once
// per combination so that no unused oscillator costs anything per sample.
enum OscillatorMask : int { kSaw = 1, kSquare = 2, kTriangle = 4, kSine = 8 };

struct OscillatorLevels {
  float saw, square, triangle, sine;
};

// Adds one unison voice over `count` samples into the block sums.
template <int Mask>
void VoiceBlock(const float* table, const OscillatorLevels& levels, float& phase, float dt, float gainLeft,
                float gainRight, float* sumLeft, float* sumRight, int count) {
  // Reciprocal of the step, used to express the phase in steps for the correction windows. dt is
  // assumed positive.
  const float inverse = 1.0f / dt;
  float ph = phase;
  for (int j = 0; j < count; ++j) {
    float s = 0.0f;
    if constexpr ((Mask & (kSaw | kSquare)) != 0) {
      // Branch-free band-limited saw: the corrections near both ends of the cycle.
      const float a = ph * inverse;
      const float b = (ph - 1.0f) * inverse;
      float blep = ph < dt ? a + a - a * a - 1.0f : 0.0f;
      blep = ph > 1.0f - dt ? b * b + b + b + 1.0f : blep;
      const float saw = 2.0f * ph - 1.0f - blep;
      if constexpr ((Mask & kSaw) != 0) s += levels.saw * saw;
      if constexpr ((Mask & kSquare) != 0) {
        // The square is the saw minus a copy shifted half a cycle, so both edges arrive already
        // corrected. At ph 0.25 it is -0.5 - 0.5 = -1 and at ph 0.75 it is +1, then it is scaled
        // by 0.7.
        float q = ph + 0.5f;
        q = q >= 1.0f ? q - 1.0f : q;
        const float qa = q * inverse;
        const float qb = (q - 1.0f) * inverse;
        float qblep = q < dt ? qa + qa - qa * qa - 1.0f : 0.0f;
        qblep = q > 1.0f - dt ? qb * qb + qb + qb + 1.0f : qblep;
        s += levels.square * 0.7f * (saw - (2.0f * q - 1.0f - qblep));
      }
    }
    // 4|ph - 0.5| - 1 is 1 at ph 0 and -1 at ph 0.5.
    if constexpr ((Mask & kTriangle) != 0) s += levels.triangle * (4.0f * std::fabs(ph - 0.5f) - 1.0f);
    if constexpr ((Mask & kSine) != 0) s += levels.sine * Sine(table, ph);
    ph += dt;
    ph = ph >= 1.0f ? ph - 1.0f : ph;
    sumLeft[j] += s * gainLeft;
    sumRight[j] += s * gainRight;
  }
  // Writing the phase back lets the next block continue this voice without a jump.
  phase = ph;
}

using VoiceBlockFunction = void (*)(const float*, const OscillatorLevels&, float&, float, float, float, float*,
                                    float*, int);

// Expands to an array whose entry m points at VoiceBlock<m>. A runtime mask of the four oscillator
// bits indexes straight to the matching instantiation, and 16 entries cover every combination.
template <int... Masks>
constexpr std::array<VoiceBlockFunction, sizeof...(Masks)> VoiceBlockTable(std::integer_sequence<int, Masks...>) {
  return {&VoiceBlock<Masks>...};
}

// The unison voices of a subtractive patch: each detuned and panned by its
// place in the spread, starting at a random phase.
struct Unison {
  int voices = 1;
  bool stereo = false;
  // Per-voice phase, frequency ratio and left/right gain, for at most 8 voices.
  std::array<float, 8> phase{}, ratio{}, gainLeft{}, gainRight{};
};

Unison SpreadVoices(const Patch& p, Noise& noise) {
  Unison u;
  // Voice counts outside 1..8 are clamped, which keeps the 8-slot arrays in range.
  u.voices = std::clamp(p.unison, 1, 8);
  const int voices = u.voices;
  // Equal-power sum: each voice is scaled by 1/sqrt(voices), so 4 voices get 0.5 each.
  const float norm = 1.0f / std::sqrt(static_cast<float>(voices));
  u.stereo = p.width > 0.0f && voices > 1;
  for (int v = 0; v < voices; ++v) {
    // position runs from -0.5 to 0.5 across the voices, for example -0.5, 0 and 0.5 for three.
    // Detune is in cents across the whole spread, so detune 14 puts the outer voices at ±7 cents.
    const float position = voices == 1 ? 0.0f : static_cast<float>(v) / static_cast<float>(voices - 1) - 0.5f;
    u.ratio[v] = std::exp2(p.detune * position / 1200.0f);
    const float pan = p.width * 2.0f * position;
    // Constant-power pan, sqrt((1 ∓ pan) / 2), with pan between -width and width. Mono voices put
    // all their level on the left gain and zero on the right, because the mono path reads only the
    // left sum.
    u.gainLeft[v] = norm * (u.stereo ? std::sqrt(0.5f * (1.0f - pan)) : 1.0f);
    u.gainRight[v] = norm * (u.stereo ? std::sqrt(0.5f * (1.0f + pan)) : 0.0f);
    // Each start phase is drawn from noise, so the seed fixes it.
    u.phase[v] = noise.Unit();
  }
  return u;
}

// The oscillator phase step per sample at time t, vibrato included.
float PitchStep(const Patch& p, const float* table, float frequency, float t) {
  float vibratoCents = 0.0f;
  if (p.vibrato > 0.0f) {
    // Vibrato fades in linearly over 0.5 s after vibratoDelay. With StringPad's delay of 0.4 s it
    // reaches full depth at 0.9 s.
    const float fade = std::clamp((t - p.vibratoDelay) * 2.0f, 0.0f, 1.0f);
    vibratoCents = p.vibrato * fade * Sine(table, p.vibratoRate * t);
  }
  // Vibrato is in cents, so 1200 cents doubles the step. The result is in cycles per sample.
  return frequency * std::exp2(vibratoCents / 1200.0f) * kInverseRate;
}

// Sub-octave sine and noise, shared by both sides, added into the block sums.
void AddSubAndNoise(const Patch& p, const float* table, Noise& noise, float& subPhase, float base, float* sumLeft,
                    float* sumRight, int count) {
  // The sub sine runs at half the base step, an octave down, and ignores the unison ratios. Both
  // parts go equally into each sum at 0.7071; in mono only the left sum is read.
  for (int j = 0; j < count; ++j) {
    float shared = 0.0f;
    if (p.sub != 0.0f) {
      shared += p.sub * Sine(table, subPhase);
      subPhase = Wrap(subPhase + 0.5f * base);
    }
    if (p.noise != 0.0f) shared += p.noise * noise.Next();
    sumLeft[j] += shared * 0.7071f;
    sumRight[j] += shared * 0.7071f;
  }
}

// Filters a block of sums through the envelope into the output; without a
// right filter the voice is mono and everything was gathered in the left sum.
void FilterBlock(FilterMode mode, Envelope& envelope, float velocity, Svf* filterRight, Svf& filterLeft,
                 const float* sumLeft, const float* sumRight, float* left, float* right, int count) {
  // The envelope advances once per sample here, so this must see every sample of the note in
  // order. Velocity scales amplitude linearly.
  for (int j = 0; j < count; ++j) {
    const float amp = envelope.Next() * velocity;
    if (filterRight != nullptr) {
      left[j] = amp * filterLeft.Process(sumLeft[j], mode);
      right[j] = amp * filterRight->Process(sumRight[j], mode);
    } else {
      const float mono = amp * filterLeft.Process(sumLeft[j], mode);
      left[j] = mono;
      right[j] = mono;
    }
  }
}

void RenderSubtractive(const Patch& p, float frequency, float gate, float velocity,
                       std::uint32_t seed, std::vector<float>& left, std::vector<float>& right) {
  // Built at compile time: one inner-loop function for each oscillator mask.
  static constexpr auto kVoiceBlocks = VoiceBlockTable(std::make_integer_sequence<int, 16>{});
  const float* table = SineTable();
  // Subtractive notes never ring, so they always release at the gate.
  const std::size_t n = SamplesFor(Envelope::Seconds(p, gate, false));
  left.resize(n);
  right.resize(n);
  Noise noise(seed);
  Envelope envelope(p, gate, false);
  // SpreadVoices draws the unison phases from noise before the LFO phase below. This draw order is
  // what fixes the output for a given seed.
  Unison u = SpreadVoices(p, noise);
  const bool stereo = u.stereo;
  const int mask = (p.saw != 0.0f ? kSaw : 0) | (p.square != 0.0f ? kSquare : 0) |
                   (p.triangle != 0.0f ? kTriangle : 0) | (p.sine != 0.0f ? kSine : 0);
  const VoiceBlockFunction voiceBlock = kVoiceBlocks[mask];
  const OscillatorLevels levels{p.saw, p.square, p.triangle, p.sine};
  float subPhase = 0.0f;
  const float lfoPhase = noise.Unit();
  // Key tracking scales the cutoff by (frequency / 261.63)^keyTrack, relative to middle C, so an
  // octave up with keyTrack 0.5 multiplies it by about 1.41. Velocity 0.5 multiplies it by 2^-0.4,
  // about 0.76.
  const float keyed = p.cutoff * std::pow(frequency / 261.63f, p.keyTrack) *
                      std::exp2(0.8f * (velocity - 1.0f));
  // A time constant at which the filter envelope's octave offset falls 60 dB over filterDecay.
  const float filterTau = std::max(p.filterDecay, 0.001f) / kSixtyDecibels;
  Svf filterLeft, filterRight;
  std::array<float, kBlock> sumLeft{}, sumRight{};

  for (std::size_t start = 0; start < n; start += kBlock) {
    const float t = static_cast<float>(start) * kInverseRate;
    const float base = PitchStep(p, table, frequency, t);
    // Cutoff offset in octaves. filterEnv 2.2 starts the cutoff about 4.6 times the keyed value,
    // then it falls back.
    float octaves = p.filterEnv * std::exp(-t / filterTau);
    if (p.lfoDepth > 0.0f) octaves += p.lfoDepth * Sine(table, lfoPhase + p.lfoRate * t);
    const float cutoff = keyed * std::exp2(octaves);
    filterLeft.Set(cutoff, p.resonance);
    // The right filter is tuned and used only for stereo voices.
    if (stereo) filterRight.Set(cutoff, p.resonance);

    // The final block may be shorter than kBlock.
    const int count = static_cast<int>(std::min<std::size_t>(kBlock, n - start));
    sumLeft.fill(0.0f);
    sumRight.fill(0.0f);
    // With no oscillators enabled, as in Wind, only the sub and noise parts fill the sums.
    if (mask != 0) {
      for (int v = 0; v < u.voices; ++v) {
        // Each voice steps at the shared base step times its detune ratio.
        voiceBlock(table, levels, u.phase[v], base * u.ratio[v], u.gainLeft[v], u.gainRight[v], sumLeft.data(),
                   sumRight.data(), count);
      }
    }
    if (p.sub != 0.0f || p.noise != 0.0f) {
      AddSubAndNoise(p, table, noise, subPhase, base, sumLeft.data(), sumRight.data(), count);
    }
    FilterBlock(p.filterMode, envelope, velocity, stereo ? &filterRight : nullptr, filterLeft, sumLeft.data(),
                sumRight.data(), left.data() + start, right.data() + start, count);
  }
  FadeTail(left, right);
}

// One FM operator pair over a block; the strike modulator only while it still sounds.
template <bool Strike>
void FmBlock(const float* table, float& carrier, float& modulator, float& strike, float step, float ratio,
             float ratio2, float index, float index2, float* out, int count) {
  // Phases are copied into locals and written back at the end, so consecutive blocks join without
  // a jump.
  float c = carrier, m = modulator, k = strike;
  const float modStep = step * ratio;
  const float strikeStep = step * ratio2;
  for (int j = 0; j < count; ++j) {
    // index arrives already divided by 2π, because Sine takes phase in cycles. Adding index times
    // sine to a phase in cycles therefore shifts it by p.index radians at full strength.
    float phaseMod = index * Sine(table, m);
    if constexpr (Strike) {
      phaseMod += index2 * Sine(table, k);
      k += strikeStep;
      // Dropping the integer part, rather than using Wrap, copes with steps larger than a cycle at
      // high ratios.
      k -= static_cast<float>(static_cast<int>(k));
    }
    out[j] = Sine(table, c + phaseMod);
    // The carrier step is below one cycle, so a single Wrap is enough.
    c = Wrap(c + step);
    m += modStep;
    m -= static_cast<float>(static_cast<int>(m));
  }
  carrier = c;
  modulator = m;
  strike = k;
}

void RenderFm(const Patch& p, float frequency, float gate, float velocity, std::uint32_t seed,
              std::vector<float>& left, std::vector<float>& right) {
  const float* table = SineTable();
  // Ringing FM notes last attack plus decay regardless of the gate.
  const std::size_t n = SamplesFor(Envelope::Seconds(p, gate, p.ring));
  left.resize(n);
  right.resize(n);
  Noise noise(seed);
  Envelope envelope(p, gate, p.ring);
  // Two slightly detuned operator pairs, one per side, give a bell its shimmer.
  const int sides = p.detune > 0.0f ? 2 : 1;
  std::array<float, 2> carrier{}, modulator{}, strike{}, step{};
  for (int s = 0; s < sides; ++s) {
    // Each side is offset by half the detune in cents, so detune 4 gives -2 and +2 cents.
    const float cents = sides == 1 ? 0.0f : (s == 0 ? -0.5f : 0.5f) * p.detune;
    step[s] = frequency * std::exp2(cents / 1200.0f) * kInverseRate;
    // Random phases are drawn per side, in this order, from the seed.
    carrier[s] = noise.Unit();
    modulator[s] = noise.Unit();
    strike[s] = noise.Unit();
  }
  const float indexTau = std::max(p.indexDecay, 0.001f) / kSixtyDecibels;
  // The strike modulator fades with a fixed 12 ms time constant.
  const float strikeTau = 0.012f;
  // width 1 keeps the sides apart, and width 0 mixes each side fully into the other. norm keeps
  // the level: width 0.6 gives cross 0.4 and norm 1/1.4.
  const float cross = 1.0f - std::clamp(p.width, 0.0f, 1.0f);
  const float norm = 1.0f / (1.0f + cross);
  const float scale = 1.0f / kTwoPi;
  std::array<std::array<float, kBlock>, 2> out{};
  std::array<float, kBlock> amp{};
  for (std::size_t start = 0; start < n; start += kBlock) {
    const float t = static_cast<float>(start) * kInverseRate;
    // The index falls exponentially from full to indexFloor of full over indexDecay. Velocity 0 to
    // 1 scales it from 0.6 to 1.0 of that.
    const float index = scale * p.index * (p.indexFloor + (1.0f - p.indexFloor) * std::exp(-t / indexTau)) *
                        (0.6f + 0.4f * velocity);
    const float index2 = scale * p.index2 * std::exp(-t / strikeTau);
    const int count = static_cast<int>(std::min<std::size_t>(kBlock, n - start));
    // Envelope values for the block are taken first, so both sides share them.
    for (int j = 0; j < count; ++j) amp[j] = envelope.Next() * velocity;
    for (int s = 0; s < sides; ++s) {
      // Once the strike index falls below 1e-5 the cheaper variant runs and the strike phase stays
      // where it is.
      if (index2 > 1e-5f) {
        FmBlock<true>(table, carrier[s], modulator[s], strike[s], step[s], p.ratio, p.ratio2, index, index2,
                      out[s].data(), count);
      } else {
        FmBlock<false>(table, carrier[s], modulator[s], strike[s], step[s], p.ratio, p.ratio2, index, index2,
                       out[s].data(), count);
      }
    }
    float* l = left.data() + start;
    float* r = right.data() + start;
    if (sides == 1) {
      // One operator pair: the same signal goes to both channels.
      for (int j = 0; j < count; ++j) l[j] = r[j] = amp[j] * out[0][j];
    } else {
      for (int j = 0; j < count; ++j) {
        l[j] = amp[j] * norm * (out[0][j] + cross * out[1][j]);
        r[j] = amp[j] * norm * (out[1][j] + cross * out[0][j]);
      }
    }
  }
  FadeTail(left, right);
}

void RenderString(const Patch& p, float frequency, float gate, float velocity, std::uint32_t seed,
                  std::vector<float>& left, std::vector<float>& right) {
  const std::size_t n = SamplesFor(Envelope::Seconds(p, gate, p.ring));
  left.resize(n);
  right.resize(n);
  Noise noise(seed);
  // The two-tap damping filter delays by `tap` samples; the line makes up the rest.
  const float tap = 0.5f - 0.4f * std::clamp(p.brightness, 0.0f, 1.0f);
  const float period = static_cast<float>(kRate) / frequency;
  // The loop's total delay, line plus tap, matches one period. The line is never shorter than 2
  // samples.
  const float delay = std::max(period - tap, 2.0f);
  // Four samples of slack keep both interpolation reads, at whole and whole + 1 samples back,
  // inside the buffer.
  const std::size_t size = static_cast<std::size_t>(delay) + 4;
  std::vector<float> line(size, 0.0f);
  // Per-pass gain. Over decay seconds the wave circulates decay × frequency times, so the total
  // drop is 10^-3, or 60 dB.
  const float loss = std::pow(10.0f, -3.0f / (std::max(p.decay, 0.05f) * frequency));
  // Excitation: a burst of noise one period long, darkened by the brightness
  // and shaped by a smooth window so the pluck has body rather than a click.
  const std::size_t burst = static_cast<std::size_t>(period);
  std::vector<float> excitation(burst);
  // Two one-pole stages darken the noise. Their cutoff rises with brightness and velocity, from
  // 600 Hz up to 5600 Hz.
  const float colour = OnePoleCoefficient(600.0f + 5000.0f * p.brightness * velocity);
  float low = 0.0f, lower = 0.0f, mean = 0.0f;
  for (std::size_t i = 0; i < burst; ++i) {
    low += colour * (noise.Next() - low);
    lower += colour * (low - lower);
    const float x = (static_cast<float>(i) + 0.5f) / static_cast<float>(burst);
    excitation[i] = lower * 2.0f * std::sin(kPi * x);
    mean += excitation[i];
  }
  // The mean is removed so the string holds no DC offset. The max guards a zero-length burst when
  // the period is under one sample.
  mean /= static_cast<float>(std::max<std::size_t>(burst, 1));
  for (float& e : excitation) e = (e - mean) * velocity * 1.6f;

  // The string's own loss shapes the decay, so the envelope only gates the note. An instant attack
  // and full sustain leave only the release.
  Patch releaseOnly = p;
  releaseOnly.attack = 0.0005f;
  releaseOnly.sustain = 1.0f;
  Envelope envelope(releaseOnly, gate, p.ring);
  const std::size_t whole = static_cast<std::size_t>(delay);
  const float fraction = delay - static_cast<float>(whole);
  std::size_t write = 0;
  float previous = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    // Adding size before subtracting avoids unsigned underflow. r1 lies one sample further back,
    // so fraction interpolates between whole and whole + 1 samples of delay.
    std::size_t r0 = write + size - whole;
    std::size_t r1 = r0 - 1;
    r0 %= size;
    r1 %= size;
    const float delayed = line[r0] + fraction * (line[r1] - line[r0]);
    // A two-tap average of this and the previous delayed sample, which gives lowpass damping plus
    // `tap` samples of delay.
    const float damped = (1.0f - tap) * delayed + tap * previous;
    previous = delayed;
    // The excitation is added over the first burst samples, on top of the feedback.
    const float y = (i < burst ? excitation[i] : 0.0f) + loss * damped;
    line[write] = y;
    write = write + 1 == size ? 0 : write + 1;
    const float out = y * envelope.Next();
    left[i] = out;
    right[i] = out;
  }
  FadeTail(left, right);
}

// An exponential fall with time constant `tau` seconds, one sample at a time.
class Fall {
 public:
  // Time constants are floored at 0.1 ms.
  explicit Fall(float tau) : factor_(std::exp(-kInverseRate / std::max(tau, 1e-4f))) {}
  // Returns the current value before decaying it, so the first call returns 1.
  float Next() {
    const float v = value_;
    value_ *= factor_;
    return v;
  }

 private:
  float factor_;
  float value_ = 1.0f;
};

// Percussion shares one frame: an exponential body, a noise part and a filter.
// One hit being played holds the state every timbre's sample draws on.
class DrumHit {
 public:
  // Holds the patch by reference, so the Patch must outlive the hit. The members are declared in
  // the order this list uses, which lets noise_ exist before the body draws the metal phases.
  DrumHit(const Patch& p, float frequency, float gate, std::uint32_t seed)
      : p_(p), frequency_(frequency), noise_(seed), pitchFall_(p.pitchTime), bodyFall_(0.25f * p.decay),
        overtoneFall_(0.15f * p.decay) {
    filter_.Set(p.cutoff, p.resonance);
    // A fixed 14 kHz, non-resonant lowpass used to soften shakers and cymbals.
    smooth_.Set(14000.0f, 0.0f);
    decayFactor_ = DecayPerSample(p.decay);
    attackSamples_ = std::max(p.attack, 0.0005f) * static_cast<float>(kRate);
    for (float& m : metalPhase_) m = noise_.Unit();
    for (int h = 0; h < 5; ++h) {
      headEnv_[h] = kDrumLevel[h];
      // Timpani head mode h decays over decay / (1 + 0.8h), so mode 4 dies 4.2 times faster than
      // mode 0.
      headFactor_[h] = DecayPerSample(p.decay / (1.0f + 0.8f * static_cast<float>(h)));
    }
    gateSamples_ = static_cast<std::size_t>(gate * static_cast<float>(kRate));
    riserRelease_ = DecayPerSample(p.release);
  }

  // Sample i of the hit, before the velocity.
  float Next(std::size_t i) {
    // A linear ramp reaching 1 at attackSamples. The + 1 makes sample 0 non-zero.
    const float attack = std::min(1.0f, (static_cast<float>(i) + 1.0f) / attackSamples_);
    const Parts parts = Sound(i);
    // The riser bypasses the tone mix and env_, because it carries its own level.
    float out = parts.noisy;
    if (p_.timbre != Timbre::Riser) {
      // tone crossfades the body and noisy parts. env_ falls 60 dB over decay.
      out = ((1.0f - p_.tone) * parts.body + p_.tone * parts.noisy) * env_ * attack;
      env_ *= decayFactor_;
    }
    // A gentle top cut takes the edge off the noisiest drums.
    if (p_.timbre == Timbre::Shaker || p_.timbre == Timbre::Cymbal) out = smooth_.Process(out, FilterMode::LowPass);
    return out;
  }

 private:
  // Six square oscillators at the classic inharmonic ratios make the metal of hats and cymbals.
  static constexpr std::array<float, 6> kMetal = {1.0f, 1.4471f, 1.6170f, 1.9265f, 2.5028f, 2.6637f};
  // Frequency ratios and starting levels for the five timpani head modes.
  static constexpr std::array<float, 5> kDrumHead = {1.0f, 1.504f, 1.742f, 2.0f, 2.245f};
  static constexpr std::array<float, 5> kDrumLevel = {1.0f, 0.5f, 0.3f, 0.22f, 0.12f};

  struct Parts {
    float body = 0.0f;
    float noisy = 0.0f;
  };

  // Kick and Tom, HiHat and Cymbal, and Shaker and Rim share generators. Any unlisted timbre
  // yields silence.
  Parts Sound(std::size_t i) {
    switch (p_.timbre) {
      case Timbre::Kick:
      case Timbre::Tom: return Struck();
      case Timbre::Snare: return Snare();
      case Timbre::HiHat:
      case Timbre::Cymbal: return Metal();
      case Timbre::Clap: return Clap(i);
      case Timbre::Shaker:
      case Timbre::Rim: return Ringing();
      case Timbre::Timpani: return Timpani();
      case Timbre::Riser: return Riser(i);
      default: return {};
    }
  }

  // A falling sine and a click.
  Parts Struck() {
    // The pitch starts 2^pitchDrop times the frequency and falls toward it, so a kick with
    // pitchDrop 2.2 starts about 4.6 times higher.
    const float f = frequency_ * std::exp2(p_.pitchDrop * pitchFall_.Next());
    const float body = Sine(table_, phase_);
    phase_ = Wrap(phase_ + f * kInverseRate);
    // Noise with a 4 ms fall, lowpassed at the patch cutoff, gives the click.
    return {body, filter_.Process(noise_.Next() * click_.Next(), FilterMode::LowPass)};
  }

  Parts Snare() {
    const float f = frequency_ * std::exp2(p_.pitchDrop * pitchFall_.Next());
    const float body =
        Sine(table_, phase_) * bodyFall_.Next() + 0.5f * Sine(table_, overtonePhase_) * overtoneFall_.Next();
    phase_ = Wrap(phase_ + f * kInverseRate);
    overtonePhase_ = Wrap(overtonePhase_ + 1.62f * f * kInverseRate);
    return {body, filter_.Process(noise_.Next(), p_.filterMode)};
  }

  Parts Metal() {
    float metal = 0.0f;
    for (int m = 0; m < 6; ++m) {
      // Each oscillator is a square: +1 in the first half of its cycle and -1 in the second.
      metal += metalPhase_[m] < 0.5f ? 1.0f : -1.0f;
      metalPhase_[m] = Wrap(metalPhase_[m] + frequency_ * kMetal[m] * kInverseRate);
    }
    const float mixed = (1.0f - p_.tone) * metal * 0.3f + p_.tone * noise_.Next();
    return {0.0f, filter_.Process(mixed, FilterMode::HighPass)};
  }

  // Three quick slaps, then the room.
  Parts Clap(std::size_t i) {
    float hits = 0.0f;
    for (std::size_t k = 0; k < slaps_.size(); ++k) {
      // Slap k starts at k × 9 ms. A Fall advances only when called, so each slap decays from its
      // own onset.
      if (i >= static_cast<std::size_t>(0.009f * static_cast<float>(k) * static_cast<float>(kRate))) {
        hits += slaps_[k].Next();
      }
    }
    // After 20 ms the filtered noise continues at a constant level as the room, under the drum
    // envelope.
    const float room = i > static_cast<std::size_t>(0.02f * static_cast<float>(kRate)) ? 1.0f : 0.0f;
    return {0.0f, filter_.Process(noise_.Next(), FilterMode::BandPass) * (hits * 1.5f + room)};
  }

  Parts Ringing() {
    const float body = Sine(table_, phase_) * ring_.Next();
    phase_ = Wrap(phase_ + frequency_ * kInverseRate);
    return {body, filter_.Process(noise_.Next(), p_.filterMode)};
  }

  Parts Timpani() {
    // The pitch starts 1.5% sharp and settles with a 0.15 s time constant.
    const float tuning = (1.0f + 0.015f * drift_.Next()) * frequency_ * kInverseRate;
    float body = 0.0f;
    for (int h = 0; h < 5; ++h) {
      body += headEnv_[h] * Sine(table_, headPhase_[h]);
      headPhase_[h] = Wrap(headPhase_[h] + kDrumHead[h] * tuning);
      headEnv_[h] *= headFactor_[h];
    }
    // A mallet noise burst with a 20 ms fall.
    return {body, filter_.Process(noise_.Next(), FilterMode::LowPass) * mallet_.Next() * 3.0f};
  }

  // Filtered noise opening up over the gate, then fading.
  Parts Riser(std::size_t i) {
    // Rises from 0 to 1 over the gate. The max keeps a zero gate from dividing by zero.
    const float progress =
        std::min(1.0f, static_cast<float>(i) / std::max(static_cast<float>(gateSamples_), 1.0f));
    // Retuned every kBlock samples, sweeping up by filterEnv octaves. The Riser preset goes from
    // 400 Hz to 6400 Hz.
    if ((i & (kBlock - 1)) == 0) filter_.Set(p_.cutoff * std::exp2(p_.filterEnv * progress), p_.resonance);
    if (i > gateSamples_) riserLevel_ *= riserRelease_;
    // Squaring the progress makes the swell start slowly.
    return {0.0f, filter_.Process(noise_.Next(), FilterMode::BandPass) * progress * progress * riserLevel_};
  }

  const Patch& p_;
  float frequency_;
  const float* table_ = SineTable();
  Noise noise_;
  Svf filter_;
  Svf smooth_;
  float decayFactor_ = 1.0f;
  float attackSamples_ = 1.0f;
  float phase_ = 0.0f;
  float overtonePhase_ = 0.0f;
  float env_ = 1.0f;
  std::array<float, 6> metalPhase_{};
  std::array<float, 5> headPhase_{}, headEnv_{}, headFactor_{};
  std::size_t gateSamples_ = 0;
  Fall pitchFall_, click_{0.004f}, bodyFall_, overtoneFall_;
  Fall ring_{0.012f}, drift_{0.15f}, mallet_{0.02f};
  std::array<Fall, 3> slaps_ = {Fall(0.004f), Fall(0.004f), Fall(0.004f)};
  float riserRelease_ = 1.0f;
  float riserLevel_ = 1.0f;
};

void RenderDrum(const Patch& p, float frequency, float gate, float velocity, std::uint32_t seed,
                std::vector<float>& left, std::vector<float>& right) {
  // Only the riser uses the gate. Other drums last attack plus decay whatever the gate.
  const float seconds = p.timbre == Timbre::Riser ? gate + p.release : p.attack + p.decay;
  const std::size_t n = SamplesFor(seconds);
  left.resize(n);
  right.resize(n);
  DrumHit hit(p, frequency, gate, seed);
  for (std::size_t i = 0; i < n; ++i) left[i] = right[i] = hit.Next(i) * velocity;
  FadeTail(left, right);
}

}  // namespace

// Equal temperament from A4: 69 gives 440 Hz and 60 gives about 261.63 Hz.
float MidiToFrequency(float pitch) { return 440.0f * std::exp2((pitch - 69.0f) / 12.0f); }

void RenderNote(const Patch& patch, float frequency, float gate, float velocity, std::uint32_t seed,
                std::vector<float>& left, std::vector<float>& right) {
  switch (patch.timbre) {
    case Timbre::Subtractive: RenderSubtractive(patch, frequency, gate, velocity, seed, left, right); break;
    case Timbre::Fm: RenderFm(patch, frequency, gate, velocity, seed, left, right); break;
    case Timbre::String: RenderString(patch, frequency, gate, velocity, seed, left, right); break;
    // Every timbre not handled above is rendered as percussion.
    default: RenderDrum(patch, frequency, gate, velocity, seed, left, right); break;
  }
  // Applied after rendering, so a level above 1 can lift samples beyond ±1.
  if (patch.level != 1.0f) {
    for (float& s : left) s *= patch.level;
    for (float& s : right) s *= patch.level;
  }
}

// ---- Presets --------------------------------------------------------------

Patch SoftPad() {
  Patch p;
  p.attack = 1.2f; p.decay = 3.0f; p.sustain = 0.8f; p.release = 2.5f;
  p.saw = 0.8f; p.triangle = 0.4f; p.unison = 3; p.detune = 14.0f; p.width = 0.8f;
  p.cutoff = 1100.0f; p.keyTrack = 0.3f; p.resonance = 0.15f;
  p.lfoDepth = 0.3f; p.lfoRate = 0.13f;
  return p;
}

Patch GlassPad() {
  Patch p;
  p.attack = 1.8f; p.decay = 4.0f; p.sustain = 0.8f; p.release = 3.0f;
  p.saw = 0.0f; p.triangle = 0.8f; p.sine = 0.5f; p.unison = 3; p.detune = 10.0f; p.width = 0.9f;
  p.cutoff = 4000.0f; p.keyTrack = 0.5f; p.resonance = 0.0f;
  p.lfoDepth = 0.2f; p.lfoRate = 0.09f;
  return p;
}

Patch StringPad() {
  Patch p;
  p.attack = 0.6f; p.decay = 2.0f; p.sustain = 0.85f; p.release = 1.2f;
  p.saw = 1.0f; p.unison = 4; p.detune = 18.0f; p.width = 0.9f;
  p.cutoff = 2200.0f; p.keyTrack = 0.6f; p.resonance = 0.05f;
  p.vibrato = 6.0f; p.vibratoRate = 5.2f; p.vibratoDelay = 0.4f;
  return p;
}

Patch BrassPad() {
  Patch p;
  p.attack = 0.05f; p.decay = 0.8f; p.sustain = 0.7f; p.release = 0.4f;
  p.saw = 1.0f; p.unison = 3; p.detune = 12.0f; p.width = 0.7f;
  p.cutoff = 700.0f; p.keyTrack = 0.7f; p.resonance = 0.1f;
  p.filterEnv = 2.2f; p.filterDecay = 0.5f;
  return p;
}

Patch SubBass() {
  Patch p;
  p.attack = 0.008f; p.decay = 0.8f; p.sustain = 0.75f; p.release = 0.12f;
  p.saw = 0.25f; p.sine = 0.9f; p.sub = 0.3f;
  p.cutoff = 320.0f; p.keyTrack = 0.8f; p.resonance = 0.1f; p.filterEnv = 1.0f; p.filterDecay = 0.15f;
  return p;
}

Patch SynthBass() {
  Patch p;
  p.attack = 0.004f; p.decay = 0.5f; p.sustain = 0.5f; p.release = 0.1f;
  p.saw = 1.0f; p.sub = 0.5f; p.unison = 2; p.detune = 8.0f;
  p.cutoff = 260.0f; p.keyTrack = 0.8f; p.resonance = 0.3f; p.filterEnv = 2.5f; p.filterDecay = 0.18f;
  return p;
}

Patch PluckSynth() {
  Patch p;
  // Zero sustain cuts the note at attack plus decay if that comes before gate plus release.
  p.attack = 0.002f; p.decay = 0.9f; p.sustain = 0.0f; p.release = 0.2f;
  p.saw = 0.7f; p.square = 0.4f; p.unison = 2; p.detune = 9.0f; p.width = 0.5f;
  p.cutoff = 500.0f; p.keyTrack = 0.7f; p.resonance = 0.2f; p.filterEnv = 3.0f; p.filterDecay = 0.25f;
  return p;
}

Patch Lead() {
  Patch p;
  p.attack = 0.02f; p.decay = 1.0f; p.sustain = 0.75f; p.release = 0.25f;
  p.saw = 0.8f; p.square = 0.3f; p.unison = 2; p.detune = 7.0f; p.width = 0.3f;
  p.cutoff = 1800.0f; p.keyTrack = 0.6f; p.resonance = 0.15f; p.filterEnv = 1.0f; p.filterDecay = 0.3f;
  p.vibrato = 14.0f; p.vibratoRate = 5.5f; p.vibratoDelay = 0.25f;
  return p;
}

Patch Flute() {
  Patch p;
  p.attack = 0.06f; p.decay = 1.0f; p.sustain = 0.8f; p.release = 0.3f;
  p.saw = 0.0f; p.sine = 1.0f; p.triangle = 0.25f; p.noise = 0.05f;
  p.cutoff = 3500.0f; p.keyTrack = 0.5f; p.resonance = 0.0f;
  p.vibrato = 10.0f; p.vibratoRate = 4.8f; p.vibratoDelay = 0.3f;
  return p;
}

Patch Bell() {
  Patch p;
  p.timbre = Timbre::Fm;
  // ring makes the note last attack plus decay, whatever the gate.
  p.attack = 0.002f; p.decay = 4.0f; p.sustain = 0.0f; p.release = 1.0f; p.ring = true;
  p.ratio = 3.5f; p.index = 2.2f; p.indexDecay = 1.6f; p.indexFloor = 0.15f;
  p.ratio2 = 7.1f; p.index2 = 1.0f; p.detune = 4.0f; p.width = 0.6f;
  return p;
}

Patch GlassBell() {
  // Starts from Bell, so it keeps the FM timbre, ring and envelope.
  Patch p = Bell();
  p.decay = 3.0f; p.ratio = 5.19f; p.index = 1.4f; p.indexDecay = 0.8f; p.indexFloor = 0.05f;
  p.ratio2 = 11.3f; p.index2 = 0.8f; p.detune = 6.0f;
  return p;
}

Patch EPiano() {
  Patch p;
  p.timbre = Timbre::Fm;
  p.attack = 0.002f; p.decay = 3.5f; p.sustain = 0.0f; p.release = 0.35f;
  p.ratio = 1.0f; p.index = 1.6f; p.indexDecay = 1.2f; p.indexFloor = 0.2f;
  p.ratio2 = 14.0f; p.index2 = 0.9f; p.detune = 5.0f; p.width = 0.5f;
  return p;
}

Patch Marimba() {
  Patch p;
  p.timbre = Timbre::Fm;
  p.attack = 0.001f; p.decay = 0.9f; p.sustain = 0.0f; p.release = 0.3f; p.ring = true;
  p.ratio = 4.0f; p.index = 1.2f; p.indexDecay = 0.08f; p.indexFloor = 0.0f;
  p.ratio2 = 9.9f; p.index2 = 0.6f;
  return p;
}

Patch Harp() {
  Patch p;
  p.timbre = Timbre::String;
  // Attack and sustain are left unset because RenderString overrides both.
  p.decay = 2.5f; p.release = 0.6f; p.brightness = 0.7f; p.ring = true;
  return p;
}

Patch Guitar() {
  Patch p;
  p.timbre = Timbre::String;
  p.decay = 2.0f; p.release = 0.25f; p.brightness = 0.35f; p.ring = false;
  return p;
}

Patch Kick() {
  Patch p;
  p.timbre = Timbre::Kick;
  p.decay = 0.45f; p.pitchDrop = 2.2f; p.pitchTime = 0.035f; p.tone = 0.12f; p.cutoff = 3000.0f;
  return p;
}

Patch SoftKick() {
  Patch p = Kick();
  p.decay = 0.55f; p.pitchDrop = 1.3f; p.pitchTime = 0.05f; p.tone = 0.03f; p.cutoff = 1200.0f;
  return p;
}

Patch Snare() {
  Patch p;
  p.timbre = Timbre::Snare;
  p.level = 2.5f;
  p.decay = 0.28f; p.pitchDrop = 0.5f; p.pitchTime = 0.02f; p.tone = 0.6f;
  p.filterMode = FilterMode::BandPass; p.cutoff = 3200.0f; p.resonance = 0.1f;
  return p;
}

Patch Brush() {
  Patch p = Snare();
  p.level = 4.0f;
  p.attack = 0.012f; p.decay = 0.3f; p.tone = 0.9f; p.cutoff = 5000.0f; p.resonance = 0.0f;
  return p;
}

Patch ClosedHat() {
  Patch p;
  p.timbre = Timbre::HiHat;
  p.level = 8.0f;
  p.decay = 0.07f; p.tone = 0.45f; p.cutoff = 7500.0f; p.resonance = 0.2f;
  return p;
}

Patch OpenHat() {
  Patch p = ClosedHat();
  p.decay = 0.45f;
  p.level = 5.0f;
  return p;
}

Patch Clap() {
  Patch p;
  p.timbre = Timbre::Clap;
  p.level = 3.0f;
  p.decay = 0.3f; p.tone = 1.0f; p.cutoff = 1300.0f; p.resonance = 0.35f;
  return p;
}

Patch Tom() {
  Patch p;
  p.timbre = Timbre::Tom;
  p.decay = 0.55f; p.pitchDrop = 0.6f; p.pitchTime = 0.08f; p.tone = 0.1f; p.cutoff = 2500.0f;
  return p;
}

Patch Shaker() {
  Patch p;
  p.timbre = Timbre::Shaker;
  p.level = 8.0f;
  p.attack = 0.012f; p.decay = 0.1f; p.tone = 1.0f;
  p.filterMode = FilterMode::HighPass; p.cutoff = 6000.0f; p.resonance = 0.1f;
  return p;
}

Patch Rim() {
  Patch p;
  p.timbre = Timbre::Rim;
  p.level = 5.0f;
  p.decay = 0.06f; p.tone = 0.45f;
  p.filterMode = FilterMode::BandPass; p.cutoff = 2500.0f; p.resonance = 0.5f;
  return p;
}

Patch Timpani() {
  Patch p;
  p.timbre = Timbre::Timpani;
  p.attack = 0.002f; p.decay = 2.2f; p.tone = 0.12f; p.cutoff = 900.0f;
  return p;
}

Patch Cymbal() {
  Patch p;
  p.timbre = Timbre::Cymbal;
  p.level = 3.0f;
  p.attack = 0.002f; p.decay = 2.4f; p.tone = 0.65f; p.cutoff = 5000.0f; p.resonance = 0.1f;
  return p;
}

Patch Riser() {
  Patch p;
  p.timbre = Timbre::Riser;
  p.release = 0.15f; p.cutoff = 400.0f; p.filterEnv = 4.0f; p.resonance = 0.5f;
  return p;
}

Patch Wind() {
  Patch p;
  p.attack = 2.0f; p.decay = 3.0f; p.sustain = 0.9f; p.release = 3.0f;
  // With no oscillator levels the mask is 0 and only noise runs. lfoDepth sweeps the band ±1.2
  // octaves.
  p.saw = 0.0f; p.noise = 1.0f;
  p.filterMode = FilterMode::BandPass; p.cutoff = 900.0f; p.keyTrack = 0.0f; p.resonance = 0.7f;
  p.lfoDepth = 1.2f; p.lfoRate = 0.11f;
  return p;
}

// ---- Reverb ---------------------------------------------------------------

Reverb::Reverb(float seconds, float size, float damping, float preDelay)
    : dampCoefficient_(OnePoleCoefficient(damping)) {
  // Base line lengths scaled by size. OR-ing with 1 makes every length odd.
  constexpr std::array<int, kLines> kLengths = {1031, 1327, 1523, 1871, 2179, 2477, 2803, 3119};
  for (int k = 0; k < kLines; ++k) {
    lineLength_[k] = static_cast<std::size_t>(static_cast<float>(kLengths[k]) * size) | 1u;
    lines_[k].assign(lineLength_[k], 0.0f);
    // Each pass round a line of L samples multiplies by 10^(-3L / (seconds × kRate)), so any path
    // decays 60 dB in `seconds`.
    gain_[k] = std::pow(10.0f, -3.0f * static_cast<float>(lineLength_[k]) /
                                   (seconds * static_cast<float>(kRate)));
  }
  constexpr std::array<std::array<int, kDiffusers>, 2> kDiffuserLengths = {{{142, 107, 379, 277},
                                                                            {151, 113, 367, 263}}};
  for (int c = 0; c < 2; ++c) {
    for (int d = 0; d < kDiffusers; ++d) diffusers_[c][d].assign(kDiffuserLengths[c][d], 0.0f);
    // One extra sample means a zero pre-delay still delays by one sample. Both channels share a
    // length, so one position serves both.
    preDelay_[c].assign(static_cast<std::size_t>(preDelay * static_cast<float>(kRate)) + 1, 0.0f);
  }
}

void Reverb::Run(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                 std::size_t count, bool write) {
  // A 140 Hz one-pole lowpass is subtracted from the input, which removes the low end before it
  // enters the tank.
  const float highPass = OnePoleCoefficient(140.0f);
  constexpr float kDiffusion = 0.65f;
  const std::size_t preLength = preDelay_[0].size();
  for (std::size_t i = 0; i < count; ++i) {
    float x[2] = {inLeft[i], inRight[i]};
    for (int c = 0; c < 2; ++c) {
      highPass_[c] += highPass * (x[c] - highPass_[c]);
      float v = x[c] - highPass_[c];
      std::vector<float>& pre = preDelay_[c];
      // Read before write, so the pre-delay equals the buffer length.
      const float delayed = pre[preDelayPos_];
      pre[preDelayPos_] = v;
      v = delayed;
      for (int d = 0; d < kDiffusers; ++d) {
        std::vector<float>& buffer = diffusers_[c][d];
        std::size_t& pos = diffuserPos_[c][d];
        const float stored = buffer[pos];
        // A Schroeder allpass with coefficient 0.65; four in series smear transients before the
        // tank.
        const float y = stored - kDiffusion * v;
        buffer[pos] = v + kDiffusion * y;
        if (++pos == buffer.size()) pos = 0;
        v = y;
      }
      x[c] = v;
    }
    // Advanced once per sample, after both channels have used it.
    if (++preDelayPos_ == preLength) preDelayPos_ = 0;

    float out[kLines];
    float sum = 0.0f;
    for (int k = 0; k < kLines; ++k) {
      // A one-pole lowpass on each line's output damps its highs on every pass.
      damp_[k] += dampCoefficient_ * (lines_[k][linePos_[k]] - damp_[k]);
      out[k] = damp_[k];
      sum += out[k];
    }
    // Subtracting 2/N of the sum from each output is the Householder reflection I - (2/N)·11ᵀ,
    // which mixes all lines while keeping energy.
    const float reflect = sum * (2.0f / kLines);
    for (int k = 0; k < kLines; ++k) {
      // Left input feeds the even lines and right input the odd ones.
      lines_[k][linePos_[k]] = (out[k] - reflect) * gain_[k] + x[k & 1];
      if (++linePos_[k] == lineLength_[k]) linePos_[k] = 0;
    }
    // With write false the state still advances, but nothing is added to the outputs.
    if (write) {
      // Alternating signs over the even lines for left and the odd lines for right keep the two
      // outputs distinct.
      outLeft[i] += 0.3f * (out[0] - out[2] + out[4] - out[6]);
      outRight[i] += 0.3f * (out[1] - out[3] + out[5] - out[7]);
    }
  }
}

// ---- Delay ----------------------------------------------------------------

PingPongDelay::PingPongDelay(std::size_t samples, float feedback, float tone)
    : left_(std::max<std::size_t>(samples, 1), 0.0f),
      right_(std::max<std::size_t>(samples, 1), 0.0f),
      feedback_(feedback),
      toneCoefficient_(OnePoleCoefficient(tone)) {}

// Only the wet echoes are added to the outputs. Input enters the left line alone, and each side's
// filtered output feeds the other, so echoes alternate sides.
void PingPongDelay::Run(const float* in, float* outLeft, float* outRight, std::size_t count, bool write) {
  const std::size_t size = left_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const float dl = left_[pos_];
    const float dr = right_[pos_];
    // One-pole lowpass states that darken each echo. They are also what gets fed back, so every
    // repeat is darker than the one before.
    lowLeft_ += toneCoefficient_ * (dl - lowLeft_);
    lowRight_ += toneCoefficient_ * (dr - lowRight_);
    left_[pos_] = in[i] + feedback_ * lowRight_;
    right_[pos_] = feedback_ * lowLeft_;
    // Both lines share one position, because they were built with the same length.
    if (++pos_ == size) pos_ = 0;
    if (write) {
      outLeft[i] += lowLeft_;
      outRight[i] += lowRight_;
    }
  }
}

}  // namespace assetgen::synth
