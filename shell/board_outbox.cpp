/*
 * Keeps runs waiting for the board as numbered files in the data folder's outbox folder, each
 * holding the heading line, a name line and then the replay text unchanged. PutInOutbox numbers a
 * new file one past the highest run number found and writes it through Text and Store.
 * NameOutboxRun reads a file back with Read and rewrites it with the same replay under the new
 * name. OutboxRuns lists the files NumberOf accepts and Read can parse, and RemoveFromOutbox
 * deletes one by path.
 */
#include "shell/board_outbox.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>

#include "platform/file_bytes.h"
#include "records/data_file.h"
#include "shell/replay.h"

namespace {

// Every outbox file must begin with this line; Read refuses any file that lacks it.
constexpr std::string_view Heading = "talvera outbox 1\n";
constexpr std::string_view NameLine = "name";
constexpr std::string_view Ending = ".run";

std::string Folder() { return DataFilePath(OutboxFolder); }

std::string Text(std::string_view replay, std::string_view name) {
  std::string text(Heading);
  text += NameLine;
  // The name "r.v.k" gives the line "name r.v.k"; an empty name gives just "name" with no blank,
  // which Read turns back into an empty name.
  if (!name.empty()) text += " " + std::string(name);
  text += "\n";
  text += replay;
  return text;
}

bool Store(const std::string& file, const std::string& text) {
  return WriteWholeFile(file.c_str(), std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::optional<OutboxRun> Read(const std::string& file) {
  // The cap leaves room for the largest replay plus the two header lines.
  const auto bytes = platform::ReadFileBytes(file.c_str(), LargestReplayBytes + 4096);
  if (!bytes) return std::nullopt;
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (!text.starts_with(Heading)) return std::nullopt;
  // The name line is looked for right after the heading; a file with no newline after it is no
  // run.
  const size_t lineEnd = text.find('\n', Heading.size());
  if (lineEnd == std::string_view::npos) return std::nullopt;
  const std::string_view line = text.substr(Heading.size(), lineEnd - Heading.size());
  if (line != NameLine && !line.starts_with(std::string(NameLine) + " ")) return std::nullopt;
  OutboxRun run;
  run.file = file;
  // A line longer than "name" has passed the check above, so it is "name " and the name, which
  // starts one past the blank.
  if (line.size() > NameLine.size()) run.name = line.substr(NameLine.size() + 1);
  // Everything after the name line is the replay, byte for byte.
  run.replay = text.substr(lineEnd + 1);
  return run;
}

// The number of an outbox file's name, or -1 for a file that is no run.
long NumberOf(const std::string& name) {
  // "00000012.run" has 12 characters, ends in ".run" and gives 12; "12.run" or "0000001a.run" give
  // -1.
  if (name.size() != 8 + Ending.size() || !name.ends_with(Ending)) return -1;
  long number = 0;
  for (size_t i = 0; i < 8; ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    number = number * 10 + (name[i] - '0');
  }
  return number;
}

}  // namespace

std::string PutInOutbox(std::string_view replay, std::string_view name) {
  if (!MakeFolder(Folder().c_str())) return "";
  long last = 0;
  // Names that are no run give -1 and never raise `last`, so an empty folder starts at
  // "00000001.run"; with 00000003.run and 00000007.run present, the new file is 00000008.run.
  for (const std::string& existing : platform::FileNamesIn(Folder().c_str())) last = std::max(last, NumberOf(existing));
  char fileName[32];
  std::snprintf(fileName, sizeof fileName, "%08ld.run", last + 1);
  const std::string file = platform::PathInFolder(Folder(), fileName);
  return Store(file, Text(replay, name)) ? file : "";
}

bool NameOutboxRun(const std::string& file, std::string_view name) {
  const std::optional<OutboxRun> run = Read(file);
  // False when the file no longer reads as a run or cannot be rewritten; the replay itself is kept
  // unchanged.
  return run && Store(file, Text(run->replay, name));
}

std::vector<OutboxRun> OutboxRuns() {
  std::vector<OutboxRun> runs;
  for (const std::string& name : platform::FileNamesIn(Folder().c_str())) {
    // A run-numbered file that Read cannot parse is skipped as well, and left where it is.
    if (NumberOf(name) < 0) continue;
    if (std::optional<OutboxRun> run = Read(platform::PathInFolder(Folder(), name.c_str()))) {
      runs.push_back(std::move(*run));
    }
  }
  return runs;
}

bool RemoveFromOutbox(const std::string& file) { return RemoveFile(file.c_str()); }
