#include "records/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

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
  std::FILE* stream = std::fopen(path, "rb");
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

namespace {

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// The rename itself reaches the disk with the folder.
void SyncFolderOf(const std::string& path) {
  const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

// The player is never told; whoever runs the game from a terminal is.
bool Report(const std::string& target, const char* step) {
  std::fprintf(stderr, "talvera: could not store %s (%s: %s); the old file is kept\n", target.c_str(), step,
               std::strerror(errno));
  return false;
}

}  // namespace

bool WriteRecordFile(const char* path, std::span<const std::uint8_t> records) {
  return WriteWholeFile(path, EncodeTextMode(records));
}

bool WriteWholeFile(const char* path, std::span<const std::uint8_t> bytes) {
  const std::string target = path;
  const std::string fresh = target + ".new";
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Report(target, "open");
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  const int writeError = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || std::rename(fresh.c_str(), target.c_str()) != 0) {
    if (!written) errno = writeError;
    const char* step = !written ? "write" : (!closed ? "close" : "rename");
    const int error = errno;
    ::unlink(fresh.c_str());
    errno = error;
    return Report(target, step);
  }
  SyncFolderOf(target);
  return true;
}

bool MakeFolder(const char* path) {
  if (::mkdir(path, 0755) == 0 || errno == EEXIST) {
    struct stat info {};
    if (::stat(path, &info) == 0 && S_ISDIR(info.st_mode)) return true;
  }
  return Report(path, "mkdir");
}

bool MoveFile(const char* from, const char* to) {
  if (std::rename(from, to) != 0) return Report(to, "rename");
  SyncFolderOf(to);
  return true;
}

bool RemoveFile(const char* path) {
  if (::unlink(path) != 0 && errno != ENOENT) return Report(path, "unlink");
  SyncFolderOf(path);
  return true;
}
