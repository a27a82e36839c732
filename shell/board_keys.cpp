/*
 * Keeps board keys in a text file of "KEY ADDRESS NAME" lines. ReadKeyLines reads the whole file
 * and keeps the well-formed lines. BoardKeyOf scans them for an address and name. KeepBoardKey
 * rereads the file, drops that pair's old line, appends the new one and replaces the whole file,
 * readable by its owner only. Nothing locks the file between the read and the rewrite.
 */
#include "shell/board_keys.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/file_bytes.h"
#include "records/data_file.h"

namespace {

// 1 MiB, 1,048,576 bytes.
constexpr long LargestKeysFile = 1L << 20;

// "KEY ADDRESS NAME": the name last, as it may hold blanks.
struct KeyLine {
  std::string key, address, name;
};

// From 1 to 128 ASCII letters or digits.
bool IsKey(std::string_view key) {
  return !key.empty() && key.size() <= 128 && std::all_of(key.begin(), key.end(), [](char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
  });
}

std::vector<KeyLine> ReadKeyLines() {
  std::vector<KeyLine> lines;
  const auto bytes = platform::ReadFileBytes(DataFilePath(BoardKeysFile).c_str(), LargestKeysFile);
  // Without bytes the list is empty, so BoardKeyOf gives "" and KeepBoardKey writes a file holding
  // only the new line.
  if (!bytes) return lines;
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  for (size_t start = 0; start < text.size();) {
    // A last line without a newline is still read.
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    const size_t first = line.find(' ');
    // The address lies between the first and second blanks; the name is everything after the
    // second. "k1 host:80 my name" gives key k1, address host:80 and name "my name".
    const size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    // Lines with fewer than two blanks or an invalid key are dropped here, and so are gone after
    // the next KeepBoardKey.
    if (second != std::string_view::npos && IsKey(line.substr(0, first))) {
      lines.push_back(KeyLine{std::string(line.substr(0, first)), std::string(line.substr(first + 1, second - first - 1)),
                              std::string(line.substr(second + 1))});
    }
    // After the last line, end + 1 passes the size and ends the loop.
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::string BoardKeyOf(std::string_view address, std::string_view name) {
  for (const KeyLine& line : ReadKeyLines()) {
    if (line.address == address && line.name == name) return line.key;
  }
  return "";
}

bool KeepBoardKey(std::string_view address, std::string_view name, std::string_view key) {
  if (!IsKey(key)) return false;
  std::vector<KeyLine> lines = ReadKeyLines();
  // Removing the old line first leaves one line for each address and name, with the new one last.
  std::erase_if(lines, [&](const KeyLine& line) { return line.address == address && line.name == name; });
  lines.push_back(KeyLine{std::string(key), std::string(address), std::string(name)});
  std::string text;
  for (const KeyLine& line : lines) text += line.key + " " + line.address + " " + line.name + "\n";
  // Gives false when the file could not be replaced.
  return platform::ReplaceFileBytes(DataFilePath(BoardKeysFile).c_str(),
                                    std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                                    platform::FileReaders::OwnerOnly);
}
