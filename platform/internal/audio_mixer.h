// Our own small mixer: every sound handle has its own voices, used in turn, so
// up to three plays of one sound overlap and a fourth restarts the oldest.
// Effects are decoded in full at load; music stays compressed in memory and is
// decoded while it plays, one Vorbis stream per voice. The mixer knows nothing
// of the audio device: a backend pulls samples from Mix().
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/inspect.h"
#include "platform/internal/limiter.h"
#include "platform/media.h"

namespace platform {

constexpr int MixRate = 44100;
constexpr int MixChannels = 2;
constexpr int MaxVoices = 10;

// Linear gain of a platform volume: 10 log10(v / 255) dB, the decibels
// truncated to hundredths; 0 and below is silence, above 255 full level.
float VolumeGain(int volume);

struct SoundData;
struct Voice;

class Mixer {
 public:
  Mixer();
  ~Mixer();
  SoundHandle Load(const char* path, int voices);
  int Play(SoundHandle sound, int playType);
  int Stop(SoundHandle sound);
  int SetVolume(int volume, SoundHandle sound);
  bool Info(SoundHandle sound, SoundInfo* info) const;
  std::string PathOf(SoundHandle sound) const;
  bool IsPlaying(SoundHandle sound) const;  // any voice of it
  // Writes `frames` interleaved stereo frames at MixRate, through the master
  // limiter: Limiter::Latency() frames late, never at full scale, and every
  // sample a finite number whatever the sounds' files hold.
  void Mix(float* out, int frames);
  // The plain sum of the voices, at once and unlimited: what Mix() limits.
  void MixVoices(float* out, int frames);
  void Clear();

 private:
  struct Sound;
  Sound* Find(SoundHandle sound) const;
  mutable std::mutex lock_;
  std::vector<std::unique_ptr<Sound>> sounds_;  // handle h is sounds_[h - 1]
  std::vector<std::shared_ptr<SoundData>> decoded_;
  std::vector<float> scratch_;  // kept between calls: the audio thread should not allocate
  Limiter limiter_{MixRate};    // only Mix() touches it, on the audio thread
};

Mixer& TheMixer();

}  // namespace platform
