// The window's desktop on Linux: graphics devices under /dev/dri, sound
// through ALSA.
#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "platform/internal/window_system.h"

namespace platform {
namespace {

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void PrepareWindowSystem() {}

bool HasGraphicsDevice() {
  std::error_code error;
  for (const auto& device : std::filesystem::directory_iterator("/dev/dri", error)) {
    const std::string name = device.path().filename().string();
    if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
  }
  return false;
}

// On a machine without a sound card, alsa-lib writes eight lines of its own
// to the terminal while SDL tries the default device, which looks like a
// crash. Its messages go nowhere from here on.
void QuietenSoundSystem() {
  // Kept open for good: the handler lives in the library's state, which SDL
  // shares when it loads the same library for its ALSA driver.
  static void* const alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (alsa == nullptr) return;
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetErrorHandler = int (*)(ErrorHandler);
  const auto setHandler = reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (setHandler != nullptr) setHandler(IgnoreAlsaError);
}

}  // namespace platform
