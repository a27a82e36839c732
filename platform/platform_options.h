// How the media operations run: on the machine's devices (a window on a
// desktop, the canvas of a browser page; platform/devices.h), or headless (no
// window, no waiting, sound calls recorded instead of played). Chosen before
// StartMedia.
#pragma once

#include <cstdint>
#include <string>

enum class MediaBackend { Devices, Headless };

struct MediaOptions {
  MediaBackend backend = MediaBackend::Devices;
  bool seedFromClock = true;  // the game seeds from the clock; the runner passes a seed
  std::uint32_t seed = 1;
  // A wait for any input (a stage clear) waits for the player; a replay being
  // watched pauses this long instead, as its keys come from the file.
  int inputWaitMilliseconds = -1;
  // Where the window's own file (its place and size) is kept, with the data
  // files; empty is the working directory.
  std::string saveFolder{};
  // Headless only: the rules without their pictures and sounds, as a check of
  // a replay needs them. Nothing is composed or mixed, and no picture or sound
  // file is read: a load only names its file, so the handles are those of a
  // run whose files all load, and the sound calls are recorded as ever.
  bool rulesOnly = false;

  bool RulesOnly() const { return rulesOnly && backend == MediaBackend::Headless; }
};

void SetMediaOptions(const MediaOptions& options);
const MediaOptions& CurrentMediaOptions();
