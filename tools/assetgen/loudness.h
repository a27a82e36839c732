// How loud a sound is to the ear, and bringing every track to one loudness.
// Loudness is integrated loudness after ITU-R BS.1770: K-weighting (a high
// shelf for the head and a high-pass), 400 ms blocks overlapping by 75 %, an
// absolute gate at -70 LUFS and a relative gate 10 LU under the mean. Peaks
// are true peaks: the highest point between samples, from a 4x oversampled
// copy, because a sample-peak of -1 dBFS can still overshoot after the
// decoder's filters rebuild the wave.
#pragma once

#include <string>
#include <vector>

namespace assetgen::loudness {

constexpr double kSampleRate = 44100.0;

// Every music track -- stage, result and settings alike -- is brought to one
// loudness, so the player sets the music volume once. Effects meet their own,
// higher aim: at the default levels (music at full, effects 0.7 dB under) a
// hit still stands out of the music. No true peak goes above the ceiling.
// The effects sit 3 LU over the music. Both stay low enough that one effect
// over any stage track at the default levels stays under the master
// limiter's ceiling: a single hit never makes the music dip.
constexpr double kMusicTarget = -20.0;    // LUFS
constexpr double kEffectTarget = -17.0;   // LUFS
constexpr double kTruePeakCeiling = -1.0;  // dBTP

// One channel, or stereo as two equally long channels.
struct Channels {
  const std::vector<float>* left;
  const std::vector<float>* right;  // null for mono
};

// The K-weighting filter's two biquads at `rate`, as {b0, b1, b2, a1, a2} each.
struct Biquad {
  double b0, b1, b2, a1, a2;
};
Biquad KWeightingShelf(double rate);
Biquad KWeightingHighPass(double rate);

// Integrated loudness in LUFS; -inf for silence. A looped sound is measured
// as it plays, its end running into its start. A sound shorter than one
// block is measured as one block: its energy over 400 ms.
double IntegratedLoudness(Channels sound, bool looped);

// True peak in dBTP (dB relative to full scale, between samples included).
double TruePeak(Channels sound, bool looped);

struct Levels {
  double loudness;  // LUFS
  double truePeak;  // dBTP
};

struct Normalised {
  Levels before, after;
  double gain;  // dB applied
};

// Scales the sound by one gain, so that its dynamics stay as they are, to
// `target` LUFS -- or less, if that would lift a true peak above the ceiling.
Normalised Normalise(std::vector<float>& left, std::vector<float>* right, bool looped, double target);

// "name: -21.7 LUFS, -3.4 dBTP -> -18.0 LUFS, -1.6 dBTP (+3.7 dB)".
std::string Describe(const char* name, const Normalised& result);

}  // namespace assetgen::loudness
