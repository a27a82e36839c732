// The runner's key-script parser: any text parses to events or to an error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/headless/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const KeyScript script = ParseKeyScript(std::string_view(reinterpret_cast<const char*>(data), size));
  // Either events or an error, never both; every event names a real key and frame.
  if (!script.error.empty() && !script.events.empty()) std::abort();
  for (const KeyEvent& event : script.events) {
    if (event.frame < 1 || event.scanCode < 0 || event.scanCode > 255) std::abort();
  }
  return 0;
}
