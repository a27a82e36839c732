// The sound operations: handles into the mixer, and in headless runs a record
// of every call for the trace.
#include <vector>

#include "platform/internal/audio_mixer.h"
#include "platform/internal/backend.h"
#include "platform/inspect.h"
#include "platform/media.h"
#include "platform/platform_options.h"

namespace platform {
namespace {

// Grows with each recorded call until TakeSoundCalls empties it.
std::vector<SoundCall> recordedCalls;

void Record(const char* operation, SoundHandle sound, int argument) {
  // Calls are recorded only in headless runs, with the sound's path as the mixer gives it.
  if (CurrentMediaOptions().backend != MediaBackend::Headless) return;
  recordedCalls.push_back({operation, TheMixer().PathOf(sound), argument});
}

}  // namespace
}  // namespace platform

using namespace platform;

SoundHandle LoadSoundFile(const char* path, int voices, int /*unionHandle*/) {
  // Before media starts, returns -1 without touching the mixer.
  if (!MediaStarted()) return -1;
  return TheMixer().Load(path, voices);
}

int PlaySoundHandle(SoundHandle sound, int playType, int /*fromTop*/) {
  Record("play", sound, playType);
  return TheMixer().Play(sound, playType);
}

int StopSoundHandle(SoundHandle sound) {
  Record("stop", sound, 0);
  return TheMixer().Stop(sound);
}

int SetSoundVolume(int volume, SoundHandle sound) {
  Record("volume", sound, volume);
  return TheMixer().SetVolume(volume, sound);
}

// Reading info is not recorded.
bool GetSoundInfo(SoundHandle sound, SoundInfo* info) { return TheMixer().Info(sound, info); }

std::vector<SoundCall> TakeSoundCalls() {
  std::vector<SoundCall> calls;
  // The swap leaves the record empty and hands over every call in the order it was made.
  calls.swap(recordedCalls);
  return calls;
}
