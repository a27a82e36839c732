#include "platform/file_bytes.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/utf8_files.h"
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <string>

namespace platform {

#ifdef _WIN32

void SyncFolderOf(const char*) {}  // MOVEFILE_WRITE_THROUGH already waits for the move

bool ReportStoreFailure(const char* target, const char* step) {
  std::fprintf(stderr, "talvera: could not store %s (%s: Windows error %lu); the old file is kept\n", target, step,
               static_cast<unsigned long>(GetLastError()));
  return false;
}

// A new file beside the old, flushed to the disk before it is moved over it.
bool ReplaceFileBytes(const char* path, std::span<const std::uint8_t> bytes) {
  const std::wstring target = WideFromUtf8(path);
  const std::wstring fresh = target + L".new";
  HANDLE file = CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ReportStoreFailure(path, "open");
  bool written = true;
  for (size_t done = 0; written && done < bytes.size();) {
    DWORD wrote = 0;
    written = WriteFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &wrote, nullptr) != 0;
    done += wrote;
  }
  written = written && FlushFileBuffers(file) != 0;
  const DWORD writeError = GetLastError();
  const bool closed = CloseHandle(file) != 0;
  const bool moved = written && closed &&
      MoveFileExW(fresh.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!moved) {
    const DWORD error = !written ? writeError : GetLastError();
    DeleteFileW(fresh.c_str());
    SetLastError(error);
    return ReportStoreFailure(path, !written ? "write" : (!closed ? "close" : "rename"));
  }
  return true;
}

#else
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

#endif

}  // namespace platform
