/*
 * Turns chord symbols and calls from the writing helpers into a list of timed notes, then renders
 * those notes into one seamless stereo loop. Song holds tempo, scale, chords, parts and notes;
 * SetProgression tiles parsed chords over the loop, and the helpers read chords with ChordAt and
 * add notes with AddNote. They draw on the song's single seeded random stream, so the same calls
 * in the same order give the same notes. Render mixes every note into dry, reverb and echo buses
 * that wrap at the loop's end, runs echo and reverb after warming them on the loop's tail, and
 * masters to a loudness aim.
 */
#include "tools/assetgen/sounds_score.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace assetgen::music {
namespace {

// For a positive modulus the result is always in [0, modulus): Mod(-1, 12) is 11, where % alone
// gives -1.
int Mod(int value, int modulus) {
  const int r = value % modulus;
  return r < 0 ? r + modulus : r;
}

// Never returns, so a parser can call it mid-expression and go on as if the text were good.
[[noreturn]] void BadScore(std::string_view what) {
  std::fprintf(stderr, "assetgen: bad score text '%.*s'\n", static_cast<int>(what.size()), what.data());
  std::exit(1);
}

// Consumes the letter and an optional '#' or 'b' from the front of text and leaves the rest, the
// chord quality, in place. C is 0: "Bb" gives 11 - 1 = 10, and "Cb" gives -1, wrapped to 11.
int ParseNoteName(std::string_view& text) {
  if (text.empty()) BadScore(text);
  static constexpr std::array<int, 7> kLetters = {9, 11, 0, 2, 4, 5, 7};  // A..G
  const char letter = text.front();
  if (letter < 'A' || letter > 'G') BadScore(text);
  int pitch = kLetters[letter - 'A'];
  text.remove_prefix(1);
  if (!text.empty() && text.front() == '#') {
    ++pitch;
    text.remove_prefix(1);
  } else if (!text.empty() && text.front() == 'b') {
    --pitch;
    text.remove_prefix(1);
  }
  return Mod(pitch, 12);
}

// Tones are semitones above the root; values past 12 are upper extensions, 14 being the ninth.
struct Quality {
  std::string_view name;
  std::vector<int> tones;
};

// Names are matched exactly against what follows the note name, so the empty name is the plain
// major triad.
const std::vector<Quality>& Qualities() {
  static const std::vector<Quality> table = {
      {"", {0, 4, 7}},          {"m", {0, 3, 7}},           {"5", {0, 7}},
      {"6", {0, 4, 7, 9}},      {"m6", {0, 3, 7, 9}},       {"7", {0, 4, 7, 10}},
      {"maj7", {0, 4, 7, 11}},  {"m7", {0, 3, 7, 10}},      {"mmaj7", {0, 3, 7, 11}},
      {"9", {0, 4, 7, 10, 14}}, {"maj9", {0, 4, 7, 11, 14}}, {"m9", {0, 3, 7, 10, 14}},
      {"add9", {0, 4, 7, 14}},  {"madd9", {0, 3, 7, 14}},   {"69", {0, 4, 7, 9, 14}},
      {"sus2", {0, 2, 7}},      {"sus4", {0, 5, 7}},        {"7sus4", {0, 5, 7, 10}},
      {"m11", {0, 3, 7, 10, 14, 17}},                       {"maj7#11", {0, 4, 7, 11, 18}},
      {"dim", {0, 3, 6}},       {"dim7", {0, 3, 6, 9}},     {"m7b5", {0, 3, 6, 10}},
      {"aug", {0, 4, 8}},       {"7b9", {0, 4, 7, 10, 13}},
  };
  return table;
}

// A token is root and quality, then an optional "/bass", then an optional ":beats". "Am7/G:2"
// gives beats 2, root 9, tones {0, 3, 7, 10} and bass 7. The colon is split off before the slash.
// Text that atof reads as zero or less is fatal.
Chord ParseChord(std::string_view token) {
  Chord chord;
  std::string_view rest = token;
  const std::size_t colon = rest.find(':');
  if (colon != std::string_view::npos) {
    chord.beats = std::atof(std::string(rest.substr(colon + 1)).c_str());
    if (chord.beats <= 0.0) BadScore(token);
    rest = rest.substr(0, colon);
  } else {
    // Negative marks a chord with no length of its own; SetProgression turns it into one bar.
    chord.beats = -1.0;  // one bar, filled in by the caller
  }
  std::string_view bassText;
  const std::size_t slash = rest.find('/');
  if (slash != std::string_view::npos) {
    bassText = rest.substr(slash + 1);
    rest = rest.substr(0, slash);
  }
  chord.root = ParseNoteName(rest);
  bool found = false;
  for (const Quality& quality : Qualities()) {
    if (quality.name == rest) {
      chord.tones = quality.tones;
      found = true;
      break;
    }
  }
  if (!found) BadScore(token);
  // Without a slash the bass is the root.
  chord.bass = bassText.empty() ? chord.root : ParseNoteName(bassText);
  return chord;
}

// Tones are compared modulo 12, so the ninth (14) matches a pitch two semitones above the root.
bool HasPitchClass(const Chord& chord, int pitch) {
  const int relative = Mod(pitch - chord.root, 12);
  for (int tone : chord.tones) {
    if (Mod(tone, 12) == relative) return true;
  }
  return false;
}

// The chord's tones in the order a small voicing wants them: colour first
// (third, seventh, ninth), then root and fifth.
std::vector<int> TonesByPriority(const Chord& chord) {
  // Each tone is taken once, the first group that accepts it deciding its place. A minor seventh
  // {0, 3, 7, 10} comes out as 3, 10, 0, 7; the last catch-all picks up tones no group names, such
  // as 6 in a diminished chord.
  std::vector<int> order;
  auto take = [&](auto predicate) {
    for (int tone : chord.tones) {
      if (predicate(tone) && std::find(order.begin(), order.end(), tone) == order.end()) order.push_back(tone);
    }
  };
  take([](int t) { return t == 3 || t == 4 || t == 2 || t == 5; });
  take([](int t) { return t == 10 || t == 11 || t == 9; });
  take([](int t) { return t == 0; });
  take([](int t) { return t > 12; });
  take([](int t) { return t == 7; });
  take([](int) { return true; });
  return order;
}

// Picks `voices` pitch classes by priority, then tries every rotation of them, stacked upwards
// from the lowest pitch at or above low and once more an octave higher, dropping stacks whose top
// passes high. With a previous voicing of the same size the score is the total movement of each
// voice plus 0.3 times the mean's distance from the middle of the range; otherwise it is that
// distance alone. Strict comparison keeps the first of equal scores.
std::vector<int> Voice(const Chord& chord, int low, int high, int voices, const std::vector<int>& previous) {
  std::vector<int> priority = TonesByPriority(chord);
  std::vector<int> classes;
  for (int i = 0; i < voices; ++i) {
    // When there are more voices than tones, the priority list repeats: five voices on a triad
    // double the first two tones.
    const int tone = i < static_cast<int>(priority.size()) ? priority[i] : priority[i % priority.size()];
    classes.push_back(Mod(chord.root + tone, 12));
  }
  // Sorting by interval above the root makes each rotation an inversion.
  std::sort(classes.begin(), classes.end(),
            [&](int a, int b) { return Mod(a - chord.root, 12) < Mod(b - chord.root, 12); });
  std::vector<int> best;
  double bestScore = 1e9;
  const double centre = 0.5 * (low + high);
  for (std::size_t rotation = 0; rotation < classes.size(); ++rotation) {
    for (int lift = 0; lift < 24; lift += 12) {
      std::vector<int> notes;
      int pitch = low + Mod(classes[rotation] - low, 12) + lift;
      notes.push_back(pitch);
      for (std::size_t k = 1; k < classes.size(); ++k) {
        const int pc = classes[(rotation + k) % classes.size()];
        int next = pitch + Mod(pc - pitch, 12);
        // A doubled class goes up an octave, so the notes of a stack always rise.
        if (next == pitch) next += 12;
        notes.push_back(next);
        pitch = next;
      }
      if (notes.back() > high) continue;
      double score = 0.0;
      double mean = 0.0;
      for (int n : notes) mean += n;
      mean /= static_cast<double>(notes.size());
      // Voices are compared by index, which pairs lowest with lowest since both stacks ascend.
      if (previous.size() == notes.size()) {
        for (std::size_t k = 0; k < notes.size(); ++k) score += std::abs(notes[k] - previous[k]);
        score += 0.3 * std::fabs(mean - centre);
      } else {
        score = std::fabs(mean - centre);
      }
      if (score < bestScore) {
        bestScore = score;
        best = notes;
      }
    }
  }
  // Stacks upwards from low, ignoring high.
  if (best.empty()) {  // range too narrow: stack from the bottom anyway
    int pitch = low + Mod(classes[0] - low, 12);
    for (int pc : classes) {
      pitch += Mod(pc - pitch, 12);
      best.push_back(pitch);
    }
  }
  return best;
}

// Chord tones from `low` upwards, ascending.
std::vector<int> ToneLadder(const Chord& chord, int low) {
  // Four octaves; ladder[0] is the lowest chord tone at or above low.
  std::vector<int> ladder;
  for (int pitch = low; pitch < low + 48; ++pitch) {
    if (HasPitchClass(chord, pitch)) ladder.push_back(pitch);
  }
  return ladder;
}

struct Event {
  double beat;
  double length;
  char symbol;
};

// Splits a repeating pattern over bars into events, joining holds.
std::vector<Event> PatternEvents(const Song& song, std::string_view pattern, double step, Bars bars) {
  std::vector<Event> events;
  if (pattern.empty()) return events;
  const double begin = static_cast<double>(bars.from * song.BeatsPerBar());
  const double end = static_cast<double>(bars.to * song.BeatsPerBar());
  std::size_t index = 0;
  // ' ' and '|' take no time, '-' lengthens the last event by a step (dropped if none exists yet),
  // '.' is a one-step rest, and any other symbol starts an event one step long. The pattern index
  // advances on every symbol, so the text repeats as written. With "1-.2" at step 0.5 from beat 0:
  // '1' at 0 lasting 1.0, a rest at 1.0, '2' at 1.5.
  for (double beat = begin; beat < end - 1e-9; beat += step, ++index) {
    const char symbol = pattern[index % pattern.size()];
    if (symbol == ' ' || symbol == '|') {
      // Cancels the loop's own step, so a spacing character takes no time.
      beat -= step;  // spacing for the reader only
      continue;
    }
    if (symbol == '-') {
      if (!events.empty()) events.back().length += step;
      continue;
    }
    if (symbol == '.') continue;
    events.push_back({beat, step, symbol});
  }
  return events;
}

// The lowest pitch at or above low with that class: PlaceInOctave(0, 40) is 48.
int PlaceInOctave(int pitchClass, int low) { return low + Mod(pitchClass - low, 12); }

}  // namespace

