// The mixer: three voices per sound used in turn, loops, stops, the volume
// curve, and music decoded while it plays.
#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/internal/audio_mixer.h"
#include "platform/internal/ogg_links.h"
#include "tests/test_support.h"
#include "tests/tone_ogg.h"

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

// Scrambles the page's packets and doubles its sequence number, then gives
// it a checksum that matches again: the page arrives, its audio is lost and
// the decoder reports a hole before it (pages n and n + 1 become 2n and
// 2n + 2, one missing between every two).
void DamagePage(std::vector<std::uint8_t>& bytes) {
  ogg_page page;
  page.header = bytes.data();
  page.header_len = 27 + bytes[26];
  page.body = bytes.data() + page.header_len;
  page.body_len = static_cast<long>(bytes.size()) - page.header_len;
  for (long i = 0; i < page.body_len; ++i) page.body[i] ^= static_cast<unsigned char>(0xA5 + i);
  std::uint32_t sequence = 0;
  for (int b = 3; b >= 0; --b) sequence = sequence << 8 | bytes[static_cast<size_t>(18 + b)];
  sequence *= 2;
  for (int b = 0; b < 4; ++b) bytes[static_cast<size_t>(18 + b)] = static_cast<std::uint8_t>(sequence >> (8 * b));
  ogg_page_checksum_set(&page);
}

TEST(Music, AnUndecodableStretchEndsThePlayAndTheMixerGoesOn) {
  ScratchFolder folder;
  Mixer mixer;
  // Good headers, then two seconds of damaged pages and a second of good
  // sound after them.
  auto pages = EncodeTonePages(3 * platform::MixRate, 1, platform::MixRate, 14);
  ASSERT_GT(pages.size(), 60u);
  const size_t firstAudio = 3;  // identification, comments, codebooks
  const size_t damagedEnd = firstAudio + (pages.size() - firstAudio) * 2 / 3;
  std::vector<std::uint8_t> file;
  for (size_t i = 0; i < pages.size(); ++i) {
    if (i >= firstAudio && i < damagedEnd) DamagePage(pages[i]);
    file.insert(file.end(), pages[i].begin(), pages[i].end());
  }
  WriteBytes("damaged.ogg", file);
  WriteConstantWave("effect.wav", 4000, 8192);
  const SoundHandle music = mixer.Load("damaged.ogg", 3);
  const SoundHandle effect = mixer.Load("effect.wav", 3);
  ASSERT_GT(music, 0) << "the headers are good, so the track loads";
  ASSERT_GT(effect, 0);

  for (int round = 0; round < 2; ++round) {
    mixer.Play(music, 3);
    mixer.Play(effect, 1);
    EXPECT_TRUE(mixer.IsPlaying(music));
    // The music ends within this one call instead of holding the mixer;
    // the effect beside it sounds as ever.
    for (float s : MixLeft(mixer, 1024)) ASSERT_NEAR(s, Sample, 1e-3) << "round " << round;
    EXPECT_FALSE(mixer.IsPlaying(music)) << "round " << round;
    EXPECT_TRUE(mixer.IsPlaying(effect)) << "round " << round;
    // The game's sound calls go on.
    EXPECT_EQ(mixer.SetVolume(128, music), 0);
    EXPECT_EQ(mixer.Stop(music), 0);
    EXPECT_EQ(mixer.Stop(effect), 0);
    EXPECT_EQ(mixer.SetVolume(255, music), 0);
  }
}

