/*
 * Keeps the data folder and turns record bytes into text-mode file bytes and back. Reading opens
 * the file under the folder, reads a bounded slice, drops the CR of each CR LF and stops at the
 * wanted length. Writing puts a CR before each LF and hands the whole buffer to the platform's
 * replacing store. The folder is a function-local static, so it is built before its first use and
 * starts empty.
 */
#include "records/data_file.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/file_bytes.h"
#include "platform/utf8_files.h"

namespace {
// A function-local static is built on first call, so calls made while other statics are starting
// up still find it ready.
std::string& Folder() {
  static std::string folder;
  return folder;
}
}  // namespace

void SetDataFolder(std::string folder) { Folder() = std::move(folder); }
const std::string& DataFolder() { return Folder(); }

std::string DataFilePath(const char* name) { return platform::PathInFolder(Folder(), name); }

std::vector<std::uint8_t> EncodeTextMode(std::span<const std::uint8_t> records) {
  std::vector<std::uint8_t> file;
  // The 16 extra bytes leave room for that many added CRs before the vector has to grow.
  file.reserve(records.size() + 16);
  for (std::uint8_t byte : records) {
    if (byte == 0x0A) file.push_back(0x0D);
    file.push_back(byte);
  }
  return file;
}

// Example: bytes 41 0D 0A 0D 42 with limit 3 give 41 0A 0D. The CR LF pair becomes LF, the lone CR
// is kept, and 42 is never reached.
std::vector<std::uint8_t> DecodeTextMode(std::span<const std::uint8_t> file, size_t limit) {
  std::vector<std::uint8_t> records;
  records.reserve(std::min(file.size(), limit));
  for (size_t i = 0; i < file.size() && records.size() < limit; ++i) {
    // A CR as the very last byte has no partner and is kept as data.
    if (file[i] == 0x0D && i + 1 < file.size() && file[i + 1] == 0x0A) continue;
    records.push_back(file[i]);
  }
  return records;
}

std::int32_t StoredPosition(std::int32_t position) {
  // Out-of-range values are clamped rather than refused, so a far value still loads, at plus or
  // minus 1048576.
  return std::clamp(position, -FarthestStoredPosition, FarthestStoredPosition);
}

std::optional<std::vector<std::uint8_t>> ReadRecordFile(const char* path, size_t size) {
  std::FILE* stream = platform::OpenFile(DataFilePath(path).c_str(), "rb");
  if (stream == nullptr) return std::nullopt;
  // Each record byte takes at most two file bytes, plus one for a CR that may
  // pair with the byte after the last one wanted; the rest of a long file is
  // never looked at.
  std::vector<std::uint8_t> file(size * 2 + 1);
  const size_t got = std::fread(file.data(), 1, file.size(), stream);
  std::fclose(stream);
  // After a short read or an error, got is below the buffer size, and only the bytes actually read
  // are decoded.
  file.resize(got);
  return DecodeTextMode(file, size);
}

bool ReadRecordFileOver(const char* path, std::span<std::uint8_t> records) {
  auto read = ReadRecordFile(path, records.size());
  if (!read) return false;
  // The decoded bytes never outnumber records.size(), because the read used that as its limit. The
  // copy therefore stays inside the span, and bytes past a short file keep their values.
  std::copy(read->begin(), read->end(), records.begin());
  return true;
}

bool WriteRecordFile(const char* path, std::span<const std::uint8_t> records) {
  return WriteWholeFile(DataFilePath(path).c_str(), EncodeTextMode(records));
}

bool WriteWholeFile(const char* path, std::span<const std::uint8_t> bytes) {
  return platform::ReplaceFileBytes(path, bytes);
}

bool MakeFolder(const char* path) { return platform::MakeFolder(path); }

bool MoveFile(const char* from, const char* to) { return platform::RenameOver(from, to); }

bool RemoveFile(const char* path) { return platform::RemoveFile(path); }