// ---- Song -----------------------------------------------------------------

Song::Song(double bpm, int beatsPerBar, int bars, std::uint32_t seed)
    : bpm_(bpm),
      beatsPerBar_(beatsPerBar),
      bars_(bars),
      seed_(seed),
      random_(0x9E3779B97F4A7C15ull * (seed + 1)) {
  // A multiple of 12 samples per beat keeps sixteenths and triplets on whole samples.
  const double exact = 60.0 * synth::kRate / bpm;
  // Rounds to the nearest multiple of 12, which shifts the tempo very slightly: an exact 22050
  // samples per beat would become 22056.
  samplesPerBeat_ = static_cast<std::size_t>(std::lround(exact / 12.0)) * 12;
}

// The root is kept as a pitch class; steps are semitones above it, read by Degrees, InScale and
// the bass approach notes.
void Song::SetScale(int root, std::vector<int> steps) {
  scaleRoot_ = Mod(root, 12);
  scale_ = std::move(steps);
}

// Chords are separated by spaces or bars, and one written without a length lasts a bar. The cycle
// repeats until the loop is full and the last chord is cut to fit: "C F" over three bars of 4
// gives C 0-4, F 4-8 and C 8-12. The result is ordered by start with no gaps, which ChordAt's
// linear search relies on.
void Song::SetProgression(std::string_view text) {
  std::vector<Chord> cycle;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '|')) ++pos;
    if (pos >= text.size()) break;
    std::size_t end = pos;
    while (end < text.size() && text[end] != ' ' && text[end] != '|') ++end;
    Chord chord = ParseChord(text.substr(pos, end - pos));
    if (chord.beats < 0.0) chord.beats = beatsPerBar_;
    cycle.push_back(chord);
    pos = end;
  }
  // Text with no chord at all is fatal.
  if (cycle.empty()) BadScore(text);
  chords_.clear();
  double beat = 0.0;
  const double total = TotalBeats();
  for (std::size_t i = 0; beat < total - 1e-9; ++i) {
    Chord chord = cycle[i % cycle.size()];
    chord.start = beat;
    chord.beats = std::min(chord.beats, total - beat);
    beat += chord.beats;
    chords_.push_back(chord);
  }
}

