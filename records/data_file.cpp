#include "records/data_file.h"

#ifdef _WIN32
#include <windows.h>
#undef MoveFile  // ours, below: not the Win32 macro
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <string>

#include "platform/file_bytes.h"
#include "platform/utf8_files.h"

namespace {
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
  file.reserve(records.size() + 16);
  for (std::uint8_t byte : records) {
    if (byte == 0x0A) file.push_back(0x0D);
    file.push_back(byte);
  }
  return file;
}

std::vector<std::uint8_t> DecodeTextMode(std::span<const std::uint8_t> file, size_t limit) {
  std::vector<std::uint8_t> records;
  records.reserve(std::min(file.size(), limit));
  for (size_t i = 0; i < file.size() && records.size() < limit; ++i) {
    if (file[i] == 0x0D && i + 1 < file.size() && file[i + 1] == 0x0A) continue;
    records.push_back(file[i]);
  }
  return records;
}

std::int32_t StoredPosition(std::int32_t position) {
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
  file.resize(got);
  return DecodeTextMode(file, size);
}

bool ReadRecordFileOver(const char* path, std::span<std::uint8_t> records) {
  auto read = ReadRecordFile(path, records.size());
  if (!read) return false;
  std::copy(read->begin(), read->end(), records.begin());
  return true;
}

bool WriteRecordFile(const char* path, std::span<const std::uint8_t> records) {
  return WriteWholeFile(DataFilePath(path).c_str(), EncodeTextMode(records));
}

bool WriteWholeFile(const char* path, std::span<const std::uint8_t> bytes) {
  return platform::ReplaceFileBytes(path, bytes);
}

#ifdef _WIN32

bool MakeFolder(const char* path) {
  const std::wstring wide = platform::WideFromUtf8(path);
  if (CreateDirectoryW(wide.c_str(), nullptr) != 0) return true;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return true;
  return platform::ReportStoreFailure(path, "mkdir");
}

bool MoveFile(const char* from, const char* to) {
  if (MoveFileExW(platform::WideFromUtf8(from).c_str(), platform::WideFromUtf8(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    return platform::ReportStoreFailure(to, "rename");
  }
  return true;
}

bool RemoveFile(const char* path) {
  if (DeleteFileW(platform::WideFromUtf8(path).c_str()) != 0) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
  return platform::ReportStoreFailure(path, "unlink");
}

#else

bool MakeFolder(const char* path) {
  if (::mkdir(path, 0755) == 0 || errno == EEXIST) {
    struct stat info {};
    if (::stat(path, &info) == 0 && S_ISDIR(info.st_mode)) return true;
  }
  return platform::ReportStoreFailure(path, "mkdir");
}

bool MoveFile(const char* from, const char* to) {
  if (std::rename(from, to) != 0) return platform::ReportStoreFailure(to, "rename");
  platform::SyncFolderOf(to);
  return true;
}

bool RemoveFile(const char* path) {
  if (::unlink(path) != 0 && errno != ENOENT) return platform::ReportStoreFailure(path, "unlink");
  platform::SyncFolderOf(path);
  return true;
}

#endif
