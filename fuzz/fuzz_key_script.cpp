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
  // The error reaches a terminal: one line of printable ASCII, whatever the bytes were.
  for (const char ch : script.error) {
    if (ch < 0x20 || ch > 0x7E) std::abort();
  }
  for (const KeyEvent& event : script.events) {
    if (event.frame < 1 || event.scanCode < 0 || event.scanCode > 255) std::abort();
  }
  return 0;
}
