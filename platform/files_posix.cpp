// Files on Linux and in a browser (Emscripten's file system): a reading open
// that never waits on a FIFO, and stores made durable with fsync.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file_bytes.h"
#include "platform/internal/failed_stores.h"
#include "platform/internal/no_files.h"
#include "platform/utf8_files.h"

namespace platform {

// With NoFilesKept every open fails as a missing file. Writing modes go straight to fopen; a
// reading mode opens the descriptor itself so only a regular file is accepted, anything else
// failing with EINVAL.
std::FILE* OpenFile(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr) return nullptr;
  if (NoFilesKept()) {
    errno = ENOENT;
    return nullptr;
  }
  if (mode[0] != 'r') return std::fopen(path, mode);
  // Without O_NONBLOCK, opening a FIFO waits until a writer opens it.
  const int descriptor =
      ::open(path, (std::strchr(mode, '+') != nullptr ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat info {};
  const bool regular = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
  const int flags = regular ? ::fcntl(descriptor, F_GETFL) : -1;
  std::FILE* file = nullptr;
  // O_NONBLOCK was only for the open: it is cleared before fdopen so later reads wait for data as
  // usual.
  if (flags >= 0 && ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0) file = ::fdopen(descriptor, mode);
  if (file == nullptr) {
    // Otherwise the errno of fcntl or fdopen is kept, taken before close can change it.
    const int error = regular ? errno : EINVAL;
    ::close(descriptor);
    errno = error;
  }
  return file;
}

namespace {

// write may take fewer bytes than asked, so the rest is written until all are done or an error
// stops it.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

// "save.dat" gives ".", "/save.dat" gives "/", and "data/save.dat" gives "data".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

}  // namespace

void SyncFolderOf(const char* path) {
  if (NoFilesKept()) return;
  const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

bool ReportStoreFailure(const char* target, const char* step) {
  std::fprintf(stderr, "talvera: could not store %s (%s: %s); the old file is kept\n", target, step,
               std::strerror(errno));
  NoteFailedStore(target);
  return false;
}

bool ReplaceFileBytes(const char* path, std::span<const std::uint8_t> bytes, FileReaders readers) {
  if (NoFilesKept()) return true;
  const std::string target = path;
  // "data/save.dat" is first written as "data/save.dat.new" in the same folder, so rename replaces
  // the target in one step.
  const std::string fresh = target + ".new";
  const mode_t mode = readers == FileReaders::OwnerOnly ? 0600 : 0644;
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return ReportStoreFailure(path, "open");
  // A ".new" left by a crash keeps its old mode through O_TRUNC: set it.
  const bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  const int writeError = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || std::rename(fresh.c_str(), target.c_str()) != 0) {
    if (!written) errno = writeError;
    // The step named is the first that failed, and errno is carried past unlink so the report
    // gives that step's reason.
    const char* step = !written ? "write" : (!closed ? "close" : "rename");
    const int error = errno;
    ::unlink(fresh.c_str());
    errno = error;
    return ReportStoreFailure(path, step);
  }
  SyncFolderOf(path);  // the rename itself reaches the disk with the folder
  return true;
}

bool MakeFolder(const char* path) {
  if (NoFilesKept()) return true;
  if (::mkdir(path, 0755) == 0 || errno == EEXIST) {
    struct stat info {};
    // EEXIST alone is not enough: a regular file under that name fails this check and is reported.
    if (::stat(path, &info) == 0 && S_ISDIR(info.st_mode)) return true;
  }
  return ReportStoreFailure(path, "mkdir");
}

bool RenameOver(const char* from, const char* to) {
  if (NoFilesKept()) return true;
  if (std::rename(from, to) != 0) return ReportStoreFailure(to, "rename");
  SyncFolderOf(to);
  return true;
}

bool RemoveFile(const char* path) {
  if (NoFilesKept()) return true;
  // The folder is synced even when the file was already missing.
  if (::unlink(path) != 0 && errno != ENOENT) return ReportStoreFailure(path, "unlink");
  SyncFolderOf(path);
  return true;
}

}  // namespace platform
