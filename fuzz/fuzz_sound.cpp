// Sound loading through the platform layer: the bytes as an effect (WAV) or
// a music track (Ogg Vorbis), loaded, played and mixed for a while, looped.
// Whatever the bytes, every sample mixed is a number under the ceiling.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/internal/audio_mixer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterScratchFolder();
  StartHeadlessMedia();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A mixer of the input's own: the shared one's limiter would carry the
  // last input's sound and gain into this one.
  platform::Mixer mixer;
  WriteWhole("sound", data, size);
  const SoundHandle sound = mixer.Load("sound", 3);
  if (sound > 0) {
    mixer.SetVolume(200, sound);
    mixer.Play(sound, 3);
    mixer.Play(sound, 1);
    static std::vector<float> out(2048 * platform::MixChannels);
    for (int i = 0; i < 8; ++i) {
      mixer.Mix(out.data(), 2048);
      for (float sample : out) {
        if (!std::isfinite(sample) || std::fabs(sample) > platform::Limiter::Ceiling) std::abort();
      }
    }
    mixer.Stop(sound);
  }
  return 0;
}
