// The fourteen looped tracks. Each is a short score: tempo, key, a chord
// progression and the parts that play over it. The journey runs from icy and
// sparse at Pluto through deep blues and storms to warm at the Earth, and on
// to heat and fire at the Sun. Drum patterns are written one character per
// step (see Drums in sounds_score.h); spaces only group them for the eye.
#include "state/assets.h"
#include "tools/assetgen/sounds_music.h"

namespace assetgen::music {
namespace {

using synth::Patch;

// Scales as semitones above their root.
const std::vector<int> kMajor = {0, 2, 4, 5, 7, 9, 11};
// Natural minor. It differs from kMajor only in the third, sixth and seventh degrees (3, 8, 10
// instead of 4, 9, 11).
const std::vector<int> kMinor = {0, 2, 3, 5, 7, 8, 10};
// kMajor with the fourth raised from 5 to 6 semitones. Only Uranus uses it.
const std::vector<int> kLydian = {0, 2, 4, 6, 7, 9, 11};
// kMinor with the second lowered from 2 to 1 semitone. The asteroid belt's progression leans on
// that flat second: F over E.
const std::vector<int> kPhrygian = {0, 1, 3, 5, 7, 8, 10};
// kPhrygian with the third raised from 3 to 4 semitones. This is why Mars can open on a D major
// chord while keeping the flat second (Eb).
const std::vector<int> kPhrygianDominant = {0, 1, 4, 5, 7, 8, 10};

// Pitch classes of the keys.
constexpr int C = 0, Db = 1, D = 2, Eb = 3, E = 4, F = 5, G = 7, A = 9, Bb = 10;

// A long crossfading bed of wind, one note every `every` bars.
void WindBed(Song& song, int part, int every, double pitch, float velocity) {
  // Steps `every` bars at a time. With Pluto's every = 4 in a 16-bar loop of 4 beats, notes start
  // on beats 0, 16, 32 and 48.
  for (int bar = 0; bar < song.Bars(); bar += every) {
    // Each note is one bar longer than the spacing, so neighbours overlap by a full bar and the
    // next fades in under the last. For Pluto that is 20 beats, so the note starting at beat 48
    // runs to beat 68, past the 64-beat loop.
    song.AddNote(part, bar * song.BeatsPerBar(), (every + 1) * song.BeatsPerBar(), pitch, velocity);
  }
}

// A single hit at the start of each listed bar.
void HitBars(Song& song, int part, std::initializer_list<int> bars, double pitch, float velocity,
             double length = 1.0) {
  // The start is bar times beats per bar. In Saturn's three-four, bars 8 and 16 land on beats 24
  // and 48. `length` defaults to one beat; the Sun passes 2.0 for its timpani.
  for (int bar : bars) song.AddNote(part, bar * song.BeatsPerBar(), length, pitch, velocity);
}

// A noise sweep over the bar before each listed bar.
void RiseInto(Song& song, int part, std::initializer_list<int> bars, double beats, float velocity) {
  // Starting `beats` before the bar and lasting exactly `beats` makes each sweep end on that bar's
  // downbeat. With 4 beats in 4/4 it fills one bar; with the Sun's 8 it fills two. Every riser is
  // played at pitch 60.
  for (int bar : bars) song.AddNote(part, bar * song.BeatsPerBar() - beats, beats, 60.0, velocity);
}

// ---- Stage 1: Pluto. Far and frozen: slow glassy chords in E minor, ice
// crystals of bells scattered through a long dark reverb, a lonely melody.
Song Pluto() {
  // The stage comments' tempos and meters match the first two arguments (66 here, 7 in Uranus).
  // Every bar range this function passes stays within the third, 16.
  Song song(66.0, 4, 16, 101);
  song.SetScale(E, kMinor);
  // The chord lengths after the colons add up to 64, which equals 16 bars of 4 beats, so the
  // progression spans the loop once.
  song.SetProgression("Em9:8 Cmaj7#11:8 Am9:8 B7sus4:8 Em9:8 Gmaj7:8 Cmaj7#11:8 Bsus4:8");
  song.SetReverb(6.5f, 1.5f, 5500.0f, 0.05f);
  song.SetDelay(0.75, 0.45f, 4000.0f);
  song.SetLoudness(-21.0f);

  Patch pad = synth::GlassPad();
  // A 2.5 s attack and a 4 s release let each chord swell in and keep sounding under the next one.
  pad.attack = 2.5f;
  pad.release = 4.0f;
  Pad(song, song.AddPart(pad, {.gain = 0.22f, .reverb = 0.5f}), 52, 74, 4, {0, 16}, 0.7f, 0.5);

  Patch drone = synth::SubBass();
  // With sustain 0.9 and slow times, the drone barely moves once it has risen.
  drone.attack = 2.0f; drone.decay = 4.0f; drone.sustain = 0.9f; drone.release = 3.0f;
  // Zeroing saw removes whatever saw the preset carries, leaving sine-type tone plus some
  // triangle.
  drone.saw = 0.0f; drone.triangle = 0.3f;
  // "R-------" has eight steps of one beat each, so the pattern spans two 4-beat bars.
  BassLine(song, song.AddPart(drone, {.gain = 0.35f, .reverb = 0.2f}), "R-------", 1.0, 28, {0, 16}, 0.7f);

  Patch ice = synth::GlassBell();
  // A 2.5 s decay keeps the crystals short next to the 6.5 s reverb tail they feed.
  ice.decay = 2.5f;
  Sprinkle(song, song.AddPart(ice, {.gain = 0.16f, .reverb = 0.8f, .delay = 0.5f}), 0.22, 0.5, 79, 98,
           {0, 16}, 0.6f, 0.5);

  Patch bell = synth::Bell();
  bell.decay = 5.0f;
  // The four form characters times phraseBars 4 give 16 bars, exactly the {0, 16} range passed
  // below.
  const MelodyStyle style{.low = 64, .high = 81, .phraseBars = 4, .form = "-AaB", .density = 0.1, .leap = 0.3,
                          .velocity = 0.75f};
  Melody(song, song.AddPart(bell, {.gain = 0.3f, .pan = -0.15f, .reverb = 0.55f, .delay = 0.35f}), style,
         {0, 16});

  // Wind notes every 4 bars at pitch 60, each 20 beats long, overlapping by one bar.
  WindBed(song, song.AddPart(synth::Wind(), {.gain = 0.05f, .reverb = 0.4f}), 4, 60.0, 0.6f);
  return song;
}

// ---- Stage 2: Neptune. Deep blue and slow: a pad that breathes with every
// beat, a pulsing bass, sonar pings and a soft flute far above.
Song Neptune() {
  Song song(76.0, 4, 16, 202);
  song.SetScale(D, kMinor);
  // The chord lengths add up to 8+8+8+4+4 = 32 beats: 8 bars, half of this 64-beat loop.
  song.SetProgression("Dm9:8 Bbmaj7:8 Gm9:8 A7sus4:4 Am7:4");
  song.SetReverb(4.0f, 1.3f, 4000.0f, 0.03f);
  song.SetDelay(0.75, 0.4f, 2500.0f);
  song.SetLoudness(-19.0f);

  Patch pad = synth::SoftPad();
  // Lowering the cutoff to 900 Hz and adding half an octave of slow LFO makes the pad darker and
  // lets it drift.
  pad.cutoff = 900.0f; pad.lfoDepth = 0.5f; pad.lfoRate = 0.08f;
  Pad(song, song.AddPart(pad, {.gain = 0.26f, .reverb = 0.35f, .pump = 0.55f}), 50, 70, 4, {0, 16});

  Patch bass = synth::SynthBass();
  // A low 180 Hz cutoff opened 1.8 octaves at each note's start, with 0.35 resonance, gives the
  // bass its pluck.
  bass.cutoff = 180.0f; bass.filterEnv = 1.8f; bass.resonance = 0.35f; bass.sustain = 0.6f;
  // Eight half-beat steps make one 4-beat bar.
  BassLine(song, song.AddPart(bass, {.gain = 0.42f, .reverb = 0.05f, .jitter = 0.001f}), "R.RRR.RR", 0.5, 26,
           {0, 16}, 0.75f);

  Patch kick = synth::SoftKick();
  kick.decay = 0.7f;
  // Sixteen quarter-beat steps make one bar with a hit on every beat. The kick enters at bar 4,
  // after the pad and bass.
  Drums(song, song.AddPart(kick, {.gain = 0.5f, .reverb = 0.08f, .jitter = 0.0f}), "x...o...x...o...", 0.25,
        31.0, {4, 16}, 0.8f);
  Drums(song, song.AddPart(synth::Shaker(), {.gain = 0.1f, .pan = 0.35f, .reverb = 0.25f, .jitter = 0.003f}),
        "..x...x...x...xg", 0.25, 60.0, {8, 16}, 0.7f);

  Patch sonar = synth::Bell();
  // Zeroing ratio2 and index2 removes the fast strike modulator. A 1:1 ratio with a low index
  // keeps the ping a plain, nearly sine tone.
  sonar.ratio = 1.0f; sonar.index = 0.6f; sonar.ratio2 = 0.0f; sonar.index2 = 0.0f; sonar.decay = 4.5f;
  const int sonarPart = song.AddPart(sonar, {.gain = 0.2f, .pan = 0.3f, .reverb = 0.7f, .delay = 0.6f});
  // Eight pings on even bars, half a beat after the downbeat: pitch 81 on bars 0, 4, 8 and 12,
  // pitch 76 on the rest. The 4.0 and 16 are written out, so they must follow any change to this
  // song's meter or length.
  for (int bar = 0; bar < 16; bar += 2) song.AddNote(sonarPart, bar * 4.0 + 0.5, 1.0, bar % 4 == 0 ? 81 : 76, 0.7);

  Patch flute = synth::Flute();
  // Sixteen cents of vibrato, wider than whatever the preset gives.
  flute.vibrato = 16.0f;
  const MelodyStyle style{.low = 62, .high = 81, .phraseBars = 4, .form = "-AaB", .density = 0.3, .velocity = 0.7f};
  Melody(song, song.AddPart(flute, {.gain = 0.24f, .pan = -0.2f, .reverb = 0.45f, .delay = 0.35f}), style,
         {0, 16});
  return song;
}

// ---- Stage 3: Uranus. Tilted on its side: seven-eight time (2+2+3), A
// lydian, a harp ostinato that limps gracefully, breathy flute and light air.
Song Uranus() {
  // At 180 eighth notes a minute with 7 per bar, each bar lasts 7 × 60 / 180 ≈ 2.33 s.
  Song song(180.0, 7, 24, 303);  // a beat is an eighth note
  song.SetScale(A, kLydian);
  // The chord lengths add up to 14×5 + 7 + 7 = 84 beats, which is 12 bars of 7, half of the 24-bar
  // loop.
  song.SetProgression("Amaj9:14 B/A:14 G#m7:14 C#m7:14 F#m9:14 Esus4:7 E:7");
  song.SetReverb(3.5f, 1.2f, 7000.0f, 0.02f);
  song.SetDelay(3.0, 0.35f, 5000.0f);
  song.SetLoudness(-19.0f);

  Pad(song, song.AddPart(synth::GlassPad(), {.gain = 0.2f, .reverb = 0.45f}), 57, 76, 4, {0, 24});

  Patch harp = synth::Harp();
  harp.brightness = 0.6f;
  const int harpPart = song.AddPart(harp, {.gain = 0.32f, .pan = 0.2f, .reverb = 0.3f, .delay = 0.15f});
  // Seven one-beat steps fill one 7-beat bar. The spaces mark the 2+2+3 grouping.
  Arpeggio(song, harpPart, "02 13 243", 1.0, 57, {0, 16}, 0.75f);
  // From bar 16 the harp switches to half-beat steps, doubling its motion for the last eight bars.
  Arpeggio(song, harpPart, "0213 2435 465", 0.5, 57, {16, 24}, 0.72f);

  Patch bass = synth::SubBass();
  bass.release = 0.2f;
  // Seven one-beat steps make one bar. The hits on steps 0, 2 and 4 begin the three groups of
  // 2+2+3.
  BassLine(song, song.AddPart(bass, {.gain = 0.4f, .reverb = 0.05f}), "R-R-5--", 1.0, 33, {4, 24}, 0.75f);

  Patch rim = synth::Rim();
  Drums(song, song.AddPart(rim, {.gain = 0.16f, .pan = -0.25f, .reverb = 0.2f, .jitter = 0.002f}),
        "x.g.x.. ..x.g.x", 1.0, 92.0, {8, 24}, 0.7f);
  // The hits at steps 0 and 4 fall on the first and last of the 2+2+3 groups, which gives the
  // limp.
  Drums(song, song.AddPart(synth::SoftKick(), {.gain = 0.42f, .reverb = 0.05f, .jitter = 0.0f}), "x...x..",
        1.0, 33.0, {8, 24}, 0.8f);
  // Fourteen half-beat steps fill exactly one 7-beat bar.
  Drums(song, song.AddPart(synth::Shaker(), {.gain = 0.09f, .pan = 0.4f, .reverb = 0.2f}), "gxgxgxgxgxgxgx",
        0.5, 60.0, {12, 24}, 0.7f);

  Patch flute = synth::Flute();
  flute.noise = 0.09f;
  const MelodyStyle style{.low = 64, .high = 84, .phraseBars = 2, .form = "AaBA", .density = 0.35, .velocity = 0.75f};
  Melody(song, song.AddPart(flute, {.gain = 0.26f, .pan = -0.1f, .reverb = 0.4f, .delay = 0.25f}), style,
         {8, 24});

  Patch sparkle = synth::GlassBell();
  sparkle.decay = 2.0f;
  Sprinkle(song, song.AddPart(sparkle, {.gain = 0.1f, .reverb = 0.6f, .delay = 0.4f}), 0.12, 1.0, 81, 96,
           {0, 24}, 0.6f);
  // With every = 6 and 7 beats a bar, wind notes start on beats 0, 42, 84 and 126, each 49 beats
  // long.
  WindBed(song, song.AddPart(synth::Wind(), {.gain = 0.04f, .reverb = 0.3f}), 6, 60.0, 0.6f);
  return song;
}

// ---- Stage 4: Saturn. Majestic and ringing: a slow three-four in E flat,
// brass chords, bells circling like the rings, timpani on the great beats.
Song Saturn() {
  // Three beats a bar for 24 bars, so the loop is 72 beats.
  Song song(84.0, 3, 24, 404);
  song.SetScale(Eb, kMajor);
  song.SetProgression("Eb Bb/D Cm Cm/Bb Ab Eb/G Fm7 Bb Ab Bb Eb Bbsus4");
  song.SetReverb(3.8f, 1.4f, 5000.0f, 0.03f);
  song.SetDelay(1.5, 0.3f, 3500.0f);
  song.SetLoudness(-17.5f);

  Patch brass = synth::BrassPad();
  brass.attack = 0.25f; brass.filterEnv = 1.5f; brass.filterDecay = 1.2f; brass.release = 0.8f;
  Pad(song, song.AddPart(brass, {.gain = 0.2f, .reverb = 0.35f}), 51, 70, 4, {0, 24}, 0.75f, 0.05);

  Patch strings = synth::StringPad();
  strings.cutoff = 1800.0f;
  // The strings join only for the second half, bars 12 to 24.
  Pad(song, song.AddPart(strings, {.gain = 0.13f, .reverb = 0.4f}), 63, 82, 3, {12, 24}, 0.7f);

  Patch bells = synth::Bell();
  bells.decay = 3.0f; bells.index = 1.6f;
  const int bellPart = song.AddPart(bells, {.gain = 0.09f, .pan = 0.25f, .reverb = 0.45f, .delay = 0.2f});
  // Six half-beat steps make 3 beats, one bar of three-four.
  Arpeggio(song, bellPart, "012321", 0.5, 75, {0, 24}, 0.7f);

  // Three one-beat steps make one bar.
  BassLine(song, song.AddPart(synth::SubBass(), {.gain = 0.34f, .reverb = 0.08f}), "R-5", 1.0, 27, {0, 24}, 0.8f);

  Patch timpani = synth::Timpani();
  const int timpaniPart = song.AddPart(timpani, {.gain = 0.45f, .pan = -0.1f, .reverb = 0.35f, .jitter = 0.0f});
  // Twenty-four one-beat steps cover eight bars of three, with spaces between bars. The heavy hits
  // fall on bars 1 and 5 of each eight, and the last bar ends with two notes.
  Drums(song, timpaniPart, "X.. ... x.. ... X.. ... x.. o.o", 1.0, 39.0, {4, 24}, 0.8f);
  // Cymbals on bars 0, 8 and 16 (beats 0, 24, 48) mark each eight-bar span that the timpani
  // pattern covers.
  HitBars(song, song.AddPart(synth::Cymbal(), {.gain = 0.12f, .reverb = 0.4f}), {0, 8, 16}, 71.0, 0.7f);

  Patch horn = synth::Lead();
  horn.attack = 0.08f; horn.cutoff = 1100.0f; horn.square = 0.1f; horn.vibrato = 9.0f;
  const MelodyStyle style{.low = 63, .high = 82, .phraseBars = 4, .form = "-AaBA-", .density = 0.3, .velocity = 0.8f};
  Melody(song, song.AddPart(horn, {.gain = 0.36f, .pan = -0.15f, .reverb = 0.35f, .delay = 0.12f}), style,
         {0, 24});
  return song;
}

// ---- Stage 5: Jupiter. Big and stormy: driving C minor at 132, galloping
// bass, brass stabs, thunder toms, howling wind and a wide saw lead.
Song Jupiter() {
  // At 28 bars of 4 beats, the loop is 112 beats.
  Song song(132.0, 4, 28, 505);
  song.SetScale(C, kMinor);
  song.SetProgression("Cm Ab Eb Bb Cm Ab Fm Gsus4:2 G:2");
  song.SetReverb(2.4f, 1.1f, 4500.0f, 0.02f);
  song.SetDelay(0.75, 0.3f, 3000.0f);
  song.SetLoudness(-15.5f);

  Patch strings = synth::StringPad();
  strings.attack = 0.4f;
  Pad(song, song.AddPart(strings, {.gain = 0.16f, .reverb = 0.3f}), 55, 75, 4, {0, 28});

  Patch stab = synth::BrassPad();
  stab.decay = 0.3f; stab.sustain = 0.3f; stab.release = 0.15f;
  // Sixteen quarter-beat steps make one bar. The hits on steps 0, 3, 6, 10 and 13 group it
  // 3+3+4+3+3.
  Arpeggio(song, song.AddPart(stab, {.gain = 0.15f, .pan = 0.15f, .reverb = 0.2f}), "c..c..c...c..c..", 0.25,
           60, {4, 28}, 0.8f);

  Patch bass = synth::SynthBass();
  bass.cutoff = 300.0f;
  // One bar of sixteen quarter-beat steps.
  BassLine(song, song.AddPart(bass, {.gain = 0.36f, .reverb = 0.03f, .jitter = 0.001f}), "R.RR.RR.R.RR.R8.",
           0.25, 31, {0, 28}, 0.8f);

  // Kicks and timpani set jitter to 0 explicitly, while most other parts use a small value or
  // leave the option unset.
  const int kick = song.AddPart(synth::Kick(), {.gain = 0.55f, .reverb = 0.04f, .jitter = 0.0f});
  Drums(song, kick, "X...x...X...x...", 0.25, 33.0, {0, 28});
  const int snare = song.AddPart(synth::Snare(), {.gain = 0.32f, .reverb = 0.2f, .jitter = 0.001f});
  // Sixty-four quarter-beat steps cover four bars. The first three carry a plain backbeat; the
  // fourth ends in a fill.
  Drums(song, snare, "....X.......X... ....X.......X... ....X.......X... ....X.....x.XxXX", 0.25, 55.0,
        {4, 28});
  Drums(song, song.AddPart(synth::ClosedHat(), {.gain = 0.1f, .pan = 0.3f, .reverb = 0.1f}), "xgxgxgxgxgxgxgxo",
        0.25, 68.0, {4, 28}, 0.8f);
  const int toms = song.AddPart(synth::Tom(), {.gain = 0.36f, .pan = -0.2f, .reverb = 0.3f});
  // Also four bars, with hits only in the last bar, so the toms join each snare fill.
  Drums(song, toms, "................ ................ ................ ........x.x.xoxo", 0.25, 43.0,
        {0, 28}, 0.8f);
  // Cymbals on bars 0, 4, 12 and 20 are the same bars the risers below lead into. Bar 0 is reached
  // at the wrap from bar 28.
  HitBars(song, song.AddPart(synth::Cymbal(), {.gain = 0.16f, .pan = 0.2f, .reverb = 0.3f}), {0, 4, 12, 20}, 71.0,
          0.8f);
  // With 4 beats a bar, the sweeps run over beats 12–16, 44–48, 76–80 and 108–112. The last one
  // ends at the loop's end and leads into the bar-0 cymbal.
  RiseInto(song, song.AddPart(synth::Riser(), {.gain = 0.2f, .reverb = 0.3f}), {4, 12, 20, 28}, 4.0, 0.8f);

  Patch wind = synth::Wind();
  // A darker 600 Hz cutoff with 1.6 octaves of LFO makes the wind howl rather than hiss.
  wind.cutoff = 600.0f; wind.lfoDepth = 1.6f; wind.lfoRate = 0.25f;
  WindBed(song, song.AddPart(wind, {.gain = 0.09f, .reverb = 0.3f}), 4, 60.0, 0.8f);

  Patch lead = synth::Lead();
  // Three unison voices spread over 14 cents, half-wide in the stereo field.
  lead.cutoff = 2600.0f; lead.unison = 3; lead.detune = 14.0f; lead.width = 0.5f;
  // Left non-const because, after the first melody, only form and density change for the second
  // part.
  MelodyStyle style{.low = 67, .high = 87, .phraseBars = 2, .form = "AaBbAaCC", .density = 0.5, .shortest = 0.25,
                    .velocity = 0.8f};
  // The form's eight characters times phraseBars 2 give 16 bars, matching the range 4 to 20.
  Melody(song, song.AddPart(lead, {.gain = 0.26f, .reverb = 0.25f, .delay = 0.2f, .layer = -12}), style, {4, 20});
  style.form = "DdEe";
  style.density = 0.3;
  // "DdEe" times 2 bars gives 8 bars, covering the range 20 to 28 up to the loop's end.
  Melody(song, song.AddPart(lead, {.gain = 0.24f, .reverb = 0.3f, .delay = 0.25f}), style, {20, 28});
  return song;
}

// ---- Stage 6: the asteroid belt. Tense and quick: E phrygian at 146, a
// marimba ostinato, toms and rims clattering like rocks, short stabbing motifs.
Song Asteroid() {
  // At 32 bars of 4 beats, the loop is 128 beats.
  Song song(146.0, 4, 32, 606);
  song.SetScale(E, kPhrygian);
  song.SetProgression("Em Em F Em Dm Em F G");
  song.SetReverb(1.8f, 0.9f, 5000.0f, 0.01f);
  song.SetDelay(0.75, 0.35f, 3500.0f);
  song.SetLoudness(-16.0f);

  Patch marimba = synth::Marimba();
  const int ostinato = song.AddPart(marimba, {.gain = 0.22f, .pan = -0.2f, .reverb = 0.15f, .jitter = 0.002f});
  // Sixteen quarter-beat steps, one bar, repeated under every chord.
  Arpeggio(song, ostinato, "0010201030102010", 0.25, 52, {0, 32}, 0.75f);

  Patch bass = synth::SubBass();
  bass.saw = 0.5f; bass.cutoff = 420.0f;
  // One bar. The ostinato starts at bar 0 and the bass at bar 4.
  BassLine(song, song.AddPart(bass, {.gain = 0.42f, .reverb = 0.03f, .jitter = 0.001f}), "R..R..R.R..R..Ra",
           0.25, 28, {4, 32}, 0.8f);

  Patch pad = synth::SoftPad();
  pad.cutoff = 700.0f; pad.lfoDepth = 0.6f; pad.lfoRate = 0.3f;
  Pad(song, song.AddPart(pad, {.gain = 0.16f, .reverb = 0.3f}), 52, 71, 3, {0, 32});

  Drums(song, song.AddPart(synth::Kick(), {.gain = 0.5f, .reverb = 0.03f, .jitter = 0.0f}), "X..x..X...X..x..",
        0.25, 33.0, {8, 32});
  Drums(song, song.AddPart(synth::Clap(), {.gain = 0.22f, .reverb = 0.2f, .jitter = 0.001f}), "....X.......X...",
        0.25, 60.0, {8, 32});
  Drums(song, song.AddPart(synth::Rim(), {.gain = 0.14f, .pan = 0.35f, .reverb = 0.15f, .jitter = 0.001f}),
        "x.gxg.x.gx.gx.gg", 0.25, 90.0, {0, 32}, 0.75f);
  Drums(song, song.AddPart(synth::Shaker(), {.gain = 0.08f, .pan = -0.35f, .reverb = 0.1f}), "xgogxgogxgogxgox",
        0.25, 60.0, {4, 32}, 0.8f);
  const int toms = song.AddPart(synth::Tom(), {.gain = 0.3f, .pan = 0.15f, .reverb = 0.25f});
  // Two 32-step patterns on one tom part, at pitches 45 and 52, each spanning two bars. Together
  // they play high and low toms.
  Drums(song, toms, "..x.....x..x.... ..x.....x....xxx", 0.25, 45.0, {16, 32}, 0.8f);
  Drums(song, toms, "........ ......x. ........ ....x.xx", 0.25, 52.0, {16, 32}, 0.7f);
  // The sweeps end on bars 8, 16 and 24 and on the loop's end at 32, each one bar long.
  RiseInto(song, song.AddPart(synth::Riser(), {.gain = 0.16f, .reverb = 0.2f}), {8, 16, 24, 32}, 4.0, 0.8f);

  Patch stab = synth::GlassBell();
  // A non-integer ratio of 3.14 makes the FM partials inharmonic. Together with an index of 2.5
  // this gives a clangy, metallic stab.
  stab.decay = 0.8f; stab.ratio = 3.14f; stab.index = 2.5f;
  Sprinkle(song, song.AddPart(stab, {.gain = 0.2f, .pan = 0.3f, .reverb = 0.3f, .delay = 0.35f}), 0.15, 0.5,
           76, 91, {8, 32}, 0.7f, 0.25);

  Patch lead = synth::Lead();
  lead.square = 0.7f; lead.saw = 0.4f; lead.cutoff = 2200.0f; lead.vibrato = 8.0f; lead.release = 0.1f;
  // The form's eight characters times phraseBars 2 give 16 bars, the length of the range 16 to 32.
  const MelodyStyle style{.low = 64, .high = 83, .phraseBars = 2, .form = "A-a-B-A-", .density = 0.7, .shortest = 0.25,
                          .legato = 0.7, .velocity = 0.8f};
  Melody(song, song.AddPart(lead, {.gain = 0.26f, .pan = 0.1f, .reverb = 0.2f, .delay = 0.25f}), style, {16, 32});
  return song;
}

// ---- Stage 7: Mars. Martial and dusty: D phrygian dominant at 100, a
// galloping ostinato, marching snare, war drums, a horn call through a dust storm.
Song Mars() {
  Song song(100.0, 4, 24, 707);
  song.SetScale(D, kPhrygianDominant);
  // The chord lengths add up to 8 + 6×4 = 32 beats, which is 8 bars in this 24-bar loop.
  song.SetProgression("D:8 Eb:4 D:4 Gm:4 Cm:4 Eb:4 D:4");
  song.SetReverb(2.6f, 1.2f, 3500.0f, 0.02f);
  song.SetDelay(0.5, 0.25f, 2500.0f);
  song.SetLoudness(-16.5f);

  Patch gallop = synth::SynthBass();
  gallop.cutoff = 350.0f; gallop.filterEnv = 2.0f;
  // One bar of sixteen quarter-beat steps.
  BassLine(song, song.AddPart(gallop, {.gain = 0.36f, .reverb = 0.05f, .jitter = 0.001f}), "R.RRR.RRR.RR5.RR",
           0.25, 26, {0, 24}, 0.8f);

  Patch strings = synth::StringPad();
  strings.cutoff = 1200.0f; strings.attack = 0.8f;
  Pad(song, song.AddPart(strings, {.gain = 0.15f, .reverb = 0.3f}), 50, 69, 4, {0, 24});

  const int snare = song.AddPart(synth::Snare(), {.gain = 0.26f, .pan = 0.1f, .reverb = 0.22f, .jitter = 0.002f});
  // Thirty-two quarter-beat steps make two bars; the second ends busier.
  Drums(song, snare, "X.gxX.gxX.gxXgxx X.gxX.gxXxgxXxxx", 0.25, 56.0, {4, 24}, 0.8f);
  const int warDrum = song.AddPart(synth::Timpani(), {.gain = 0.42f, .pan = -0.15f, .reverb = 0.3f, .jitter = 0.0f});
  // A timpani patch used as a war drum, playing from bar 0 beside the gallop.
  Drums(song, warDrum, "X...x...X.x.x...", 0.25, 38.0, {0, 24}, 0.85f);
  Drums(song, song.AddPart(synth::Kick(), {.gain = 0.35f, .reverb = 0.05f, .jitter = 0.0f}), "X.......X.......",
        0.25, 33.0, {8, 24});
  // Cymbals on bars 8 and 16, the bars where the kick and the snare begin.
  HitBars(song, song.AddPart(synth::Cymbal(), {.gain = 0.12f, .reverb = 0.3f}), {8, 16}, 70.0, 0.7f);

  Patch dust = synth::Wind();
  // Resonance 0.4 plus a full octave of LFO gives the dust storm its whistle.
  dust.cutoff = 1400.0f; dust.resonance = 0.4f; dust.lfoDepth = 1.0f; dust.lfoRate = 0.17f;
  WindBed(song, song.AddPart(dust, {.gain = 0.07f, .reverb = 0.2f}), 4, 60.0, 0.7f);
  Drums(song, song.AddPart(synth::Shaker(), {.gain = 0.07f, .pan = -0.4f, .reverb = 0.1f}), "xgxgxgxgxgxgxgxg",
        0.25, 60.0, {4, 24}, 0.6f);

  Patch horn = synth::Lead();
  horn.attack = 0.06f; horn.cutoff = 1300.0f; horn.filterEnv = 1.4f; horn.vibrato = 10.0f; horn.square = 0.15f;
  const MelodyStyle style{.low = 62, .high = 81, .phraseBars = 4, .form = "-AaB-", .density = 0.4, .leap = 0.3,
                          .velocity = 0.85f};
  // Five form characters times phraseBars 4 give 20 bars, so the horn rests for the last four bars
  // of the loop.
  Melody(song, song.AddPart(horn, {.gain = 0.3f, .pan = -0.1f, .reverb = 0.3f, .delay = 0.15f, .layer = -12}),
         style, {0, 20});
  return song;
}

// ---- Stage 8: the Earth. Warm, hopeful, home: G major at 108, a plucked
// guitar, electric piano, brushes, and a flute melody you could hum.
Song Earth() {
  Song song(108.0, 4, 24, 808);
  song.SetScale(G, kMajor);
  song.SetProgression("G D/F# Em7 Cadd9 G/B C Am7 D");
  song.SetReverb(2.2f, 1.0f, 6000.0f, 0.02f);
  song.SetDelay(0.75, 0.3f, 3500.0f);
  song.SetLoudness(-17.0f);

  Patch guitar = synth::Guitar();
  guitar.brightness = 0.45f;
  // Eight half-beat steps make one bar.
  Arpeggio(song, song.AddPart(guitar, {.gain = 0.36f, .pan = 0.25f, .reverb = 0.2f, .delay = 0.08f}), "01231232",
           0.5, 55, {0, 24}, 0.72f);

  Patch piano = synth::EPiano();
  // Eight half-beat steps with hits on steps 0, 3 and 6, which fall on beats 0, 1.5 and 3.
  Arpeggio(song, song.AddPart(piano, {.gain = 0.2f, .pan = -0.2f, .reverb = 0.25f}), "c--c--c-", 0.5, 59, {4, 24},
           0.6f);

  Patch strings = synth::StringPad();
  strings.cutoff = 1500.0f; strings.attack = 1.0f;
  Pad(song, song.AddPart(strings, {.gain = 0.1f, .reverb = 0.35f}), 62, 79, 3, {8, 24});

  Patch bass = synth::SubBass();
  bass.saw = 0.35f;
  // Eight half-beat steps make one bar.
  BassLine(song, song.AddPart(bass, {.gain = 0.4f, .reverb = 0.05f}), "R..R5.R.", 0.5, 31, {4, 24}, 0.8f);

  Drums(song, song.AddPart(synth::SoftKick(), {.gain = 0.45f, .reverb = 0.05f, .jitter = 0.001f}),
        "x.......x.x.....", 0.25, 33.0, {8, 24});
  Drums(song, song.AddPart(synth::Brush(), {.gain = 0.2f, .pan = 0.1f, .reverb = 0.2f}), "....x.......x..g", 0.25,
        57.0, {8, 24});
  Drums(song, song.AddPart(synth::Shaker(), {.gain = 0.08f, .pan = -0.3f, .reverb = 0.15f}), "gxgx", 0.5, 60.0,
        {4, 24}, 0.7f);

  const MelodyStyle style{.low = 67, .high = 86, .phraseBars = 4, .form = "-AaBA-", .density = 0.4, .velocity = 0.75f};
  Melody(song, song.AddPart(synth::Flute(), {.gain = 0.3f, .pan = -0.05f, .reverb = 0.3f, .delay = 0.15f}), style,
         {0, 24});

  Patch chime = synth::Bell();
  chime.decay = 2.5f;
  // The chimes sound only in the first four bars, before the piano and bass enter at bar 4.
  Sprinkle(song, song.AddPart(chime, {.gain = 0.15f, .pan = 0.3f, .reverb = 0.4f}), 0.1, 1.0, 79, 91, {0, 4},
           0.6f);
  return song;
}

// ---- Stage 9: Venus. Lush, hazy, heated: slow swung D flat, rich ninth
// chords on electric piano and a wide warm pad, a lazy vibrato lead.
Song Venus() {
  Song song(70.0, 4, 16, 909);
  song.SetScale(Db, kMajor);
  song.SetProgression("Dbmaj9 Bbm9 Gbmaj9 Ab7sus4 Fm7 Bbm9 Ebm9 Ab7sus4");
  // The first argument, 0.25, matches the quarter-beat step that this song's patterns use.
  song.SetSwing(0.25, 0.28);
  song.SetReverb(3.2f, 1.3f, 4500.0f, 0.03f);
  song.SetDelay(0.75, 0.42f, 2800.0f);
  song.SetLoudness(-18.0f);

  Patch pad = synth::SoftPad();
  // Four unison voices spread over 22 cents thicken the pad more than the other tracks' pads.
  pad.unison = 4; pad.detune = 22.0f; pad.cutoff = 1400.0f; pad.lfoDepth = 0.4f; pad.lfoRate = 0.2f;
  Pad(song, song.AddPart(pad, {.gain = 0.16f, .reverb = 0.4f}), 56, 75, 4, {0, 16});

  Patch piano = synth::EPiano();
  piano.index = 1.3f; piano.decay = 4.0f;
  // Sixteen quarter-beat steps with hits on steps 0, 6 and 10, at beats 0, 1.5 and 2.5.
  Arpeggio(song, song.AddPart(piano, {.gain = 0.24f, .pan = 0.2f, .reverb = 0.3f, .delay = 0.15f}),
           "c-----c---c-----", 0.25, 56, {0, 16}, 0.6f);

  Patch bass = synth::SubBass();
  bass.attack = 0.02f;
  // One bar of quarter-beat steps: root at steps 0 and 6, then 5 at step 8 and a at step 14.
  BassLine(song, song.AddPart(bass, {.gain = 0.32f, .reverb = 0.05f}), "R-----R-5-----a-", 0.25, 25, {0, 16}, 0.8f);

  Drums(song, song.AddPart(synth::SoftKick(), {.gain = 0.4f, .reverb = 0.05f, .jitter = 0.002f}),
        "x......x..x.....", 0.25, 33.0, {4, 16});
  Drums(song, song.AddPart(synth::Rim(), {.gain = 0.13f, .pan = -0.25f, .reverb = 0.25f}), "....x.......x...",
        0.25, 88.0, {4, 16});
  Drums(song, song.AddPart(synth::Shaker(), {.gain = 0.07f, .pan = 0.35f, .reverb = 0.2f}), "gxox", 0.25, 60.0,
        {4, 16}, 0.7f);

  Patch lead = synth::Lead();
  // The saw is swapped mostly for triangle under a 1500 Hz cutoff, with 22 cents of vibrato at
  // 4.6, for a soft, lazy lead.
  lead.saw = 0.3f; lead.square = 0.0f; lead.triangle = 0.6f; lead.cutoff = 1500.0f; lead.vibrato = 22.0f;
  lead.vibratoRate = 4.6f; lead.attack = 0.05f;
  const MelodyStyle style{.low = 65, .high = 84, .phraseBars = 4, .form = "-AaB", .density = 0.45, .shortest = 0.25,
                          .velocity = 0.75f};
  Melody(song, song.AddPart(lead, {.gain = 0.32f, .pan = -0.1f, .reverb = 0.4f, .delay = 0.35f}), style, {0, 16});

  Patch shimmer = synth::GlassBell();
  shimmer.decay = 2.0f;
  Sprinkle(song, song.AddPart(shimmer, {.gain = 0.07f, .reverb = 0.7f, .delay = 0.4f}), 0.12, 0.5, 84, 98,
           {0, 16}, 0.6f);
  return song;
}

// ---- Stage 10: Mercury. Fast, bright, restless: A major at 168, racing
// arpeggios, an octave-bouncing bass, crisp drums and a square-wave lead.
Song Mercury() {
  // At 36 bars, this is the longest loop in the list.
  Song song(168.0, 4, 36, 1010);
  song.SetScale(A, kMajor);
  song.SetProgression("A C#m D E F#m D Bm E");
  song.SetReverb(1.6f, 0.9f, 7000.0f, 0.01f);
  song.SetDelay(0.75, 0.3f, 5000.0f);
  song.SetLoudness(-16.0f);

  Patch pluck = synth::PluckSynth();
  pluck.cutoff = 900.0f; pluck.decay = 0.5f;
  // Sixteen quarter-beat steps make one bar.
  Arpeggio(song, song.AddPart(pluck, {.gain = 0.2f, .pan = 0.2f, .reverb = 0.15f, .delay = 0.2f, .jitter = 0.001f}),
           "0123123423413452", 0.25, 57, {0, 36}, 0.7f);

  Patch bass = synth::SynthBass();
  bass.cutoff = 400.0f;
  // Eight half-beat steps make one bar.
  BassLine(song, song.AddPart(bass, {.gain = 0.28f, .reverb = 0.03f, .jitter = 0.001f}), "R8R8R8R8", 0.5, 33,
           {4, 36}, 0.8f);

  Pad(song, song.AddPart(synth::SoftPad(), {.gain = 0.12f, .reverb = 0.3f}), 57, 76, 3, {0, 36});

  Drums(song, song.AddPart(synth::Kick(), {.gain = 0.5f, .reverb = 0.03f, .jitter = 0.0f}), "X.....x.X.....x.",
        0.25, 34.0, {4, 36});
  Drums(song, song.AddPart(synth::Snare(), {.gain = 0.26f, .reverb = 0.18f, .jitter = 0.001f}),
        "....X.......X... ....X.......X.xx", 0.25, 57.0, {8, 36});
  Drums(song, song.AddPart(synth::OpenHat(), {.gain = 0.07f, .pan = 0.3f, .reverb = 0.1f}), "..x...x...x...x.",
        0.25, 70.0, {8, 36});
  Drums(song, song.AddPart(synth::ClosedHat(), {.gain = 0.08f, .pan = -0.3f, .reverb = 0.08f}), "xgxgxgxgxgxgxgxg",
        0.25, 68.0, {4, 36}, 0.8f);
  // Cymbals on bars 4 and 20.
  HitBars(song, song.AddPart(synth::Cymbal(), {.gain = 0.12f, .reverb = 0.25f}), {4, 20}, 72.0, 0.7f);

  Patch lead = synth::Lead();
  lead.square = 0.8f; lead.saw = 0.2f; lead.cutoff = 3000.0f; lead.vibrato = 10.0f; lead.release = 0.12f;
  const MelodyStyle style{.low = 69, .high = 88, .phraseBars = 2, .form = "AaBACcDA", .density = 0.6, .shortest = 0.25,
                          .legato = 0.8, .velocity = 0.8f};
  // The form's eight characters times phraseBars 2 give 16 bars, half of the 32-bar range 4 to 36.
  Melody(song, song.AddPart(lead, {.gain = 0.22f, .pan = -0.1f, .reverb = 0.2f, .delay = 0.2f}), style, {4, 36});

  Patch marimba = synth::Marimba();
  // The marimba joins only in the second half, bars 20 to 36.
  Sprinkle(song, song.AddPart(marimba, {.gain = 0.2f, .pan = 0.4f, .reverb = 0.2f}), 0.3, 0.5, 76, 88, {20, 36},
           0.7f, 0.25);
  return song;
}

// ---- Stage 11: the Sun. Burning and climactic: C sharp minor at 152, huge
// strings and brass, a pounding bass, full drums, a roaring fire of noise
// and a soaring lead doubled an octave down.
Song Sun() {
  Song song(152.0, 4, 32, 1111);
  song.SetScale(Db, kMinor);  // C sharp minor
  // The last two chords take 2 each.
  song.SetProgression("C#m A E B C#m A F#m G#sus4:2 G#:2");
  song.SetReverb(2.6f, 1.2f, 5000.0f, 0.02f);
  song.SetDelay(0.75, 0.3f, 3500.0f);
  song.SetLoudness(-15.0f);

  Patch strings = synth::StringPad();
  strings.attack = 0.3f; strings.cutoff = 2600.0f;
  Pad(song, song.AddPart(strings, {.gain = 0.16f, .reverb = 0.3f}), 56, 76, 4, {0, 32});

  Patch brass = synth::BrassPad();
  brass.decay = 0.5f; brass.sustain = 0.5f; brass.release = 0.2f;
  // Sixteen quarter-beat steps with hits on steps 0, 3, 6, 8, 11 and 14.
  Arpeggio(song, song.AddPart(brass, {.gain = 0.16f, .pan = -0.1f, .reverb = 0.2f}), "c-.c-.c-c-.c-.c.", 0.25,
           56, {8, 32}, 0.8f);

  Patch bass = synth::SynthBass();
  bass.cutoff = 320.0f; bass.unison = 3; bass.detune = 12.0f;
  // One bar of driving root notes, with an 8 at step 14.
  BassLine(song, song.AddPart(bass, {.gain = 0.34f, .reverb = 0.03f, .jitter = 0.001f}), "RRRRRRRRRRRRRR8R", 0.25,
           25, {0, 32}, 0.8f);

  Drums(song, song.AddPart(synth::Kick(), {.gain = 0.55f, .reverb = 0.03f, .jitter = 0.0f}), "X...X...X...X..x",
        0.25, 33.0, {0, 32});
  const int snare = song.AddPart(synth::Snare(), {.gain = 0.3f, .reverb = 0.2f, .jitter = 0.001f});
  // Sixty-four steps make four bars; the fourth ends in a fill.
  Drums(song, snare, "....X.......X... ....X.......X... ....X.......X... ....X...x.xxXXXX", 0.25, 56.0,
        {8, 32});
  Drums(song, song.AddPart(synth::ClosedHat(), {.gain = 0.09f, .pan = 0.3f, .reverb = 0.1f}), "xxoxxxoxxxoxxxox",
        0.25, 69.0, {8, 32}, 0.8f);
  const int toms = song.AddPart(synth::Tom(), {.gain = 0.34f, .pan = -0.25f, .reverb = 0.3f});
  // Thirty-two quarter-beat steps, two bars, played only in the intro, bars 0 to 8.
  Drums(song, toms, "X.......x.x..... X.......x.x.x.x.", 0.25, 41.0, {0, 8}, 0.8f);
  const int timpani = song.AddPart(synth::Timpani(), {.gain = 0.35f, .reverb = 0.3f, .jitter = 0.0f});
  // Two-beat timpani hits on bars 0, 8, 16 and 24, the same bars as the cymbals below.
  HitBars(song, timpani, {0, 8, 16, 24}, 37.0, 0.9f, 2.0);
  HitBars(song, song.AddPart(synth::Cymbal(), {.gain = 0.16f, .pan = 0.2f, .reverb = 0.3f}), {0, 8, 16, 24}, 71.0,
          0.85f);
  // Eight beats is two bars here. The sweeps end on bars 8, 16 and 24 and on the loop's end at 32.
  RiseInto(song, song.AddPart(synth::Riser(), {.gain = 0.22f, .reverb = 0.3f}), {8, 16, 24, 32}, 8.0, 0.8f);

  Patch fire = synth::Wind();
  fire.cutoff = 2200.0f; fire.resonance = 0.3f; fire.lfoDepth = 1.0f; fire.lfoRate = 0.4f;
  WindBed(song, song.AddPart(fire, {.gain = 0.08f, .reverb = 0.2f}), 4, 60.0, 0.8f);

  Patch lead = synth::Lead();
  lead.unison = 3; lead.detune = 16.0f; lead.width = 0.6f; lead.cutoff = 2800.0f; lead.vibrato = 16.0f;
  MelodyStyle style{.low = 68, .high = 88, .phraseBars = 4, .form = "AaBA", .density = 0.45, .shortest = 0.25,
                    .velocity = 0.85f};
  // The form's four characters times phraseBars 4 give 16 bars, the range 8 to 24.
  Melody(song, song.AddPart(lead, {.gain = 0.24f, .reverb = 0.3f, .delay = 0.2f, .layer = -12}), style, {8, 24});
  style.form = "Cc";
  style.density = 0.6;
  // "Cc" times 4 bars gives 8 bars, covering the range 24 to 32.
  Melody(song, song.AddPart(lead, {.gain = 0.24f, .reverb = 0.3f, .delay = 0.25f, .layer = 12}), style, {24, 32});

  Patch sparks = synth::GlassBell();
  sparks.decay = 1.2f;
  Sprinkle(song, song.AddPart(sparks, {.gain = 0.07f, .reverb = 0.4f, .delay = 0.3f}), 0.25, 0.25, 85, 100,
           {16, 32}, 0.6f, 0.25);
  return song;
}

// ---- Result and ranking: calm and reflective. F major at 76, electric
// piano and harp under a bell melody, no drums.
Song Result() {
  Song song(76.0, 4, 16, 1212);
  song.SetScale(F, kMajor);
  // The last two chords take 2 each.
  song.SetProgression("Fmaj7 Am7 Bbmaj7 C7sus4 Dm7 Am7 Bbmaj7 Csus4:2 C:2");
  song.SetReverb(3.0f, 1.2f, 5500.0f, 0.03f);
  song.SetDelay(0.75, 0.35f, 3500.0f);
  song.SetLoudness(-19.0f);

  Patch piano = synth::EPiano();
  piano.index = 1.2f;
  // Eight half-beat steps with hits on steps 0 and 4, at beats 0 and 2.
  Arpeggio(song, song.AddPart(piano, {.gain = 0.24f, .pan = -0.15f, .reverb = 0.3f}), "c---c---", 0.5, 57, {0, 16},
           0.55f);
  Patch harp = synth::Harp();
  harp.brightness = 0.5f;
  // Eight half-beat steps: four up, four down.
  Arpeggio(song, song.AddPart(harp, {.gain = 0.3f, .pan = 0.25f, .reverb = 0.3f, .delay = 0.12f}), "0123 4321",
           0.5, 53, {4, 16}, 0.6f);
  Pad(song, song.AddPart(synth::GlassPad(), {.gain = 0.13f, .reverb = 0.4f}), 60, 77, 3, {0, 16});
  Patch bass = synth::SubBass();
  bass.release = 0.4f;
  // Eight half-beat steps make one bar.
  BassLine(song, song.AddPart(bass, {.gain = 0.28f, .reverb = 0.06f}), "R-----5-", 0.5, 29, {0, 16}, 0.7f);
  Drums(song, song.AddPart(synth::Shaker(), {.gain = 0.05f, .pan = 0.3f, .reverb = 0.3f}), "..x...x.", 0.5, 60.0,
        {8, 16}, 0.6f);

  Patch bell = synth::Bell();
  bell.decay = 3.5f; bell.index = 1.4f;
  const MelodyStyle style{.low = 65, .high = 84, .phraseBars = 4, .form = "AaB-", .density = 0.25, .velocity = 0.7f};
  // The form's four characters times phraseBars 4 give 16 bars, matching the range 0 to 16.
  Melody(song, song.AddPart(bell, {.gain = 0.28f, .pan = 0.05f, .reverb = 0.4f, .delay = 0.25f}), style, {0, 16});
  return song;
}

// ---- Result after the final stage: triumphant and bittersweet. B flat at
// 92 with a borrowed minor chord, brass, bells and a proud horn line.
Song FinalResult() {
  Song song(92.0, 4, 20, 1313);
  song.SetScale(Bb, kMajor);
  // Twelve chords. Ebm6 is the borrowed minor chord in this B flat major key.
  song.SetProgression("Bb F/A Gm7 Eb Bb/D Ebm6 Bb/F F7sus4 Gm Eb Cm7 F");
  song.SetReverb(3.0f, 1.3f, 5000.0f, 0.03f);
  song.SetDelay(0.75, 0.3f, 3500.0f);
  song.SetLoudness(-17.0f);

  Patch brass = synth::BrassPad();
  brass.attack = 0.15f; brass.filterDecay = 0.9f;
  Pad(song, song.AddPart(brass, {.gain = 0.18f, .reverb = 0.35f}), 53, 72, 4, {0, 20}, 0.75f);
  Patch strings = synth::StringPad();
  Pad(song, song.AddPart(strings, {.gain = 0.1f, .reverb = 0.4f}), 65, 82, 3, {4, 20}, 0.6f);

  Patch bells = synth::Bell();
  bells.decay = 2.5f;
  // Eight half-beat steps make one bar.
  Arpeggio(song, song.AddPart(bells, {.gain = 0.16f, .pan = 0.3f, .reverb = 0.4f, .delay = 0.2f}), "0.1.2.1.", 0.5,
           70, {0, 20}, 0.6f);
  BassLine(song, song.AddPart(synth::SubBass(), {.gain = 0.3f, .reverb = 0.06f}), "R--.R-5-", 0.5, 29, {0, 20},
           0.8f);

  Drums(song, song.AddPart(synth::Snare(), {.gain = 0.16f, .pan = 0.1f, .reverb = 0.3f}), "x..gx.g.x..gxgxx", 0.25,
        56.0, {4, 20}, 0.6f);
  // Sixteen quarter-beat steps with hits on beats 0 and 2.
  Drums(song, song.AddPart(synth::Timpani(), {.gain = 0.4f, .reverb = 0.35f, .jitter = 0.0f}), "X.......x.......",
        0.25, 34.0, {4, 20}, 0.7f);
  HitBars(song, song.AddPart(synth::Cymbal(), {.gain = 0.1f, .reverb = 0.4f}), {4, 12}, 71.0, 0.7f);

  Patch horn = synth::Lead();
  horn.attack = 0.07f; horn.cutoff = 1300.0f; horn.square = 0.1f; horn.vibrato = 10.0f;
  const MelodyStyle style{.low = 65, .high = 84, .phraseBars = 4, .form = "-AaBA", .density = 0.35, .velocity = 0.8f};
  // Five form characters times phraseBars 4 give 20 bars, matching the loop.
  Melody(song, song.AddPart(horn, {.gain = 0.3f, .pan = -0.1f, .reverb = 0.35f, .delay = 0.15f}), style, {0, 20});
  return song;
}

// ---- Settings: light and relaxed. C major at 104 with a lilting swing,
// marimba and guitar, bossa rims and a breezy flute.
Song Settings() {
  Song song(104.0, 4, 24, 1414);
  song.SetScale(C, kMajor);
  song.SetProgression("Cmaj7 Am7 Dm7 G7sus4 Em7 Am7 Fmaj7 G6");
  song.SetSwing(0.25, 0.2);
  song.SetReverb(1.8f, 0.9f, 6500.0f, 0.02f);
  song.SetDelay(0.75, 0.3f, 4000.0f);
  song.SetLoudness(-18.0f);

  Patch guitar = synth::Guitar();
  // Hits on steps 0, 3, 6, 10 and 13. The rim below uses the same rhythm with x.
  Arpeggio(song, song.AddPart(guitar, {.gain = 0.3f, .pan = -0.25f, .reverb = 0.2f}), "c..c..c...c..c..", 0.25, 55,
           {0, 24}, 0.6f);
  Arpeggio(song, song.AddPart(synth::Marimba(), {.gain = 0.22f, .pan = 0.3f, .reverb = 0.2f, .delay = 0.12f}),
           "0.2.1.3.2.4.3.1.", 0.25, 64, {4, 24}, 0.65f);
  // One bar of sixteen quarter-beat steps.
  BassLine(song, song.AddPart(synth::SubBass(), {.gain = 0.38f, .reverb = 0.05f}), "R..5..R.R..5..a.", 0.25, 31,
           {0, 24}, 0.75f);

  Drums(song, song.AddPart(synth::SoftKick(), {.gain = 0.38f, .reverb = 0.05f, .jitter = 0.001f}),
        "x..x....x..x....", 0.25, 34.0, {4, 24});
  // The same step positions as the guitar's chord pattern, so the guitar and rim lock together.
  Drums(song, song.AddPart(synth::Rim(), {.gain = 0.12f, .pan = 0.2f, .reverb = 0.2f}), "x..x..x...x..x..", 0.25,
        90.0, {4, 24}, 0.7f);
  Drums(song, song.AddPart(synth::Shaker(), {.gain = 0.07f, .pan = -0.3f, .reverb = 0.15f}), "xgog", 0.25, 60.0,
        {4, 24}, 0.7f);

  const MelodyStyle style{.low = 67, .high = 86, .phraseBars = 4, .form = "-AaBA-", .density = 0.45, .shortest = 0.25,
                          .velocity = 0.72f};
  // The form's six characters times phraseBars 4 give 24 bars, matching the loop.
  Melody(song, song.AddPart(synth::Flute(), {.gain = 0.26f, .reverb = 0.25f, .delay = 0.18f}), style, {0, 24});
  return song;
}

}  // namespace

// The list is built once, on the first call, and the same reference is returned after that.
const std::vector<Track>& Tracks() {
  // Each entry pairs an output path with the builder function itself, not a built Song. Entries 0
  // to 10 follow StageMusic's order; the result, final result and settings tracks follow.
  static const std::vector<Track> tracks = {
      {assets::StageMusic[0].path, Pluto},
      {assets::StageMusic[1].path, Neptune},
      {assets::StageMusic[2].path, Uranus},
      {assets::StageMusic[3].path, Saturn},
      {assets::StageMusic[4].path, Jupiter},
      {assets::StageMusic[5].path, Asteroid},
      {assets::StageMusic[6].path, Mars},
      {assets::StageMusic[7].path, Earth},
      {assets::StageMusic[8].path, Venus},
      {assets::StageMusic[9].path, Mercury},
      {assets::StageMusic[10].path, Sun},
      {assets::ResultTrack.path, Result},
      {assets::FinalResultTrack.path, FinalResult},
      {assets::SettingsTrack.path, Settings},
  };
  // Fourteen entries, one for each Song builder above.
  return tracks;
}

}  // namespace assetgen::music
