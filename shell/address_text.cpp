/*
 * Converts text to and from percent escapes, finds a value in a query string, and checks a run
 * id's shape. The helper HexValue gives -1 for anything that is not a hex digit.
 */
#include "shell/address_text.h"

#include <algorithm>
#include <cstddef>

namespace {

int HexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> PercentDecoded(std::string_view text, bool query) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      // Two characters must follow the '%': "ab%4" at the end gives nothing rather than a partial
      // byte.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      // For example, "%41" gives 4·16+1 = 65.
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      // '+' becomes a blank only in a query; in a path it is kept.
      out += query && text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}

std::string PercentEncoded(std::string_view text) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    // The byte is compared unsigned, so a blank, 0x20, becomes "%20" through the nibbles 2 and 0.
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
        ch == '-' || ch == '.' || ch == '_' || ch == '~') {
      out += ch;
    } else {
      out += '%';
      out += Digits[byte >> 4];
      out += Digits[byte & 15];
    }
  }
  return out;
}

// The first pair whose key matches wins. If that pair's escape is broken, the result is nothing,
// even when a later pair has the same key. A pair with no '=' compares as a whole and gives an
// empty value.
std::optional<std::string> QueryValue(std::string_view query, std::string_view key) {
  while (!query.empty()) {
    const size_t end = std::min(query.find('&'), query.size());
    const std::string_view pair = query.substr(0, end);
    const size_t equals = pair.find('=');
    if (pair.substr(0, equals) == key) {
      return PercentDecoded(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1), true);
    }
    // When end equals the size (the last pair), the min empties the query and the loop stops.
    query.remove_prefix(std::min(end + 1, query.size()));
  }
  return std::nullopt;
}

bool IsRunId(std::string_view id) {
  if (id.size() != 64) return false;
  for (char ch : id) {
    // HexValue accepts upper case, so 'A' to 'F' are refused separately.
    if (HexValue(ch) < 0 || (ch >= 'A' && ch <= 'F')) return false;
  }
  return true;
}
