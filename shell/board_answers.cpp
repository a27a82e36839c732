/*
 * Reads single top-level members out of JSON text without building a tree. Reader keeps a cursor
 * `at` into the text. Take and Blanks consume tokens, String unescapes, and Skip checks and passes
 * over any value. Member walks the top-level object's members and returns the raw text of the one
 * named. AnswerText and AnswerNumber each build a fresh Reader and require that raw text to be
 * wholly a string or an integer. No state outlives a call.
 */
#include "shell/board_answers.h"

#include <charconv>

namespace {

struct Reader {
  std::string_view text;
  // The index of the next unread character; it only moves forward.
  size_t at = 0;

  void Blanks() {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
  }
  bool Take(char ch) {
    Blanks();
    if (at >= text.size() || text[at] != ch) return false;
    ++at;
    return true;
  }

  // A string from its opening quote on.
  std::optional<std::string> String() {
    // Take skips blanks before the quote; blanks inside the string are kept.
    if (!Take('"')) return std::nullopt;
    std::string value;
    while (at < text.size()) {
      const char ch = text[at++];
      if (ch == '"') return value;
      if (ch != '\\') {
        value += ch;
        continue;
      }
      // A backslash as the last character leaves the string unterminated.
      if (at >= text.size()) return std::nullopt;
      const char escaped = text[at++];
      switch (escaped) {
        case 'n': value += '\n'; break;
        case 't': value += '\t'; break;
        case 'r': value += '\r'; break;
        case 'b': value += '\b'; break;
        case 'f': value += '\f'; break;
        case 'u': {
          if (at + 4 > text.size()) return std::nullopt;
          unsigned code = 0;
          const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + 4, code, 16);
          if (error != std::errc() || end != text.data() + at + 4) return std::nullopt;
          at += 4;
          value += code < 0x80 ? static_cast<char>(code) : '?';
          break;
        }
        // Any other escaped character is kept as itself.
        default: value += escaped;  // '"', '\\' and '/'
      }
    }
    // Reaching the end without a closing quote gives nothing.
    return std::nullopt;
  }

  // Passes over any value; false when it is not well formed.
  bool Skip(int depth = 0) {
    Blanks();
    // Nesting deeper than 32 containers is refused, which bounds the recursion.
    if (at >= text.size() || depth > 32) return false;
    const char ch = text[at];
    if (ch == '"') return String().has_value();
    if (ch == '{' || ch == '[') {
      const char close = ch == '{' ? '}' : ']';
      ++at;
      if (Take(close)) return true;
      do {
        // Object members need a string key and ':' before each value; array items do not.
        if (ch == '{' && (!String() || !Take(':'))) return false;
        if (!Skip(depth + 1)) return false;
      } while (Take(','));
      return Take(close);
    }
    const size_t start = at;
    // A number, true, false or null.
    while (at < text.size() && std::string_view("+-.0123456789eEtruefalsn").find(text[at]) != std::string_view::npos) {
      ++at;
    }
    return at > start;
  }

  // The raw text of the top-level member's value.
  std::optional<std::string_view> Member(std::string_view name) {
    if (!Take('{')) return std::nullopt;
    // An empty object has no member to give.
    if (Take('}')) return std::nullopt;
    do {
      const std::optional<std::string> key = String();
      if (!key || !Take(':')) return std::nullopt;
      Blanks();
      const size_t start = at;
      if (!Skip()) return std::nullopt;
      // The first match is returned and the rest is not read. With duplicate keys the first wins,
      // and text after the match is not checked.
      if (*key == name) return text.substr(start, at - start);
    } while (Take(','));
    return std::nullopt;
  }
};

}  // namespace

std::optional<std::string> AnswerText(std::string_view json, std::string_view member) {
  const std::optional<std::string_view> raw = Reader{json}.Member(member);
  if (!raw) return std::nullopt;
  Reader value{*raw};
  std::optional<std::string> text = value.String();
  // The raw value must be one string and nothing more, so a number or an object under that name
  // gives nothing.
  if (!text || value.at != raw->size()) return std::nullopt;
  return text;
}

std::optional<long long> AnswerNumber(std::string_view json, std::string_view member) {
  const std::optional<std::string_view> raw = Reader{json}.Member(member);
  if (!raw) return std::nullopt;
  long long number = 0;
  // Decimal only: "12.5" and "1e3" fail the end check, "-3" passes, and a value beyond long long
  // gives an error.
  const auto [end, error] = std::from_chars(raw->data(), raw->data() + raw->size(), number);
  if (error != std::errc() || end != raw->data() + raw->size()) return std::nullopt;
  return number;
}
