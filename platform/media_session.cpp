// The media's session: the chosen backend and the random source, from
// StartMedia to EndMedia, and the operations that go through the backend
// (frames, window messages, keyboard). The drawing operations of media.h live
// with the compositor and the sound operations in sound_operations.cpp; none
// of them calls back into this file. Only the headless backend is linked here;
// the window's or the page's comes from the device library, which hands it in.
#include "platform/media.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/internal/audio_mixer.h"
#include "platform/internal/backend.h"
#include "platform/internal/compositor.h"
#include "platform/internal/images.h"
#include "platform/internal/twister.h"
#include "platform/inspect.h"
#include "platform/platform_options.h"
#include "platform/random_state.h"

namespace platform {
namespace {

std::string windowTitle = "Talvera";
bool windowed = true;
std::unique_ptr<Backend> backend;
MakeBackend devicesBackend = nullptr;
Twister randomSource;

}  // namespace

bool MediaStarted() { return backend != nullptr; }

void SetDevicesBackend(MakeBackend make) { devicesBackend = make; }

}  // namespace platform

using namespace platform;

int SetWindowTitle(const char* text) {
  windowTitle = text != nullptr ? text : "";
  return 0;
}

int SetWindowedMode(int flag) {
  windowed = flag != 0;
  return 0;
}

int StartMedia() {
  if (backend) return 0;
  const MediaOptions& options = CurrentMediaOptions();
  if (options.backend == MediaBackend::Devices && devicesBackend == nullptr) {
    std::fprintf(stderr,
                 "talvera: no window or page to open: the devices were not handed in (platform/devices.h); "
                 "only the headless backend can start\n");
    return -1;
  }
  backend = options.backend == MediaBackend::Headless ? MakeHeadlessBackend() : devicesBackend();
  const bool started = backend->Start(windowTitle, windowed);
  // Picture decoding needs no window: the game still runs with what loads.
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  StartCompositor();
  const auto seed = options.seedFromClock
                        ? static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count() ^
                                                     std::chrono::system_clock::now().time_since_epoch().count())
                        : options.seed;
  randomSource.Seed(seed);
  return started ? 0 : -1;
}

int SelectDrawTarget(int /*target*/) { return MediaStarted() ? 0 : -1; }

int PresentFrame() {
  if (!MediaStarted()) return -1;
  return backend->Present(BackBuffer());
}

int PumpWindowMessages() {
  if (!MediaStarted()) return -1;
  return backend->Pump();
}

std::optional<std::string> TakeDroppedFile() {
  if (!MediaStarted()) return std::nullopt;
  return backend->TakeDroppedFile();
}

int ReadKeyboardState(std::uint8_t buffer[256]) {
  if (buffer == nullptr) return -1;
  if (!MediaStarted()) {
    for (int k = 0; k < 256; ++k) buffer[k] = 0;
    return -1;
  }
  backend->ReadKeys(buffer);
  return 0;
}

int WaitForAnyInput() {
  if (!MediaStarted()) return 0;
  return backend->WaitForAnyInput();
}

int RandomUpTo(int n) {
  if (n < 0) return 0;
  const std::uint64_t draw = randomSource();
  return static_cast<int>((draw * (static_cast<std::uint64_t>(n) + 1)) >> 32);
}

int EndMedia() {
  if (!MediaStarted()) return 0;
  // The device stops pulling from the mixer before the sounds go away.
  backend->Stop();
  backend.reset();
  TheMixer().Clear();
  ReleaseAllImages();
  StopCompositor();
  IMG_Quit();
  return 0;
}

std::string RandomSourceState() { return randomSource.Text(); }

bool IsRandomSourceState(std::string_view text) { return Twister().SetText(text); }

std::string CanonicalRandomSourceState(std::string_view text) {
  Twister twister;
  return twister.SetText(text) ? twister.CanonicalText() : std::string();
}

bool SetRandomSourceState(std::string_view text) { return randomSource.SetText(text); }
