// Window, frames, keyboard and random numbers: the media operations that go
// through the chosen backend.
#include "platform/media.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "platform/internal/audio_mixer.h"
#include "platform/internal/backend.h"
#include "platform/internal/compositor.h"
#include "platform/internal/images.h"
#include "platform/inspect.h"
#include "platform/platform_options.h"
#include "platform/random_state.h"

namespace platform {
namespace {

MediaOptions options;
std::string windowTitle = "Talvera";
bool windowed = true;
// Non-null from StartMedia to EndMedia, even when the backend's Start failed. MediaStarted and
// every operation below test it.
std::unique_ptr<Backend> backend;
std::mt19937 randomSource;

}  // namespace

bool MediaStarted() { return backend != nullptr; }

}  // namespace platform

using namespace platform;

void SetMediaOptions(const MediaOptions& newOptions) { platform::options = newOptions; }
const MediaOptions& CurrentMediaOptions() { return platform::options; }

// Like SetWindowedMode, this is only stored: the backend's Start reads it at the next StartMedia.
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
  backend = options.backend == MediaBackend::Headless ? MakeHeadlessBackend() : MakeWindowBackend();
  const bool started = backend->Start(windowTitle, windowed);
  // Picture decoding needs no window: the game still runs with what loads.
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  StartCompositor();
  // The two clock counts are XORed and cut to 32 bits. The options' fixed seed gives the same
  // sequence of draws at every start.
  const auto seed = options.seedFromClock
                        ? static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count() ^
                                                     std::chrono::system_clock::now().time_since_epoch().count())
                        : options.seed;
  randomSource.seed(seed);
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

// Returns 0 to n inclusive by scaling a 32-bit draw. For n = 5, a draw of 0x80000000 gives (2^31 ×
// 6) >> 32 = 3, and the largest draw gives 5. The product fits in 64 bits, and a negative n gives
// 0 without drawing.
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

std::string RandomSourceState() {
  std::ostringstream text;
  text << randomSource;
  return text.str();
}

bool IsRandomSourceState(std::string_view text) {
  // The engine's own reader takes words wider than 32 bits and any position,
  // which would make it draw numbers out of its range: check every field first.
  constexpr size_t Words = std::mt19937::state_size;
  size_t fields = 0;
  // Each field runs to the next space or to the end. Because at may equal size, the field after a
  // final space is still read, so an empty field (empty text, a doubled space or a trailing space)
  // is refused.
  for (size_t at = 0; at <= text.size();) {
    const size_t end = std::min(text.find(' ', at), text.size());
    std::uint64_t value = 0;
    const auto [stop, error] = std::from_chars(text.data() + at, text.data() + end, value);
    if (end == at || error != std::errc() || stop != text.data() + end) return false;
    // The first 624 fields are state words and must fit in 32 bits. The last field, the position,
    // may be at most 624.
    if (value > (fields < Words ? 0xFFFFFFFFull : Words)) return false;
    if (++fields > Words + 1) return false;
    at = end + 1;
  }
  // There must be exactly the 624 words and the position; fewer fields are refused as well.
  return fields == Words + 1;
}

bool SetRandomSourceState(std::string_view text) {
  if (!IsRandomSourceState(text)) return false;
  // The text is read into a copy, so a failed read leaves the live source untouched.
  std::istringstream in{std::string(text)};
  std::mt19937 restored;
  in >> restored;
  if (in.fail()) return false;
  randomSource = restored;
  return true;
}
