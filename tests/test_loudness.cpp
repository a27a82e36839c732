// The generator's loudness meter against the reference values it is built
// on, its gain-only normalisation, and the generated sounds as the game
// decodes them: every track at one loudness, every effect at another.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "state/assets.h"
#include "tests/test_support.h"
#include "tools/assetgen/loudness.h"

namespace {

namespace loudness = assetgen::loudness;
constexpr double TwoPi = 6.283185307179586;

std::vector<float> Tone(double seconds, double amplitude, double hertz, double phase = 0.0) {
  std::vector<float> out(static_cast<size_t>(seconds * 44100.0));
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<float>(amplitude * std::sin(TwoPi * hertz * static_cast<double>(i) / 44100.0 + phase));
  }
  return out;
}

std::vector<float> Joined(std::vector<float> a, const std::vector<float>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(Loudness, KWeightingMatchesThePublishedCoefficientsAt48kHz) {
  const loudness::Biquad shelf = loudness::KWeightingShelf(48000.0);
  const loudness::Biquad highPass = loudness::KWeightingHighPass(48000.0);
  const double expected[2][5] = {{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
                                  0.73248077421585},
                                 {1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621}};
  const loudness::Biquad got[2] = {shelf, highPass};
  for (int f = 0; f < 2; ++f) {
    const double values[5] = {got[f].b0, got[f].b1, got[f].b2, got[f].a1, got[f].a2};
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(values[k], expected[f][k], 1e-8) << "filter " << f << " term " << k;
  }
}

TEST(Loudness, IntegratedLoudnessOfReferenceSignals) {
  struct Case {
    const char* name;
    std::vector<float> left, right;  // right empty: mono, heard on both speakers
    bool looped;
    double lufs;
  };
  const std::vector<float> loud = Tone(10.0, 0.1, 997.0);  // -20 dBFS
  const Case cases[] = {
      {"full-scale 997 Hz, both channels", Tone(5.0, 1.0, 997.0), Tone(5.0, 1.0, 997.0), false, 0.0},
      {"full-scale 997 Hz, left only", Tone(5.0, 1.0, 997.0), std::vector<float>(220500, 0.0f), false, -3.01},
      {"-20 dBFS mono", loud, {}, false, -20.0},
      {"looped -20 dBFS", loud, {}, true, -20.0},
      // The gates: 40 dB quieter passages, and silence, hardly pull the figure
      // down (only the blocks across the change count, a little).
      {"quiet passage gated", Joined(loud, Tone(10.0, 0.001, 997.0)), {}, false, -20.0},
      {"silence gated", Joined(loud, std::vector<float>(441000, 0.0f)), {}, false, -20.0},
      // Shorter than a block: its energy spread over 400 ms, 6 dB under its level.
      {"100 ms blip", Tone(0.1, 1.0, 997.0), Tone(0.1, 1.0, 997.0), false, -6.02},
  };
  for (const Case& c : cases) {
    const loudness::Channels sound{&c.left, c.right.empty() ? nullptr : &c.right};
    EXPECT_NEAR(loudness::IntegratedLoudness(sound, c.looped), c.lufs, 0.1) << c.name;
  }
  const std::vector<float> silence(44100, 0.0f);
  EXPECT_TRUE(std::isinf(loudness::IntegratedLoudness({&silence, nullptr}, false)));
}

TEST(Loudness, TruePeakFindsWhatLiesBetweenSamples) {
  struct Case {
    const char* name;
    std::vector<float> samples;
    double dbtp;
  };
  // A tone at a quarter of the rate sampled 45 degrees off its crests: every
  // sample stands at 0.707 of the crest, 3 dB under the true peak.
  const Case cases[] = {{"quarter-rate tone off its crests", Tone(1.0, 0.5, 11025.0, TwoPi / 8.0), -6.02},
                        {"low tone", Tone(1.0, 0.5, 100.0), -6.02},
                        {"constant", std::vector<float>(44100, 0.25f), -12.04}};
  for (const Case& c : cases) {
    EXPECT_NEAR(loudness::TruePeak({&c.samples, nullptr}, true), c.dbtp, 0.1) << c.name;
  }
}

TEST(Loudness, NormalisingIsOneGainToTheTargetOrToThePeakCeiling) {
  struct Case {
    const char* name;
    std::vector<float> samples;
    double target;
    double lufs;  // expected result
  };
  // Sparse clicks: quiet to the ear, their peaks stop the gain first.
  std::vector<float> clicks = Tone(5.0, 0.02, 440.0);
  for (size_t i = 0; i < clicks.size(); i += 22050) clicks[i] = 0.5f;
  const Case cases[] = {{"quiet tone lifted", Tone(5.0, 0.05, 440.0), -18.0, -18.0},
                        {"loud tone lowered", Tone(5.0, 0.8, 440.0), -18.0, -18.0},
                        {"clicks held at the ceiling", clicks, -10.0, -1000.0}};
  for (const Case& c : cases) {
    std::vector<float> samples = c.samples;
    const loudness::Normalised result = loudness::Normalise(samples, nullptr, true, c.target);
    if (c.lufs > -100.0) {
      EXPECT_NEAR(result.after.loudness, c.lufs, 0.01) << c.name;
    } else {
      EXPECT_LT(result.after.loudness, c.target - 3.0) << c.name;
      EXPECT_NEAR(result.after.truePeak, loudness::kTruePeakCeiling, 0.01) << c.name;
    }
    EXPECT_LE(result.after.truePeak, loudness::kTruePeakCeiling + 1e-6) << c.name;
    // One gain for every sample: the dynamics are the sound's own.
    const double ratio = std::pow(10.0, result.gain / 20.0);
    for (size_t i = 0; i < samples.size(); i += 97) {
      EXPECT_NEAR(samples[i], c.samples[i] * ratio, 1e-6) << c.name << " at " << i;
    }
  }
}

// The generated files as the game hears them.
bool DecodeVorbis(const std::filesystem::path& path, std::vector<float>& left, std::vector<float>& right) {
  OggVorbis_File file;
  if (ov_fopen(path.c_str(), &file) != 0) return false;
  const vorbis_info* info = ov_info(&file, -1);
  const int channels = info == nullptr ? 0 : info->channels;
  for (;;) {
    float** pcm = nullptr;
    int section = 0;
    const long got = ov_read_float(&file, &pcm, 4096, &section);
    if (got <= 0 || channels < 1) break;
    left.insert(left.end(), pcm[0], pcm[0] + got);
    right.insert(right.end(), pcm[channels > 1 ? 1 : 0], pcm[channels > 1 ? 1 : 0] + got);
  }
  ov_clear(&file);
  return !left.empty();
}

// The generator's 16-bit WAV files: a 44-byte header, then the samples.
bool DecodeWave(const std::filesystem::path& path, std::vector<float>& left, std::vector<float>& right) {
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  if (bytes.size() < 44) return false;
  const int channels = bytes[22];
  for (size_t at = 44; at + 2 * static_cast<size_t>(channels) <= bytes.size(); at += 2 * static_cast<size_t>(channels)) {
    for (int c = 0; c < channels; ++c) {
      const auto value = static_cast<std::int16_t>(bytes[at + 2 * c] | bytes[at + 2 * c + 1] << 8);
      (c == 0 ? left : right).push_back(static_cast<float>(value) / 32768.0f);
    }
  }
  return channels >= 1 && channels <= 2;
}

TEST(Loudness, GeneratedMusicAndEffectsEachShareOneLoudness) {
  const std::filesystem::path game(TALVERA_GAME_DIR);
  if (!std::filesystem::exists(game / assets::SettingsTrack.path)) GTEST_SKIP() << "run folder not generated";
  std::vector<const char*> tracks;
  for (const assets::Asset& row : assets::StageMusic) tracks.push_back(row.path);
  tracks.insert(tracks.end(), {assets::ResultTrack.path, assets::FinalResultTrack.path, assets::SettingsTrack.path});
  for (const char* track : tracks) {
    std::vector<float> left, right;
    ASSERT_TRUE(DecodeVorbis(game / track, left, right)) << track;
    const loudness::Channels sound{&left, &right};
    // The encoder moves the level by a few hundredths and the peaks a little more.
    EXPECT_NEAR(loudness::IntegratedLoudness(sound, true), loudness::kMusicTarget, 0.3) << track;
    EXPECT_LE(loudness::TruePeak(sound, true), loudness::kTruePeakCeiling + 0.5) << track;
  }
  for (const char* effect : {assets::BounceSound.path, assets::DamageSound.path, assets::BreakSound.path, assets::CursorSound.path,
                             assets::BonusSound.path}) {
    std::vector<float> left, right;
    ASSERT_TRUE(DecodeWave(game / effect, left, right)) << effect;
    const loudness::Channels sound{&left, right.empty() ? nullptr : &right};
    EXPECT_NEAR(loudness::IntegratedLoudness(sound, false), loudness::kEffectTarget, 0.1) << effect;
    EXPECT_LE(loudness::TruePeak(sound, false), loudness::kTruePeakCeiling + 0.1) << effect;
  }
}

}  // namespace
