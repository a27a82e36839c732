// Shared set-up of the fuzz targets: a scratch run folder to work in, and
// headless media started once for the whole run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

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
