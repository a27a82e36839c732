/*
 * Converts key names in scripts and replays to scan codes and back. ScanCodeOfName tries the name
 * table first, then a decimal or 0x-prefixed hex number, and accepts only 0 to 255. NameOfScanCode
 * gives the table name, or 0x and two lowercase hex digits, which ScanCodeOfName reads back to the
 * same code.
 */
#include "state/key_names.h"

#include <charconv>

#include "state/game_state.h"
#include "state/keys.h"

namespace {

struct NamedKey {
  std::string_view name;
  int scanCode;
};
constexpr NamedKey NamedKeys[] = {
    {"up", KeyUp},       {"down", KeyDown},   {"left", KeyLeft}, {"right", KeyRight},
    {"enter", KeyEnter}, {"space", KeySpace}, {"q", KeyQ},       {"r", KeyR},
};

}  // namespace

bool ParseNumber(std::string_view text, int base, int& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The end check rejects trailing text: "12a" parses 12, but end stops at 'a', so it fails.
  return error == std::errc() && end == text.data() + text.size();
}

int ScanCodeOfName(std::string_view name) {
  for (const NamedKey& key : NamedKeys) {
    if (key.name == name) return key.scanCode;
  }
  int value = -1;
  const bool hex = name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X');
  if (!ParseNumber(hex ? name.substr(2) : name, hex ? 16 : 10, value)) return -1;
  return value >= 0 && value < 256 ? value : -1;
}

std::string NameOfScanCode(int scanCode) {
  for (const NamedKey& key : NamedKeys) {
    if (key.scanCode == scanCode) return std::string(key.name);
  }
  constexpr char Hex[] = "0123456789abcdef";
  // Only the low byte is written: 15 gives 0x0f.
  return std::string{'0', 'x', Hex[(scanCode >> 4) & 15], Hex[scanCode & 15]};
}
