/*
 * Escapes bytes for a terminal: printable ASCII stays, a backslash is doubled so "\x" stays
 * unambiguous, and any other byte becomes two hex digits.
 */
#include "shell/printable_bytes.h"

std::string PrintableBytes(std::string_view bytes, std::size_t most) {
  constexpr char Hex[] = "0123456789abcdef";
  std::string shown;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Reached only while bytes remain, so exactly `most` bytes show without "...".
    if (i == most) return shown + "...";
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == '\\') {
      shown += "\\\\";
    } else if (byte >= 0x20 && byte <= 0x7E) {
      shown += static_cast<char>(byte);
    } else {
      shown += "\\x";
      shown += Hex[byte >> 4];
      shown += Hex[byte & 0x0F];
    }
  }
  return shown;
}
