// The small synthesizer behind the game's music and effects: one renderer per
// kind of voice (subtractive, FM, plucked string, drums), each turning a note
// into a short stereo scratch buffer, plus the reverb and delay that the music
// runs around its loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace assetgen::synth {

constexpr int kRate = 44100;

enum class Timbre : std::uint8_t {
  Subtractive,  // detuned oscillators through a filter: pads, basses, leads, plucks
  Fm,           // two-operator FM with an extra strike: bells, electric piano, mallets
  String,       // plucked string (Karplus-Strong): harp, guitar, koto
  Kick,
  Snare,
  HiHat,
  Clap,
  Tom,
  Shaker,
  Rim,
  Timpani,
  Cymbal,
  Riser,        // filtered noise sweeping up over the note's length
};

enum class FilterMode : std::uint8_t { LowPass, BandPass, HighPass };

// Every field has a sensible default; the presets below set a voice up and a
// track tweaks the few fields that give it its colour.
struct Patch {
  Timbre timbre = Timbre::Subtractive;
  // Output trim, so that every preset sounds about equally loud at the same mix gain.
  float level = 1.0f;
  // Amplitude: linear attack, decay towards `sustain` (the decay and release
  // times are the times to fall by 60 dB), release after the note's end.
  float attack = 0.005f;
  float decay = 0.6f;
  float sustain = 0.7f;
  float release = 0.3f;
  // Subtractive oscillators (levels) and the unison spread.
  float saw = 1.0f;
  float square = 0.0f;
  float triangle = 0.0f;
  float sine = 0.0f;
  float sub = 0.0f;  // sine an octave below
  float noise = 0.0f;
  int unison = 1;
  float detune = 0.0f;  // cents between the outermost unison voices
  float width = 0.0f;   // 0 mono .. 1 unison voices spread hard left and right
  // Filter: cutoff in Hz at middle C, following the pitch by `keyTrack`
  // (1 = fully), opened by `filterEnv` octaves at the start of the note and
  // wobbled by a slow LFO of `lfoDepth` octaves.
  FilterMode filterMode = FilterMode::LowPass;
  float cutoff = 3000.0f;
  float keyTrack = 0.5f;
  float resonance = 0.1f;  // 0 .. 0.95
  float filterEnv = 0.0f;
  float filterDecay = 0.3f;
  float lfoDepth = 0.0f;
  float lfoRate = 0.2f;
  // Vibrato in cents, fading in after `vibratoDelay` seconds.
  float vibrato = 0.0f;
  float vibratoRate = 5.0f;
  float vibratoDelay = 0.3f;
  // FM: modulator at `ratio` x the pitch with `index` (radians) decaying over
  // `indexDecay` seconds to `indexFloor` x index; a second, fast-fading
  // modulator (`ratio2`, `index2`) adds the strike of a mallet or a tine.
  float ratio = 1.0f;
  float index = 1.0f;
  float indexDecay = 0.5f;
  float indexFloor = 0.1f;
  float ratio2 = 0.0f;
  float index2 = 0.0f;
  // Strings and FM: ring on after the note's end (only `decay` ends them).
  bool ring = false;
  // Plucked string: 0 dark .. 1 bright excitation and damping.
  float brightness = 0.5f;
  // Drums: the note's pitch sets the body; `pitchDrop` octaves fall over
  // `pitchTime`; `tone` mixes body (0) against noise (1).
  float pitchDrop = 0.0f;
  float pitchTime = 0.05f;
  float tone = 0.5f;
};

// Renders one note of `gate` seconds (the sounding part before release) into
// left/right, resized to the note's full length including its tail. `seed`
// makes noise and oscillator phases repeatable.
void RenderNote(const Patch& patch, float frequency, float gate, float velocity,
                std::uint32_t seed, std::vector<float>& left, std::vector<float>& right);

float MidiToFrequency(float pitch);

// Presets shared by the tracks and the effects.
Patch SoftPad();     // slow detuned saws, filtered warm
Patch GlassPad();    // airy triangles and sines, bright but gentle
Patch StringPad();   // bowed ensemble, swelling
Patch BrassPad();    // saws with a filter swell, for stabs and chords
Patch SubBass();     // round sine-heavy bass
Patch SynthBass();   // saw bass with a filter pluck
Patch PluckSynth();  // short filtered saw
Patch Lead();        // singing saw/square lead with vibrato
Patch Flute();       // soft breathy sine lead
Patch Bell();        // FM bell, long ring
Patch GlassBell();   // high inharmonic FM chime
Patch EPiano();      // FM electric piano
Patch Marimba();     // FM mallet
Patch Harp();        // plucked string, bright
Patch Guitar();      // plucked string, warm
Patch Kick();
Patch SoftKick();
Patch Snare();
Patch Brush();
Patch ClosedHat();
Patch OpenHat();
Patch Clap();
Patch Tom();
Patch Shaker();
Patch Rim();
Patch Timpani();
Patch Cymbal();
Patch Riser();
Patch Wind();        // band-passed noise pad

// A stereo signal processed around a loop: `Run` is called first over the
// loop's last stretch to fill the processor's memory, then over the whole
// loop, so the tail of the end reaches into the start exactly as it would
// when the loop plays again.
class Reverb {
 public:
  // `seconds`: time to fall 60 dB; `size` scales the room; `damping` in Hz
  // is the corner where the tail darkens; `preDelay` in seconds.
  Reverb(float seconds, float size, float damping, float preDelay);
  void Run(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
           std::size_t count, bool write);

 private:
  static constexpr int kLines = 8;
  static constexpr int kDiffusers = 4;
  std::vector<float> lines_[kLines];
  std::size_t lineLength_[kLines];
  std::size_t linePos_[kLines] = {};
  float gain_[kLines];
  float damp_[kLines] = {};
  float dampCoefficient_;
  std::vector<float> diffusers_[2][kDiffusers];
  std::size_t diffuserPos_[2][kDiffusers] = {};
  std::vector<float> preDelay_[2];
  std::size_t preDelayPos_ = 0;
  float highPass_[2] = {};
};

class PingPongDelay {
 public:
  // `samples`: echo spacing; `feedback` 0..0.9; `tone` in Hz darkens repeats.
  PingPongDelay(std::size_t samples, float feedback, float tone);
  // Takes a mono send; adds the echoes, bouncing between the sides, to the outputs.
  void Run(const float* in, float* outLeft, float* outRight, std::size_t count, bool write);

 private:
  std::vector<float> left_, right_;
  std::size_t pos_ = 0;
  float feedback_;
  float toneCoefficient_;
  float lowLeft_ = 0.0f, lowRight_ = 0.0f;
};

// Fast deterministic noise.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {
    if (state_ == 0) state_ = 1;
  }
  float Next() {  // [-1, 1)
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(static_cast<std::int32_t>(state_)) * (1.0f / 2147483648.0f);
  }
  float Unit() { return 0.5f * (Next() + 1.0f); }  // [0, 1)

 private:
  std::uint32_t state_;
};

}  // namespace assetgen::synth