// Grid is in beats and amount is a fraction of it. It is applied inside AddNote, so it only
// affects notes added after this call.
void Song::SetSwing(double grid, double amount) {
  swingGrid_ = grid;
  swing_ = amount;
}

void Song::SetReverb(float seconds, float size, float damping, float preDelay) {
  reverbSeconds_ = seconds;
  reverbSize_ = size;
  reverbDamping_ = damping;
  reverbPreDelay_ = preDelay;
}

void Song::SetDelay(double beats, float feedback, float tone) {
  delayBeats_ = beats;
  delayFeedback_ = feedback;
  delayTone_ = tone;
}

// The returned index is the part argument that AddNote and the writing helpers take.
int Song::AddPart(const synth::Patch& patch, const Mix& mix) {
  parts_.push_back({patch, mix});
  return static_cast<int>(parts_.size()) - 1;
}

// Advances the state by a fixed odd step and scrambles it with shifts and multiplies; the top 53
// bits over 2^53 give a value in [0, 1). All helpers share this stream, so one extra draw early on
// changes every later note.
double Song::Random() {
  std::uint64_t z = (random_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

// The min keeps a value rounded up to n inside 0..n-1; n must be positive.
int Song::RandomBelow(int n) { return std::min(n - 1, static_cast<int>(Random() * n)); }

// Swing delays notes lying exactly on the second cell of each grid pair: with grid 0.5 and amount
// 0.33, a note at 1.5 (fmod gives 0.5) moves to 1.665. Two random values are always drawn, one for
// timing jitter (seconds turned into beats) and one for up to 6% velocity change. A layered part
// gets a second note, transposed by layer semitones, at 55% velocity.
void Song::AddNote(int part, double beat, double length, double pitch, double velocity) {
  if (swing_ != 0.0) {
    const double cell = std::fmod(beat, 2.0 * swingGrid_);
    if (std::fabs(cell - swingGrid_) < 1e-6) beat += swing_ * swingGrid_;
  }
  const double secondsPerBeat = 60.0 / bpm_;
  beat += (2.0 * Random() - 1.0) * parts_[part].mix.jitter / secondsPerBeat;
  velocity *= 1.0 + 0.06 * (2.0 * Random() - 1.0);
  notes_.push_back({part, beat, length, static_cast<float>(pitch), static_cast<float>(velocity)});
  if (parts_[part].mix.layer != 0) {
    notes_.push_back({part, beat, length, static_cast<float>(pitch + parts_[part].mix.layer),
                      static_cast<float>(0.55 * velocity)});
  }
}

// Wraps the beat into the loop so negative or late beats still find a chord, then returns the
// first chord ending after it. SetProgression must have run first, since an empty chord list has
// no back().
const Chord& Song::ChordAt(double beat) const {
  const double total = TotalBeats();
  double wrapped = std::fmod(beat, total);
  if (wrapped < 0.0) wrapped += total;
  for (const Chord& chord : chords_) {
    if (wrapped < chord.start + chord.beats - 1e-9) return chord;
  }
  return chords_.back();
}

std::size_t Song::LoopSamples() const {
  return static_cast<std::size_t>(bars_ * beatsPerBar_) * samplesPerBeat_;
}

// The mix buses of one render, each a whole loop long.
struct Song::Buses {
  // The echo bus stays empty when no part sends to the delay, and RunEcho must then not run.
  Buses(std::size_t length, bool anyEcho)
      : dryLeft(length, 0.0f),
        dryRight(length, 0.0f),
        reverbLeft(length, 0.0f),
        reverbRight(length, 0.0f),
        echo(anyEcho ? length : 0, 0.0f) {}
  std::vector<float> dryLeft, dryRight;
  std::vector<float> reverbLeft, reverbRight;
  std::vector<float> echo;  // the delay hears its send in mono, so one bus serves it
};

namespace {

// The pulse of a pumping part: ducked quickly after each beat, breathing back
// to full level exactly at the next one, so the gain never jumps.
std::vector<float> PumpShape(std::size_t samplesPerBeat) {
  // Gain falls linearly from 1 to 0 over the first 12 ms of the beat, then climbs back
  // exponentially with a time constant of 0.22 beat. Subtracting tail and dividing by 1 - tail
  // lands the curve on exactly 1 at the beat's end, so consecutive beats join.
  std::vector<float> shape(samplesPerBeat);
  const double ramp = 0.012 * synth::kRate;
  const double beat = static_cast<double>(samplesPerBeat);
  const double tail = std::exp(-(beat - ramp) / (0.22 * beat));
  for (std::size_t i = 0; i < samplesPerBeat; ++i) {
    const double x = static_cast<double>(i);
    const double duck = x < ramp ? x / ramp : (std::exp(-(x - ramp) / (0.22 * beat)) - tail) / (1.0 - tail);
    shape[i] = static_cast<float>(1.0 - duck);
  }
  return shape;
}

// Calls add(busIndex, noteIndex) for the `count` samples of a note landing at
// `first` of a loop `length` long: it wraps past the loop's end to its start.
template <typename Add>
void ForEachWrapped(std::size_t first, std::size_t count, std::size_t length, Add add) {
  // head is the part before the loop's end; the rest wraps to index 0. Needs first < length and
  // count <= length, which MixNote ensures.
  const std::size_t head = std::min(count, length - first);
  for (std::size_t i = 0; i < head; ++i) add(first + i, i);
  for (std::size_t i = head; i < count; ++i) add(i - head, i);
}

// Master: no offset, loudness to the track's aim (RMS in dBFS), peaks rounded off softly.
void Master(std::vector<float>& left, std::vector<float>& right, float loudness) {
  // Removes each channel's DC offset, measures the RMS of both channels together, and picks the
  // gain that meets the target in dBFS. Above the knee, magnitudes pass through a tanh curve that
  // approaches the ceiling but never reaches it. A target of -16 asks for an RMS of about 0.158.
  const std::size_t length = left.size();
  double meanLeft = 0.0, meanRight = 0.0;
  for (std::size_t i = 0; i < length; ++i) {
    meanLeft += left[i];
    meanRight += right[i];
  }
  meanLeft /= static_cast<double>(length);
  meanRight /= static_cast<double>(length);
  double power = 0.0;
  float peak = 1e-9f;
  for (std::size_t i = 0; i < length; ++i) {
    left[i] -= static_cast<float>(meanLeft);
    right[i] -= static_cast<float>(meanRight);
    power += static_cast<double>(left[i]) * left[i] + static_cast<double>(right[i]) * right[i];
    peak = std::max(peak, std::max(std::fabs(left[i]), std::fabs(right[i])));
  }
  const double rms = std::sqrt(power / (2.0 * static_cast<double>(length))) + 1e-12;
  constexpr float kCeiling = 0.74f;  // -2.6 dBFS, leaving room for the encoder's ripple
  constexpr float kKnee = 0.52f;
  const float wanted = static_cast<float>(std::pow(10.0, loudness / 20.0) / rms);
  // Limits the raw peak to 1.5 * 0.74 = 1.11 before shaping; the curve maps that to about 0.738.
  const float gain = std::min(wanted, 1.5f * kCeiling / peak);
  auto shape = [&](float x) {
    const float magnitude = std::fabs(x * gain);
    if (magnitude <= kKnee) return x * gain;
    const float over = kKnee + (kCeiling - kKnee) * std::tanh((magnitude - kKnee) / (kCeiling - kKnee));
    return x < 0.0f ? -over : over;
  };
  for (std::size_t i = 0; i < length; ++i) {
    left[i] = shape(left[i]);
    right[i] = shape(right[i]);
  }
}

}  // namespace

// Renders one note into scratch buffers reused from call to call, seeded from the song seed and
// the note's index so each note sounds the same on every render. Pan limits each side's gain to 1,
// so the centre leaves both full, while pan 0.5 gives 0.5 left and 1.0 right.
void Song::MixNote(std::size_t k, const std::vector<float>& pumpShape, std::vector<float>& noteLeft,
                   std::vector<float>& noteRight, Buses& buses) const {
  const std::size_t length = buses.dryLeft.size();
  const auto loop = static_cast<long long>(length);
  const Note& note = notes_[k];
  const Part& part = parts_[note.part];
  const auto seed = static_cast<std::uint32_t>(seed_ * 7919u + k * 104729u + 17u);
  synth::RenderNote(part.patch, synth::MidiToFrequency(note.pitch),
                    static_cast<float>(note.length * (60.0 / bpm_)), note.velocity, seed, noteLeft, noteRight);
  const float pan = std::clamp(part.mix.pan, -1.0f, 1.0f);
  const float gainLeft = part.mix.gain * std::min(1.0f, 1.0f - pan);
  const float gainRight = part.mix.gain * std::min(1.0f, 1.0f + pan);
  const float reverb = part.mix.reverb;
  const float echoSend = 0.5f * part.mix.delay;
  // The onset wraps within the loop, so a note jittered before beat 0 lands near the loop's end.
  long long start = std::llround(note.beat * static_cast<double>(samplesPerBeat_)) % loop;
  if (start < 0) start += loop;
  const auto first = static_cast<std::size_t>(start);
  // A note longer than the loop is cut to one loop length so it never overlaps itself.
  const std::size_t count = std::min(noteLeft.size(), length);
  if (part.mix.pump > 0.0f) {
    // Ducking follows the loop's beat grid, not the note's own onset.
    std::size_t inBeat = first % samplesPerBeat_;
    for (std::size_t i = 0; i < count; ++i) {
      const float duck = 1.0f - part.mix.pump * (1.0f - pumpShape[inBeat]);
      noteLeft[i] *= duck;
      noteRight[i] *= duck;
      if (++inBeat == samplesPerBeat_) inBeat = 0;
    }
  }
  auto send = [&](std::vector<float>& busLeft, std::vector<float>& busRight, float level) {
    const float l = gainLeft * level;
    const float r = gainRight * level;
    ForEachWrapped(first, count, length, [&](std::size_t at, std::size_t i) {
      busLeft[at] += noteLeft[i] * l;
      busRight[at] += noteRight[i] * r;
    });
  };
  send(buses.dryLeft, buses.dryRight, 1.0f);
  if (reverb > 0.0f) send(buses.reverbLeft, buses.reverbRight, reverb);
  if (echoSend > 0.0f) {
    // The echo send is a mono sum of both sides, at half the part's delay level.
    ForEachWrapped(first, count, length, [&](std::size_t at, std::size_t i) {
      buses.echo[at] += (noteLeft[i] * gainLeft + noteRight[i] * gainRight) * echoSend;
    });
  }
}

// Effects run once over the loop's end to fill their memories, then over the
// whole loop, so the tails of the end ring into the start.
void Song::RunEcho(Buses& buses) const {
  // Feedback is floored at 0.05 and repeats is the count of echoes needed to fall below 0.001:
  // feedback 0.5 gives 10, so the warm-up covers 11 spacings, at most the whole loop. That first
  // pass reads the loop's tail with no outputs, only filling the delay's memory.
  const std::size_t length = buses.echo.size();
  const auto spacing = static_cast<std::size_t>(delayBeats_ * static_cast<double>(samplesPerBeat_));
  synth::PingPongDelay delay(spacing, delayFeedback_, delayTone_);
  const double repeats = std::ceil(std::log(0.001) / std::log(std::max(0.05f, delayFeedback_)));
  const std::size_t warm = std::min(length, static_cast<std::size_t>(repeats + 1.0) * spacing);
  delay.Run(buses.echo.data() + length - warm, nullptr, nullptr, warm, false);
  // The echoes reach the listener and, softer, the room.
  constexpr std::size_t kChunk = 4096;
  // The chunk buffers are cleared before each run; half of each echo also goes to the reverb bus.
  std::array<float, kChunk> outLeft{}, outRight{};
  for (std::size_t start = 0; start < length; start += kChunk) {
    const std::size_t count = std::min(kChunk, length - start);
    std::fill_n(outLeft.begin(), count, 0.0f);
    std::fill_n(outRight.begin(), count, 0.0f);
    delay.Run(buses.echo.data() + start, outLeft.data(), outRight.data(), count, true);
    for (std::size_t i = 0; i < count; ++i) {
      buses.dryLeft[start + i] += outLeft[i];
      buses.dryRight[start + i] += outRight[i];
      buses.reverbLeft[start + i] += 0.5f * outLeft[i];
      buses.reverbRight[start + i] += 0.5f * outRight[i];
    }
  }
}

// Warms the reverb on the last 1.3 decay times plus the pre-delay, then runs over the whole loop
// with the dry bus as its output. It runs even when no part has a reverb send.
void Song::RunReverb(Buses& buses) const {
  const std::size_t length = buses.dryLeft.size();
  synth::Reverb reverb(reverbSeconds_, reverbSize_, reverbDamping_, reverbPreDelay_);
  const std::size_t warm =
      std::min(length, static_cast<std::size_t>((1.3f * reverbSeconds_ + reverbPreDelay_) * synth::kRate));
  reverb.Run(buses.reverbLeft.data() + length - warm, buses.reverbRight.data() + length - warm, nullptr, nullptr,
             warm, false);
  reverb.Run(buses.reverbLeft.data(), buses.reverbRight.data(), buses.dryLeft.data(), buses.dryRight.data(), length,
             true);
}

// The order matters: the echoes feed the reverb bus, so echo runs before reverb, and mastering
// comes last, over the finished dry bus. Rendering is const, so repeated renders of one song
// match.
void Song::Render(std::vector<float>& left, std::vector<float>& right) const {
  bool anyEcho = false;
  for (const Part& part : parts_) anyEcho = anyEcho || part.mix.delay > 0.0f;
  Buses buses(LoopSamples(), anyEcho);
  const std::vector<float> pumpShape = PumpShape(samplesPerBeat_);
  std::vector<float> noteLeft, noteRight;
  for (std::size_t k = 0; k < notes_.size(); ++k) MixNote(k, pumpShape, noteLeft, noteRight, buses);
  if (anyEcho) RunEcho(buses);
  RunReverb(buses);
  Master(buses.dryLeft, buses.dryRight, loudness_);
  left = std::move(buses.dryLeft);
  right = std::move(buses.dryRight);
}

// ---- Writing helpers ------------------------------------------------------

void Pad(Song& song, int part, int low, int high, int voices, Bars bars, float velocity, double overlap) {
  // Plays one voicing per chord span inside the bars, each held to the chord's end (or the range's
  // end) plus overlap. Each voicing is led from the one before, and a range starting mid-chord
  // begins with a shortened span.
  const double begin = static_cast<double>(bars.from * song.BeatsPerBar());
  const double end = static_cast<double>(bars.to * song.BeatsPerBar());
  std::vector<int> previous;
  double beat = begin;
  while (beat < end - 1e-9) {
    const Chord& chord = song.ChordAt(beat);
    const double stop = std::min(end, chord.start + chord.beats);
    std::vector<int> notes = Voice(chord, low, high, voices, previous);
    for (int pitch : notes) song.AddNote(part, beat, stop - beat + overlap, pitch, velocity);
    previous = notes;
    beat = stop;
  }
}

// 'c' plays a four-note voicing in low..low+16; a digit picks that rung of the chord-tone ladder
// from low, '0' being the lowest; other symbols are silent, and rungs past the ladder are dropped.
// Offbeat notes get 82% of the velocity. The 1e-6 nudge makes an event exactly on a chord change
// read the new chord.
void Arpeggio(Song& song, int part, std::string_view pattern, double step, int low, Bars bars, float velocity) {
  std::vector<int> previous;
  for (const Event& event : PatternEvents(song, pattern, step, bars)) {
    const Chord& chord = song.ChordAt(event.beat + 1e-6);
    const bool onBeat = std::fabs(event.beat - std::round(event.beat)) < 1e-6;
    const float accent = onBeat ? velocity : velocity * 0.82f;
    if (event.symbol == 'c') {
      previous = Voice(chord, low, low + 16, 4, previous);
      for (int pitch : previous) song.AddNote(part, event.beat, event.length, pitch, accent);
      continue;
    }
    if (event.symbol < '0' || event.symbol > '9') continue;
    const std::vector<int> ladder = ToneLadder(chord, low);
    const auto index = static_cast<std::size_t>(event.symbol - '0');
    if (index < ladder.size()) song.AddNote(part, event.beat, event.length, ladder[index], accent);
  }
}

// R plays the bass note, 8 its octave, 3 and 7 the chord's third or seventh (sus tones count as
// the third; a major third and minor seventh stand in when the chord lacks one), 4 the fourth, and
// 'a' an approach note. '5' drops an octave at 15 or more above low: with low 40, a D root at 50
// gives 57, which drops to 45.
void BassLine(Song& song, int part, std::string_view pattern, double step, int low, Bars bars, float velocity) {
  for (const Event& event : PatternEvents(song, pattern, step, bars)) {
    const Chord& chord = song.ChordAt(event.beat + 1e-6);
    const int root = PlaceInOctave(chord.root, low);
    const int bass = PlaceInOctave(chord.bass, low);
    int third = root + 4;
    int seventh = root + 10;
    for (int tone : chord.tones) {
      if (tone >= 2 && tone <= 5) third = root + tone;
      if (tone >= 9 && tone <= 11) seventh = root + tone;
    }
    int pitch = bass;
    switch (event.symbol) {
      case 'R': pitch = bass; break;
      case '5': pitch = root + 7 - (root + 7 >= low + 15 ? 12 : 0); break;
      case '8': pitch = bass + 12; break;
      case '3': pitch = third; break;
      case '7': pitch = seventh; break;
      case '4': pitch = root + 5; break;
      case 'a': {
        // The approach targets the next chord's bass, trying one then two semitones below and
        // taking the first that is in the scale; if neither is, it stays a semitone below.
        const Chord& next = song.ChordAt(chord.start + chord.beats + 1e-6);
        const int target = PlaceInOctave(next.bass, low);
        pitch = target - 1;
        // Lead in from the scale tone just below, unless that is a chromatic clash.
        for (int below = target - 1; below >= target - 2; --below) {
          const int degree = Mod(below - song.ScaleRoot(), 12);
          if (std::find(song.Scale().begin(), song.Scale().end(), degree) != song.Scale().end()) {
            pitch = below;
            break;
          }
        }
        break;
      }
      default: continue;
    }
    const bool onBeat = std::fabs(event.beat - std::round(event.beat)) < 1e-6;
    // Held to 95% of the event so repeated bass notes stay apart.
    song.AddNote(part, event.beat, event.length * 0.95, pitch, onBeat ? velocity : velocity * 0.85f);
  }
}

// X, x, o and g give full, 78%, 55% and 32% velocity; any other symbol is silent. Every hit uses
// the one pitch passed in.
void Drums(Song& song, int part, std::string_view pattern, double step, double pitch, Bars bars, float velocity) {
  for (const Event& event : PatternEvents(song, pattern, step, bars)) {
    float level = 0.0f;
    switch (event.symbol) {
      case 'X': level = 1.0f; break;
      case 'x': level = 0.78f; break;
      case 'o': level = 0.55f; break;
      case 'g': level = 0.32f; break;
      default: continue;
    }
    song.AddNote(part, event.beat, event.length, pitch, velocity * level);
  }
}

namespace {

// Offset is in beats from the phrase's start; move is in scale degrees from the previous note.
struct MotifNote {
  double offset;
  double length;
  int move;
  bool rest;
};

// A rhythm cell: lengths in beats, sparse and dense weights blended by the style's density, an
// optional rest as the first note, and a flag for cells that need sixteenths.
struct Cell {
  std::array<double, 4> lengths;
  int count;
  bool leadingRest;
  double sparse;
  double dense;
  bool needsSixteenths;
};

// Entry 5, the single half-beat note, is MakeMotif's fallback.
constexpr std::array<Cell, 12> kCells = {{
    {{2.0}, 1, false, 3.0, 0.2, false},
    {{1.5, 0.5}, 2, false, 1.5, 0.8, false},
    {{1.0}, 1, false, 2.0, 0.8, false},
    {{1.0, 1.0}, 2, false, 1.0, 0.5, false},
    {{0.5, 0.5}, 2, false, 0.8, 2.0, false},
    {{0.5}, 1, false, 0.4, 0.8, false},
    {{1.0}, 1, true, 0.8, 0.2, false},
    {{0.5, 0.5}, 2, true, 0.5, 0.6, false},
    {{0.75, 0.25}, 2, false, 0.4, 1.0, true},
    {{0.25, 0.25, 0.5}, 3, false, 0.1, 1.2, true},
    {{0.5, 0.25, 0.25}, 3, false, 0.1, 1.0, true},
    {{0.25, 0.25, 0.25, 0.25}, 4, false, 0.0, 0.8, true},
}};

double CellLength(const Cell& cell) {
  double sum = 0.0;
  for (int i = 0; i < cell.count; ++i) sum += cell.lengths[i];
  return sum;
}

// 10% of the time the note repeats. Otherwise a leap of 2 to 4 degrees comes with chance
// style.leap, else a step of 1; it goes up with chance 0.68 while rising and 0.32 otherwise.
int RandomMove(Song& song, const MelodyStyle& style, bool rising) {
  const double r = song.Random();
  if (r < 0.1) return 0;
  int size = 1;
  if (r < 0.1 + style.leap) size = 2 + song.RandomBelow(3);
  const bool up = song.Random() < (rising ? 0.68 : 0.32);
  return up ? size : -size;
}

// Fills the phrase with random cells up to an end zone of min(2, beats per bar), then adds a final
// long note. In an 8-beat phrase the cells stop at beat 6; if they end exactly there, the last
// note lasts 2 beats, minus a 0.5 breath, so 1.5.
std::vector<MotifNote> MakeMotif(Song& song, const MelodyStyle& style, double phraseBeats) {
  std::vector<MotifNote> notes;
  const double endZone = std::min(2.0, static_cast<double>(song.BeatsPerBar()));
  const double endStart = phraseBeats - endZone;
  double pos = 0.0;
  int previousMove = 0;
  while (pos < endStart - 1e-9) {
    const double room = endStart - pos;
    double total = 0.0;
    std::array<double, kCells.size()> weights{};
    for (std::size_t c = 0; c < kCells.size(); ++c) {
      const Cell& cell = kCells[c];
      if (cell.needsSixteenths && style.shortest > 0.25) continue;
      if (CellLength(cell) > room + 1e-9) continue;
      // At the phrase's start a leading-rest cell is left out half the time; this draw only
      // happens there.
      if (pos < 1e-9 && cell.leadingRest && song.Random() < 0.5) continue;
      weights[c] = (1.0 - style.density) * cell.sparse + style.density * cell.dense;
      total += weights[c];
    }
    double pick = song.Random() * total;
    std::size_t chosen = 5;  // the half-beat note always fits
    for (std::size_t c = 0; c < kCells.size(); ++c) {
      if (weights[c] <= 0.0) continue;
      if (pick < weights[c]) {
        chosen = c;
        break;
      }
      pick -= weights[c];
    }
    const Cell& cell = kCells[chosen];
    for (int i = 0; i < cell.count; ++i) {
      const bool rest = cell.leadingRest && i == 0;
      const bool rising = pos < 0.6 * phraseBeats;
      int move = rest ? 0 : RandomMove(song, style, rising);
      // After a leap the line usually steps back into the gap it opened.
      if (!rest && std::abs(previousMove) >= 2 && song.Random() < 0.7) move = previousMove > 0 ? -1 : 1;
      if (!rest) previousMove = move;
      notes.push_back({pos, cell.lengths[i], move, rest});
      pos += cell.lengths[i];
    }
  }
  // The phrase comes to rest on a long note, with a breath after it.
  const double last = phraseBeats - pos;
  const double breath = last >= 2.0 ? 0.5 : 0.0;
  notes.push_back({pos, last - breath, RandomMove(song, style, false), false});
  for (MotifNote& note : notes) {
    if (!note.rest) {
      note.move = 0;  // the phrase's first note is placed on the harmony instead
      break;
    }
  }
  return notes;
}

// Maps scale degrees to MIDI pitches: degree 0 is the scale root above 60, and octaves use floor
// division. With C major steps {0,2,4,5,7,9,11} and root 0, degree 7 is 72 and degree -1 is 60 +
// 11 - 12 = 59.
class Degrees {
 public:
  explicit Degrees(const Song& song) : song_(song) {}
  int Pitch(int degree) const {
    const int size = static_cast<int>(song_.Scale().size());
    const int octave = (degree >= 0 ? degree / size : -((-degree + size - 1) / size));
    return 60 + song_.ScaleRoot() + song_.Scale()[Mod(degree, size)] + 12 * octave;
  }
  // Searches degrees -40..39; strict comparison keeps the earlier best among equal distances.
  int Nearest(int pitch) const {
    int best = 0;
    for (int d = -40; d < 40; ++d) {
      if (std::abs(Pitch(d) - pitch) < std::abs(Pitch(best) - pitch)) best = d;
    }
    return best;
  }
  int Size() const { return static_cast<int>(song_.Scale().size()); }

 private:
  const Song& song_;
};

bool InScale(const Song& song, int pitch) {
  const int degree = Mod(pitch - song.ScaleRoot(), 12);
  return std::find(song.Scale().begin(), song.Scale().end(), degree) != song.Scale().end();
}

// The landing note near `degree`: on a chord tone when `strong`, never a
// tritone or more than a sixth away from the previous note if it can help it.
int Land(const Degrees& degrees, int degree, const Chord& chord, bool strong, int previousPitch) {
  // Tries degrees within three of degree. A strong note skips non-chord tones; a weak one pays 1.5
  // for leaving the degree. A tritone or an interval past a major sixth from the previous pitch
  // costs 3 more, plus 0.2 per extra semitone. With no chord tone in reach the degree stays.
  int best = degree;
  double bestCost = 1e9;
  for (int d = degree - 3; d <= degree + 3; ++d) {
    const int pitch = degrees.Pitch(d);
    if (strong && !HasPitchClass(chord, pitch)) continue;
    double cost = std::abs(d - degree);
    if (!strong && d != degree) cost += 1.5;
    if (previousPitch >= 0) {
      const int interval = std::abs(pitch - previousPitch);
      if (interval == 6) cost += 3.0;
      if (interval > 9) cost += 3.0 + 0.2 * (interval - 9);
    }
    if (cost < bestCost) {
      bestCost = cost;
      best = d;
    }
  }
  return best;
}

// Tries the degree itself, then one away on the preferred side, then the other side, out to three
// degrees; direction 0 prefers upwards.
int SnapToChord(const Degrees& degrees, int degree, const Chord& chord, int direction) {
  const int first = direction >= 0 ? 1 : -1;
  for (int distance : {0, first, -first, 2 * first, -2 * first, 3 * first, -3 * first}) {
    if (HasPitchClass(chord, degrees.Pitch(degree + distance))) return degree + distance;
  }
  return degree;
}

// The motif a phrase plays: the form's letter names it, made on first use; a
// lower-case letter is a varied repeat, the same rhythm with a new turn in its
// second half.
std::vector<MotifNote> PhraseMotif(Song& song, const MelodyStyle& style,
                                   std::map<char, std::vector<MotifNote>>& motifs, char letter, double phraseBeats) {
  // Motifs are stored under the upper-case letter and made only on first use. A lower-case letter
  // rerolls the moves in the second half of a copy, drawing more random values.
  const char upper = static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter);
  if (motifs.find(upper) == motifs.end()) motifs[upper] = MakeMotif(song, style, phraseBeats);
  std::vector<MotifNote> motif = motifs[upper];
  if (letter != upper) {
    for (MotifNote& note : motif) {
      if (note.offset >= 0.5 * phraseBeats && !note.rest) note.move = RandomMove(song, style, false);
    }
  }
  return motif;
}

// Lowers the degree until it is at most high, then raises it until it is at least low.
int IntoRange(const Degrees& degrees, int degree, const MelodyStyle& style) {
  while (degrees.Pitch(degree) > style.high) --degree;
  while (degrees.Pitch(degree) < style.low) ++degree;
  return degree;
}

// A note is strong on the bar's even beats, when long, or after a leap.
bool StrongNote(const Song& song, Bars bars, double beat, const MotifNote& note) {
  // Position within the bar, counted from the first bar of the range.
  const double inBar = std::fmod(beat - static_cast<double>(bars.from * song.BeatsPerBar()),
                                 static_cast<double>(song.BeatsPerBar()));
  const bool onBeat = std::fabs(inBar - std::round(inBar)) < 1e-6;
  // In 4/4, beats 0 and 2 of the bar are strong, as is any note of 0.74 beat or more.
  return (onBeat && std::lround(inBar) % 2 == 0) || note.length >= 0.74 || std::abs(note.move) >= 2;
}

// Home: the tonic when the chord allows it, else the chord's root.
int Home(const Degrees& degrees, int degree, const Chord& chord, const MelodyStyle& style) {
  // Rounds the degree to the nearest tonic: with seven degrees, 12 gives 7, then 14, which is
  // closer. That tonic is used only if the chord holds it and it lies within range.
  const int size = degrees.Size();
  int home = degree - Mod(degree, size);
  if (std::abs(home + size - degree) < std::abs(home - degree)) home += size;
  if (HasPitchClass(chord, degrees.Pitch(home)) && degrees.Pitch(home) >= style.low &&
      degrees.Pitch(home) <= style.high) {
    return home;
  }
  return degree;
}

// A chord borrowed from outside the scale bends the scale note beside its foreign tone.
int BendToChord(const Song& song, const Chord& chord, int pitch) {
  // Under an A-flat major chord in C major, E (64) is not a chord tone but E-flat (63) is, and
  // lies outside the scale, so 63 is played. The lower neighbour is tried first.
  if (HasPitchClass(chord, pitch)) return pitch;
  for (int bend : {-1, 1}) {
    if (HasPitchClass(chord, pitch + bend) && !InScale(song, pitch + bend)) return pitch + bend;
  }
  return pitch;
}

}  // namespace

// Walks one degree through all phrases, so lines join across phrase boundaries and over phrases
// that '-' in the form leaves silent. Bars left over after the last whole phrase get no melody. A
// phrase at the end of the form, or the range's last phrase, lands its last note on home.
void Melody(Song& song, int part, const MelodyStyle& style, Bars bars) {
  const Degrees degrees(song);
  const double phraseBeats = static_cast<double>(style.phraseBars * song.BeatsPerBar());
  const int phrases = (bars.to - bars.from) / style.phraseBars;
  std::map<char, std::vector<MotifNote>> motifs;
  int degree = degrees.Nearest((style.low + style.high) / 2);
  int previousPitch = -1;
  for (int phrase = 0; phrase < phrases; ++phrase) {
    const char letter = style.form[phrase % style.form.size()];
    if (letter == '-') continue;
    const std::vector<MotifNote> motif = PhraseMotif(song, style, motifs, letter, phraseBeats);
    const double start = static_cast<double>(bars.from * song.BeatsPerBar()) + phrase * phraseBeats;
    const bool finalPhrase = phrase == phrases - 1 || (phrase + 1) % static_cast<int>(style.form.size()) == 0;
    bool first = true;
    for (std::size_t n = 0; n < motif.size(); ++n) {
      const MotifNote& note = motif[n];
      if (note.rest) continue;
      const double beat = start + note.offset;
      const Chord& chord = song.ChordAt(beat + 1e-6);
      const int before = degree;
      if (first) {
        // The first note of a phrase starts up to one degree either side of where the line stood,
        // then snaps to the chord.
        degree = SnapToChord(degrees, degree + song.RandomBelow(3) - 1, chord, 0);
        first = false;
      } else {
        degree += note.move;
      }
      // At the edge of the range the line turns back instead.
      if (degrees.Pitch(degree) > style.high || degrees.Pitch(degree) < style.low) degree = before - note.move;
      degree = IntoRange(degrees, degree, style);
      const bool strong = StrongNote(song, bars, beat, note);
      // Landing can move the degree up to three places, so the range is checked again.
      degree = IntoRange(degrees, Land(degrees, degree, chord, strong, previousPitch), style);
      if (n + 1 == motif.size() && finalPhrase) degree = Home(degrees, degree, chord, style);
      const int pitch = BendToChord(song, chord, degrees.Pitch(degree));
      const float level = style.velocity * (strong ? 1.0f : 0.84f);
      song.AddNote(part, beat, note.length * style.legato, pitch, level);
      previousPitch = pitch;
    }
  }
}

// At each step, with chance density, plays a random chord tone in low..high other than the last
// one played, at 60% to 100% of velocity. One random value is drawn at every step, played or not.
void Sprinkle(Song& song, int part, double density, double step, int low, int high, Bars bars, float velocity,
              double length) {
  const double begin = static_cast<double>(bars.from * song.BeatsPerBar());
  const double end = static_cast<double>(bars.to * song.BeatsPerBar());
  int last = -1;
  for (double beat = begin; beat < end - 1e-9; beat += step) {
    if (song.Random() >= density) continue;
    const Chord& chord = song.ChordAt(beat + 1e-6);
    std::vector<int> choices;
    for (int pitch = low; pitch <= high; ++pitch) {
      if (pitch == last) continue;
      if (HasPitchClass(chord, pitch)) choices.push_back(pitch);
    }
    if (choices.empty()) continue;
    last = choices[static_cast<std::size_t>(song.RandomBelow(static_cast<int>(choices.size())))];
    const float level = velocity * static_cast<float>(0.6 + 0.4 * song.Random());
    song.AddNote(part, beat, length, last, level);
  }
}

}  // namespace assetgen::music
