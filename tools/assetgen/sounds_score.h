// Scores for the looped music: a song is a tempo, a chord progression and a set
// of parts whose notes are written by small helpers (pads, arpeggios, bass
// lines, drum patterns, generated melodies). Rendering places every note on a
// circular timeline, so whatever rings past the end of the loop sounds again at
// its start and the track repeats without a seam.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/assetgen/sounds_synth.h"

namespace assetgen::music {

struct Chord {
  int root = 0;            // pitch class, 0 = C
  int bass = 0;            // pitch class of the bass note (differs for slash chords)
  std::vector<int> tones;  // semitones above the root, ascending; 14 = the ninth
  double start = 0.0;      // beats from the loop's start
  double beats = 4.0;
};

// How a part sits in the mix.
struct Mix {
  float gain = 0.5f;
  float pan = 0.0f;       // -1 left .. 1 right
  float reverb = 0.2f;    // send levels
  float delay = 0.0f;
  float pump = 0.0f;      // 0..1: ducks the part after every beat, a breathing pulse
  float jitter = 0.004f;  // seconds of random timing, so parts do not sound machine-stiff
  int layer = 0;          // semitones of a softer doubling of every note (0: none)
};

// Bars [from, to) of the loop.
struct Bars {
  int from = 0;
  int to = 0;
};

struct MelodyStyle {
  int low = 60;
  int high = 79;
  int phraseBars = 2;
  // One letter per phrase: the same capital repeats its motif on the chords
  // underneath, its small letter varies the motif's second half, '-' rests.
  std::string form = "AaBA";
  double density = 0.5;    // 0 long notes .. 1 busy runs
  double shortest = 0.5;   // beats
  double legato = 0.92;
  double leap = 0.2;
  float velocity = 0.8f;
};

class Song {
 public:
  Song(double bpm, int beatsPerBar, int bars, std::uint32_t seed);

  // The mode of melodies: `root` pitch class and the scale's semitones from it.
  void SetScale(int root, std::vector<int> steps);
  // Chord names with optional lengths in beats ("Em9 Cmaj7:2 D/F#:2"), a bar
  // each by default; repeated until the loop is filled.
  void SetProgression(std::string_view text);
  // Every second note of `grid` beats comes late by `amount` of the grid.
  void SetSwing(double grid, double amount);
  void SetReverb(float seconds, float size, float damping, float preDelay);
  void SetDelay(double beats, float feedback, float tone);
  // Loudness aim of the finished track (RMS in dBFS); peaks stay under -2.6 dBFS.
  void SetLoudness(float rmsDecibels) { loudness_ = rmsDecibels; }

  int AddPart(const synth::Patch& patch, const Mix& mix);
  void AddNote(int part, double beat, double length, double pitch, double velocity);

  const Chord& ChordAt(double beat) const;
  int ScaleRoot() const { return scaleRoot_; }
  const std::vector<int>& Scale() const { return scale_; }
  int BeatsPerBar() const { return beatsPerBar_; }
  int Bars() const { return bars_; }
  double TotalBeats() const { return static_cast<double>(bars_ * beatsPerBar_); }
  std::size_t LoopSamples() const;
  // Deterministic random numbers for the helpers.
  double Random();
  int RandomBelow(int n);

  void Render(std::vector<float>& left, std::vector<float>& right) const;

 private:
  struct Part {
    synth::Patch patch;
    Mix mix;
  };
  struct Note {
    int part;
    double beat;
    double length;
    float pitch;
    float velocity;
  };

  double bpm_;
  int beatsPerBar_;
  int bars_;
  std::uint32_t seed_;
  std::uint64_t random_;
  std::size_t samplesPerBeat_;
  int scaleRoot_ = 0;
  std::vector<int> scale_ = {0, 2, 4, 5, 7, 9, 11};
  std::vector<Chord> chords_;
  double swingGrid_ = 0.5;
  double swing_ = 0.0;
  float reverbSeconds_ = 2.5f, reverbSize_ = 1.0f, reverbDamping_ = 5000.0f, reverbPreDelay_ = 0.02f;
  double delayBeats_ = 0.75;
  float delayFeedback_ = 0.35f, delayTone_ = 3500.0f;
  float loudness_ = -17.0f;
  std::vector<Part> parts_;
  std::vector<Note> notes_;

  // The parts of a render: every note into the buses, then the effects.
  struct Buses;
  void MixNote(std::size_t k, const std::vector<float>& pumpShape, std::vector<float>& noteLeft,
               std::vector<float>& noteRight, Buses& buses) const;
  void RunEcho(Buses& buses) const;
  void RunReverb(Buses& buses) const;
};

// Sustained chords, voiced between `low` and `high` with smooth voice leading.
void Pad(Song& song, int part, int low, int high, int voices, Bars bars, float velocity = 0.7f,
         double overlap = 0.1);
// A pattern over the chord tones from `low` upwards, one character per `step`
// beats: '0'..'9' a chord tone by index, 'c' the whole chord, '-' holds, '.' rests.
void Arpeggio(Song& song, int part, std::string_view pattern, double step, int low, Bars bars,
              float velocity = 0.7f);
// A bass line, one character per `step` beats: 'R' root, '5' fifth, '8' octave,
// '3' third, '7' seventh, '4' fourth, 'a' a step leading to the next chord's
// root, '-' holds, '.' rests. Capitals are played, the bass sits in [low, low+12).
void BassLine(Song& song, int part, std::string_view pattern, double step, int low, Bars bars,
              float velocity = 0.8f);
// Drum hits, one character per `step` beats: 'X' accent, 'x' normal, 'o' soft,
// 'g' ghost, '.' rest.
void Drums(Song& song, int part, std::string_view pattern, double step, double pitch, Bars bars,
           float velocity = 0.8f);
void Melody(Song& song, int part, const MelodyStyle& style, Bars bars);
// Scattered notes from the chord and the scale's pentatonic core: wind chimes,
// sparkles. `density` is the chance of a note on each `step`.
void Sprinkle(Song& song, int part, double density, double step, int low, int high, Bars bars,
              float velocity = 0.6f, double length = 1.0);

}  // namespace assetgen::music
