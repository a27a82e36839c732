#include "platform/file_bytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace platform {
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

}  // namespace

void SyncFolderOf(const char* path) {
  const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

bool ReportStoreFailure(const char* target, const char* step) {
  std::fprintf(stderr, "talvera: could not store %s (%s: %s); the old file is kept\n", target, step,
               std::strerror(errno));
  return false;
}

bool ReplaceFileBytes(const char* path, std::span<const std::uint8_t> bytes) {
  const std::string target = path;
  const std::string fresh = target + ".new";
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return ReportStoreFailure(path, "open");
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  const int writeError = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || std::rename(fresh.c_str(), target.c_str()) != 0) {
    if (!written) errno = writeError;
    const char* step = !written ? "write" : (!closed ? "close" : "rename");
    const int error = errno;
    ::unlink(fresh.c_str());
    errno = error;
    return ReportStoreFailure(path, step);
  }
  SyncFolderOf(path);  // the rename itself reaches the disk with the folder
  return true;
}

}  // namespace platform
