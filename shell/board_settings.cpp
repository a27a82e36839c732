/*
 * Reads, checks and keeps the board settings. ReadBoardAddress normalizes an address and refuses a
 * malformed one, and IsBoardName checks a name against the name entry's glyphs. CheckBoardOptions
 * applies both checks to the command line before anything starts. ReadBoardSettings parses the
 * "address " and "name " lines of the settings file, skipping a line that fails its check.
 * KeepBoardOptions lays the options over what the file holds and writes it back, or removes the
 * file when both settings end up empty.
 */
#include "shell/board_settings.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/file_bytes.h"
#include "records/data_file.h"
#include "text/glyph_maps.h"

namespace {

constexpr std::string_view AddressLine = "address ";
constexpr std::string_view NameLine = "name ";
// The settings file is read only up to this many bytes.
constexpr long LargestSettings = 4096;
// The length is checked on the text as given, before any parsing.
constexpr size_t LongestAddress = 512;

// Only ASCII letters are lowered, whatever the locale.
std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; });
  return lower;
}

bool HostCharacter(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '.';
}

// Printable ASCII without the blank, '?', '#' or '\\'.
bool PathCharacter(char ch) { return ch > ' ' && ch < 0x7F && ch != '?' && ch != '#' && ch != '\\'; }

}  // namespace

BoardAddressReading ReadBoardAddress(std::string_view text) {
  auto refused = [&](const std::string& why) { return BoardAddressReading{"", why}; };
  if (text.size() > LongestAddress) return refused("this address is too long");
  // The lowered copy gives the scheme and host; the path is later cut from the original text, so
  // it keeps its case.
  const std::string lower = Lower(text);
  const bool secure = lower.starts_with("https://");
  if (!secure && !lower.starts_with("http://")) return refused("it must start with https://");
  const size_t authorityStart = secure ? 8 : 7;
  const size_t pathStart = std::min(lower.find('/', authorityStart), lower.size());
  const std::string authority = lower.substr(authorityStart, pathStart - authorityStart);
  std::string host = authority;
  std::string port;
  // A bracketed literal keeps its brackets in `host` and may hold only hex digits, ':' and '.';
  // "[::1]:8080" gives host "[::1]" and port "8080".
  if (authority.starts_with('[')) {
    const size_t close = authority.find(']');
    if (close == std::string::npos) return refused("the host is not written right");
    host = authority.substr(0, close + 1);
    const std::string inside = authority.substr(1, close - 1);
    if (inside.empty() || inside.find_first_not_of("0123456789abcdef:.") != std::string::npos) {
      return refused("the host is not written right");
    }
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return refused("the host is not written right");
      port = authority.substr(close + 2);
    }
  } else if (const size_t colon = authority.find(':'); colon != std::string::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  const bool hostWritten = host.starts_with('[') ||
                           (!host.empty() && std::all_of(host.begin(), host.end(), HostCharacter));
  if (!hostWritten) return refused("the host is not written right");
  // A colon with nothing after it, as in "host:", is refused.
  if (authority.find(':') != std::string::npos && !host.starts_with('[') && port.empty()) {
    return refused("the port is not a number");
  }
  if (!port.empty()) {
    // Five digits at most are checked first, so stol cannot overflow; "0" and "65536" are refused.
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos || std::stol(port) < 1 ||
        std::stol(port) > 65535) {
      return refused("the port is not a number from 1 to 65535");
    }
  }
  std::string path(text.substr(pathStart));
  if (!std::all_of(path.begin(), path.end(), PathCharacter)) {
    return refused("the address may hold no blank, query or fragment");
  }
  const bool local = host == "localhost" || host == "127.0.0.1" || host == "[::1]";
  if (!secure && !local) return refused("plain http:// only to a board on this machine (localhost)");
  if (!path.ends_with('/')) path += '/';
  return BoardAddressReading{lower.substr(0, pathStart) + path, ""};
}

bool IsBoardName(std::string_view name) {
  // The length counts bytes, from 1 to 9; a blank may not lead, end or follow another blank.
  if (name.empty() || name.size() > 9 || name.front() == ' ' || name.back() == ' ' ||
      name.find("  ") != std::string_view::npos) {
    return false;
  }
  // Every other character must appear in LargeGlyphMap.
  return std::all_of(name.begin(), name.end(),
                     [](char ch) { return ch == ' ' || LargeGlyphMap.find(ch) != std::string_view::npos; });
}

std::string CheckBoardOptions(const BoardOptions& options) {
  // "none" is not an address to check; KeepBoardOptions turns it into an empty address.
  if (options.board && *options.board != "none") {
    const BoardAddressReading reading = ReadBoardAddress(*options.board);
    if (!reading.error.empty()) return "--board takes https://ADDRESS: " + reading.error;
  }
  if (options.name && !IsBoardName(*options.name)) {
    return "--board-name takes 1 to 9 of a-z 0-9 ! ? . , _ \" : ; / and single blanks inside";
  }
  return "";
}

BoardSettings ReadBoardSettings() {
  BoardSettings settings;
  const auto bytes = platform::ReadFileBytes(DataFilePath(BoardSettingsFile).c_str(), LargestSettings);
  if (!bytes) return settings;
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // Lines split on '\n', with a trailing '\r' dropped, so CRLF files read too, and a last line
  // without a newline is still read.
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // A line damaged by hand is as if it were missing.
    if (line.starts_with(AddressLine)) {
      const BoardAddressReading reading = ReadBoardAddress(line.substr(AddressLine.size()));
      // A later valid line overrides an earlier one.
      if (reading.error.empty()) settings.address = reading.address;
    } else if (line.starts_with(NameLine) && IsBoardName(line.substr(NameLine.size()))) {
      settings.name = line.substr(NameLine.size());
    }
    start = end + 1;
  }
  return settings;
}

bool KeepBoardOptions(const BoardOptions& options) {
  if (!options.board && !options.name) return true;
  BoardSettings settings = ReadBoardSettings();
  // This relies on CheckBoardOptions having passed, since a refused address reads as "", the same
  // as "none".
  if (options.board) settings.address = *options.board == "none" ? "" : ReadBoardAddress(*options.board).address;
  if (options.name) settings.name = *options.name;
  const std::string path = DataFilePath(BoardSettingsFile);
  // With nothing left to keep, the file is removed, and the result is whether that removal
  // succeeded.
  if (settings.address.empty() && settings.name.empty()) return RemoveFile(path.c_str());
  std::string text;
  if (!settings.address.empty()) text += std::string(AddressLine) + settings.address + "\n";
  if (!settings.name.empty()) text += std::string(NameLine) + settings.name + "\n";
  return WriteWholeFile(path.c_str(), std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}