// Ogg files joined end to end make one chained track, each section with its
// own channel count and rate: every section plays at its own length (its
// rate converted to the mix's) and on its own channels, in turn, and a loop
// crosses from the last section back to the first as smoothly. A stereo
// section carries its tone on the left alone, a mono one on both sides, so
// the side that sounds tells which section is playing.
TEST(Music, ChainedSectionsEachPlayInTheirOwnFormat) {
  struct Section {
    int channels;
    int rate;
    int milliseconds;
  };
  struct Case {
    const char* name;
    std::vector<Section> sections;
    bool loop;
  };
  const Case cases[] = {
      {"stereo, mono at half the rate, stereo at 32 kHz", {{2, 44100, 500}, {1, 22050, 500}, {2, 32000, 400}}, false},
      {"mono at 22.05 kHz, then stereo, looped", {{1, 22050, 500}, {2, 44100, 300}}, true},
      {"mono at 48 kHz, then stereo at 11.025 kHz, looped", {{1, 48000, 300}, {2, 11025, 400}}, true},
  };
  constexpr int Block = 441;  // 10 ms at the mix rate
  for (const Case& c : cases) {
    ScratchFolder folder;
    std::vector<std::uint8_t> file;
    // Where each section ends in one pass, in frames at the mix rate.
    std::vector<int> ends;
    for (size_t i = 0; i < c.sections.size(); ++i) {
      const Section& s = c.sections[i];
      for (const auto& page : EncodeTonePages(s.rate * s.milliseconds / 1000, s.channels, s.rate, 20 + static_cast<int>(i))) {
        file.insert(file.end(), page.begin(), page.end());
      }
      ends.push_back((ends.empty() ? 0 : ends.back()) + platform::MixRate * s.milliseconds / 1000);
    }
    const int pass = ends.back();
    WriteBytes("chain.ogg", file);
    Mixer mixer;
    const SoundHandle music = mixer.Load("chain.ogg", 3);
    ASSERT_GT(music, 0) << c.name;
    mixer.Play(music, c.loop ? 3 : 1);
    // Two and a half passes of a loop; a single play and a second after it.
    const int blocks = (c.loop ? pass * 5 / 2 : pass + platform::MixRate) / Block;
    std::vector<float> out(static_cast<size_t>(blocks) * Block * 2);
    for (int b = 0; b < blocks; ++b) mixer.MixVoices(out.data() + static_cast<size_t>(b) * Block * 2, Block);
    EXPECT_EQ(mixer.IsPlaying(music), c.loop) << c.name;

    int lastSounding = -1;
    for (size_t i = 0; i < out.size(); ++i) {
      if (out[i] != 0.0f) lastSounding = static_cast<int>(i / 2);
    }
    if (!c.loop) {
      EXPECT_NEAR(lastSounding + 1, pass, 16) << c.name << ": the played length";
    }

    int mismatched = 0;
    for (int b = 0; b < blocks; ++b) {
      double left = 0.0, right = 0.0;
      for (int i = 0; i < Block; ++i) {
        const size_t at = (static_cast<size_t>(b) * Block + static_cast<size_t>(i)) * 2;
        left += static_cast<double>(out[at]) * out[at];
        right += static_cast<double>(out[at + 1]) * out[at + 1];
      }
      // The section this block lies in, unless a change lies within a block of it.
      const int from = b * Block, to = from + Block;
      const int firstPass = c.loop ? from / pass : 0;
      bool nearChange = false;
      int section = -1;
      for (int k = firstPass; k <= (c.loop ? firstPass + 1 : 0); ++k) {
        for (size_t i = 0; i < ends.size(); ++i) {
          const int start = k * pass + (i == 0 ? 0 : ends[i - 1]);
          const int end = k * pass + ends[i];
          for (int change : {start, end}) nearChange = nearChange || (change > from - Block && change < to + Block);
          if (from >= start && to <= end) section = static_cast<int>(i);
        }
      }
      if (nearChange) continue;
      const char* heard = left < 1.0 ? "silence" : right < 0.01 * left ? "left alone" : right > 0.9 * left ? "both sides" : "a mixture";
      const char* expected = section < 0 ? "silence" : c.sections[static_cast<size_t>(section)].channels == 1 ? "both sides" : "left alone";
      if (std::string(heard) != expected && ++mismatched <= 3) {
        ADD_FAILURE() << c.name << ": at " << from << " frames heard " << heard << ", expected " << expected;
      }
    }
    EXPECT_EQ(mismatched, 0) << c.name;
  }
}

using Chain = std::vector<std::vector<std::vector<std::uint8_t>>>;

std::vector<std::uint8_t> JoinLinks(const Chain& chain) {
  std::vector<std::uint8_t> bytes;
  for (const auto& link : chain) {
    const auto joined = JoinPages(link);
    bytes.insert(bytes.end(), joined.begin(), joined.end());
  }
  return bytes;
}

