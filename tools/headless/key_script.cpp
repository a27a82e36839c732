/*
 * Parses a key script line by line, dropping '#' comments and surrounding whitespace and skipping
 * blank lines. Each remaining line is split at its first space or tab into a frame number and a
 * +KEY or -KEY action. The first bad line sets the error with its line number and clears every
 * event, so a script yields either all its events or none.
 */
#include "tools/headless/key_script.h"

#include <cctype>

#include "shell/printable_bytes.h"

namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

}  // namespace

KeyScript ParseKeyScript(std::string_view text) {
  KeyScript script;
  int lineNumber = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // When there is no newline, the rest is taken as the last line and the text becomes empty, so
    // a trailing newline adds no extra line.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = Trim(line);
    if (line.empty()) continue;

    const auto fail = [&](const std::string& why) {
      script.error = "line " + std::to_string(lineNumber) + ": " + why;
      script.events.clear();
      return script;
    };
    const size_t space = line.find_first_of(" \t");
    if (space == std::string_view::npos) return fail("expected FRAME +KEY or FRAME -KEY");
    KeyEvent event;
    if (!ParseNumber(line.substr(0, space), 10, event.frame) || event.frame < 1) {
      return fail("frame must be a whole number from 1");
    }
    const std::string_view action = Trim(line.substr(space));
    // A lone "+" or "-" is rejected, because a key name must follow the sign.
    if (action.size() < 2 || (action[0] != '+' && action[0] != '-')) {
      return fail("expected +KEY or -KEY");
    }
    event.down = action[0] == '+';
    event.scanCode = ScanCodeOfName(action.substr(1));
    if (event.scanCode < 0) return fail("unknown key '" + PrintableBytes(action.substr(1)) + "'");
    script.events.push_back(event);
  }
  return script;
}
