// No window, no audio device and no waiting: the runner and the tests set the
// keys, and every frame follows the one before at once.
#include <array>
#include <cstring>

#include "platform/internal/backend.h"
#include "platform/inspect.h"

namespace platform {
namespace {

std::array<std::uint8_t, 256> headlessKeys{};
int waitCalls = 0;
int presentCalls = 0;

class HeadlessBackend final : public Backend {
 public:
  bool Start(const std::string&, bool) override {
    headlessKeys.fill(0);
    waitCalls = 0;
    presentCalls = 0;
    return true;
  }
  int Present(const std::uint32_t*) override {
    ++presentCalls;
    return 0;
  }
  int Pump() override { return 0; }
  void ReadKeys(std::uint8_t state[256]) override { std::memcpy(state, headlessKeys.data(), 256); }
  int WaitForAnyInput() override {
    ++waitCalls;
    return 1;
  }
  void Stop() override { headlessKeys.fill(0); }
};

}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace platform

void HeadlessSetKey(int scanCode, bool down) {
  if (scanCode >= 0 && scanCode < 256) platform::headlessKeys[static_cast<size_t>(scanCode)] = down ? 1 : 0;
}

int WaitForAnyInputCalls() { return platform::waitCalls; }

int PresentFrameCalls() { return platform::presentCalls; }
