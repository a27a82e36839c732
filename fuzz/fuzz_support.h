// Shared set-up of the fuzz targets: a scratch run folder to work in,
// headless media started once for the whole run, and a fresh start for each
// input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "platform/inspect.h"
#include "platform/media.h"
#include "platform/platform_options.h"

inline void EnterScratchFolder() {
  char pattern[] = "/tmp/talvera-fuzz-XXXXXX";
  if (::mkdtemp(pattern) == nullptr || ::chdir(pattern) != 0) std::abort();
}

inline void StartHeadlessMedia() {
  SetMediaOptions(MediaOptions{MediaBackend::Headless, false, 1});
  StartMedia();
}

inline void WriteWhole(const char* path, const std::uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

// What the platform keeps from one call to the next, put back as starting
// the media leaves it, so that an input runs the same whatever ran before
// it and a long campaign holds no more than one input's worth: the sound
// calls the headless backend records for the trace (nobody takes them here),
// the blend mode and the back buffer's pixels.
inline void StartInputAfresh() {
  TakeSoundCalls();
  SetBlendMode(0, 255);
  ClearBackBuffer(nullptr);
}