// A chain that libvorbisfile would give up on part-way, after it had parsed
// the links before, is refused before it is opened whole: libvorbisfile
// keeps what it parsed then. A link's headers damaged; a page of a later
// link's stream inside the middle link, or a stream number used again beside
// another stream, either of which makes it look for a link's start where
// there is none. The sanitizer build of the tests finds any of it kept.
TEST(Music, ChainsThatFailPartWayAreRefusedWhole) {
  struct Case {
    const char* name;
    int links;
    std::function<void(Chain&)> edit;
  };
  const auto damageHeaders = [](size_t link) { return [link](Chain& chain) { ScramblePageBody(chain[link][1]); }; };
  const Case cases[] = {
      {"the second of two links damaged", 2, damageHeaders(1)},
      {"the second of three links damaged", 3, damageHeaders(1)},
      {"the last of three links damaged", 3, damageHeaders(2)},
      {"a page of the last link's stream in the middle one", 3,
       [](Chain& chain) { chain[1].insert(chain[1].begin() + 3, chain[2][3]); }},
      {"the second link's stream number used again beside another stream", 4,
       [](Chain& chain) {
         for (auto& page : chain[2]) SetPageSerial(page, 2);
         chain[2].insert(chain[2].begin() + 1, OtherStreamStart(13));
       }},
  };
  ScratchFolder folder;
  Mixer mixer;
  for (const Case& c : cases) {
    Chain chain = ToneChain(c.links);
    WriteBytes("whole.ogg", JoinLinks(chain));
    c.edit(chain);
    WriteBytes("broken.ogg", JoinLinks(chain));
    EXPECT_GT(mixer.Load("whole.ogg", 3), 0) << c.name << ": the chain as made";
    EXPECT_EQ(mixer.Load("broken.ogg", 3), -1) << c.name;
    mixer.Clear();
  }
}

// A track is made of a few links at most: past the bound a chain is refused
// before libvorbisfile parses any of it, however many links it has.
TEST(Music, ChainsOfMoreLinksThanATrackHasAreRefused) {
  ScratchFolder folder;
  Mixer mixer;
  for (int links : {platform::MostOggLinks, platform::MostOggLinks + 1, 5000}) {
    WriteBytes("chain.ogg", JoinLinks(ToneChain(links)));
    EXPECT_EQ(mixer.Load("chain.ogg", 3) > 0, links <= platform::MostOggLinks) << links << " links";
    mixer.Clear();
  }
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

// A chained track takes a format from each of its links in turn, so each
// link's is checked as an effect's is: one link no sound has refuses the
// whole track, wherever it lies in the chain.
TEST(SoundFormat, ImplausibleRatesAndChannelCountsInAnyLinkOfATrackAreRefused) {
  ScratchFolder folder;
  Mixer mixer;
  const struct {
    size_t link;
    int channels;
    std::uint32_t rate;
    bool loads;
  } cases[] = {{1, 1, 4000, true}, {2, 2, 384000, true}, {0, 1, 1, false}, {1, 1, 1, false}, {2, 1, 3999, false},
               {1, 1, 384001, false}, {1, 9, 8000, false}};
  for (const auto& c : cases) {
    Chain chain = ToneChain(3);
    SetVorbisFormat(chain[c.link].front(), c.channels, c.rate);
    WriteBytes("chain.ogg", JoinLinks(chain));
    EXPECT_EQ(mixer.Load("chain.ogg", 3) > 0, c.loads)
        << "link " << c.link + 1 << " of 3: " << c.channels << " channels at " << c.rate << " Hz";
    mixer.Clear();
  }
}

// An effect at a rate other than the mix's is converted whole: it plays as
// long as it lasts at its own rate.
TEST(SoundFormat, EffectsAtOtherRatesPlayTheirWholeLength) {
  ScratchFolder folder;
  constexpr int Frames = 4096;  // whole packets of the converter's, where its flush gives up nothing
  for (std::uint32_t rate : {8000u, 22050u, 32000u, 48000u, 96000u}) {
    WriteConstantWave("effect.wav", Frames, 8192);
    std::vector<std::uint8_t> bytes = ReadBytes("effect.wav");
    for (int b = 0; b < 4; ++b) {
      bytes[static_cast<size_t>(24 + b)] = static_cast<std::uint8_t>(rate >> (8 * b));
      bytes[static_cast<size_t>(28 + b)] = static_cast<std::uint8_t>(rate * 2 >> (8 * b));
    }
    WriteBytes("effect.wav", bytes);
    Mixer mixer;
    const SoundHandle effect = mixer.Load("effect.wav", 3);
    ASSERT_GT(effect, 0) << rate;
    mixer.Play(effect, 1);
    const double expected = Frames * static_cast<double>(platform::MixRate) / rate;
    const std::vector<float> left = MixLeft(mixer, static_cast<int>(expected) + 4000);
    int sounding = 0;
    for (size_t i = 0; i < left.size(); ++i) {
      if (left[i] > Sample / 2) sounding = static_cast<int>(i) + 1;
    }
    // To within a frame at its own rate, where the converter's filter rounds off the end.
    EXPECT_NEAR(sounding, expected, std::max(2.0, platform::MixRate / static_cast<double>(rate))) << rate << " Hz";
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
