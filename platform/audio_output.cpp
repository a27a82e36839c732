/*
 * Opens an SDL output device that plays the shared mixer: SDL calls FeedAudio on its own audio
 * thread whenever it needs samples, and the mixer writes them straight into SDL's buffer.
 */
#include "platform/internal/audio_output.h"

#include "platform/internal/audio_mixer.h"

namespace platform {
namespace {

void FeedAudio(void*, Uint8* stream, int length) {
  // SDL gives the length in bytes; one frame is a float for each mix channel.
  TheMixer().Mix(reinterpret_cast<float*>(stream), length / static_cast<int>(sizeof(float) * MixChannels));
}

}  // namespace

SDL_AudioDeviceID OpenMixerOutput(int frames) {
  SDL_AudioSpec want{};
  want.freq = MixRate;
  want.format = AUDIO_F32SYS;
  want.channels = MixChannels;
  want.samples = static_cast<Uint16>(frames);
  want.callback = FeedAudio;
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device != 0) SDL_PauseAudioDevice(device, 0);
  return device;
}

}  // namespace platform
