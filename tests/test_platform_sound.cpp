// The mixer: three voices per sound used in turn, loops, stops, the volume
// curve, and music decoded while it plays.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "platform/audio_mixer.h"
#include "tests/test_support.h"

namespace {

using platform::Mixer;
using platform::VolumeGain;

constexpr float Sample = 0.25f;  // the fixture's constant level, 8192 / 32768

// Left channel of the next `frames` frames of the voices' sum, before the
// limiter and its delay (test_limiter.cpp covers those).
std::vector<float> MixLeft(Mixer& mixer, int frames) {
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  mixer.MixVoices(out.data(), frames);
  std::vector<float> left;
  for (int i = 0; i < frames; ++i) left.push_back(out[static_cast<size_t>(i) * 2]);
  return left;
}

class Sound : public ::testing::Test {
 protected:
  ScratchFolder folder;
  Mixer mixer;
  SoundHandle effect = 0;
  void SetUp() override {
    WriteConstantWave("effect.wav", 1000, 8192);
    effect = mixer.Load("effect.wav", 3);
    ASSERT_GT(effect, 0);
  }
};

TEST_F(Sound, AFourthPlayRestartsTheOldestOfThreeVoices) {
  mixer.Play(effect, 1);
  MixLeft(mixer, 100);
  mixer.Play(effect, 1);
  MixLeft(mixer, 100);
  mixer.Play(effect, 1);
  EXPECT_NEAR(MixLeft(mixer, 1)[0], 3 * Sample, 1e-3);
  MixLeft(mixer, 99);
  // Voices now stand at 300, 200 and 100 frames; the fourth play takes the
  // first voice back to its start, so three voices still sound.
  mixer.Play(effect, 1);
  EXPECT_NEAR(MixLeft(mixer, 1)[0], 3 * Sample, 1e-3);
  MixLeft(mixer, 798);  // the second voice (at 200) has 1 frame left
  EXPECT_NEAR(MixLeft(mixer, 1)[0], 3 * Sample, 1e-3);
  EXPECT_NEAR(MixLeft(mixer, 1)[0], 2 * Sample, 1e-3);
  MixLeft(mixer, 99);
  EXPECT_NEAR(MixLeft(mixer, 1)[0], Sample, 1e-3);  // only the restarted voice is left
  MixLeft(mixer, 100);
  EXPECT_FALSE(mixer.IsPlaying(effect));
}

TEST_F(Sound, LoopsRunOnUntilStoppedAndStopSilencesEveryVoice) {
  mixer.Play(effect, 3);
  mixer.Play(effect, 1);
  MixLeft(mixer, 2500);
  EXPECT_TRUE(mixer.IsPlaying(effect));
  EXPECT_NEAR(MixLeft(mixer, 1)[0], Sample, 1e-3);
  mixer.Stop(effect);
  EXPECT_FALSE(mixer.IsPlaying(effect));
  EXPECT_EQ(MixLeft(mixer, 1)[0], 0.0f);
}

TEST_F(Sound, VolumeAppliesToPlaysInProgress) {
  mixer.Play(effect, 3);
  mixer.SetVolume(0, effect);
  EXPECT_EQ(MixLeft(mixer, 1)[0], 0.0f);
  mixer.SetVolume(128, effect);
  EXPECT_NEAR(MixLeft(mixer, 1)[0], Sample * VolumeGain(128), 1e-4);
}

TEST(VolumeCurve, TenLogTenDecibelsTruncatedToHundredths) {
  struct Case {
    int volume;
    double decibels;
  };
  // 10 log10(v / 255), truncated toward zero at the hundredth.
  const Case cases[] = {{255, 0.0},    {300, 0.0},   {216, -0.72}, {163, -1.94},
                        {128, -2.99},  {91, -4.47},  {2, -21.05},  {1, -24.06}};
  for (const Case& c : cases) {
    EXPECT_NEAR(VolumeGain(c.volume), std::pow(10.0, c.decibels / 20.0), 1e-5) << c.volume;
  }
  EXPECT_EQ(VolumeGain(0), 0.0f);
  EXPECT_EQ(VolumeGain(-40), 0.0f);
}

TEST(Music, TracksStreamAndLoopWithoutEnding) {
  const std::filesystem::path track = std::filesystem::path(TALVERA_GAME_DIR) / "音楽/result3.ogg";
  if (!std::filesystem::exists(track)) GTEST_SKIP() << "run folder not generated";
  Mixer mixer;
  const SoundHandle music = mixer.Load(track.c_str(), 3);
  ASSERT_GT(music, 0);
  SoundInfo info;
  ASSERT_TRUE(mixer.Info(music, &info));
  EXPECT_TRUE(info.streamed);
  EXPECT_EQ(info.rate, platform::MixRate);
  mixer.Play(music, 3);
  // Past the end of the track and on: the loop keeps it sounding.
  const int chunk = 4096;
  const int chunks = static_cast<int>(info.seconds * platform::MixRate / chunk) + 20;
  double energy = 0.0;
  for (int i = 0; i < chunks; ++i) {
    for (float s : MixLeft(mixer, chunk)) energy += static_cast<double>(s) * s;
  }
  EXPECT_TRUE(mixer.IsPlaying(music));
  EXPECT_GT(energy, 1.0);
  mixer.Stop(music);
  EXPECT_FALSE(mixer.IsPlaying(music));
}

TEST(SoundFormat, ImplausibleRatesAndChannelCountsAreRefused) {
  ScratchFolder folder;
  Mixer mixer;
  // A WAV's header: channels at byte 22, rate at 24.
  const struct {
    std::uint16_t channels;
    std::uint32_t rate;
    bool loads;
  } cases[] = {{1, 44100, true}, {2, 8000, true}, {1, 1, false}, {1, 3999, false}, {9, 44100, false},
               {1, 400000, false}};
  int index = 0;
  for (const auto& c : cases) {
    const std::string path = "wave" + std::to_string(index++) + ".wav";
    WriteConstantWave(path, 4000, 100);
    std::vector<std::uint8_t> bytes = ReadBytes(path);
    bytes[22] = static_cast<std::uint8_t>(c.channels);
    for (int b = 0; b < 4; ++b) bytes[static_cast<size_t>(24 + b)] = static_cast<std::uint8_t>(c.rate >> (8 * b));
    WriteBytes(path, bytes);
    EXPECT_EQ(mixer.Load(path.c_str(), 3) > 0, c.loads) << c.channels << " channels at " << c.rate << " Hz";
  }
}

TEST(Music, BrokenFilesAreRefused) {
  ScratchFolder folder;
  Mixer mixer;
  WriteBytes("short.ogg", {'O', 'g', 'g', 'S', 0, 2});
  WriteBytes("noise.wav", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'});
  EXPECT_EQ(mixer.Load("short.ogg", 3), -1);
  EXPECT_EQ(mixer.Load("noise.wav", 3), -1);
  EXPECT_EQ(mixer.Load("missing.wav", 3), -1);
}

}  // namespace
