#include "platform/file_bytes.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/utf8_files.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace platform {

namespace {

// The last few stores that failed, by the path they were for, until the game
// takes them to tell the player.
constexpr size_t KeptFailures = 8;
std::vector<std::string>& Failures() {
  static std::vector<std::string> failures;
  return failures;
}

void NoteFailure(const char* target) {
  std::vector<std::string>& failures = Failures();
  if (failures.size() == KeptFailures) failures.erase(failures.begin());
  failures.emplace_back(target);
}

}  // namespace

std::vector<std::string> TakeFailedStores() { return std::exchange(Failures(), {}); }

#ifdef _WIN32

namespace {

// A virus scanner, the search indexer or a cloud-sync client may hold a file
// open for a moment just as the game replaces, moves or removes it; Windows
// then refuses the step with a sharing violation (or "access denied" for a
// file that is held or being deleted). Such a refusal is tried again every
// HeldFileRetryMs for up to HeldFileWaitMs in all, about twenty tries: the
// programs that do this let go within milliseconds, and a player can bear
// the game standing still for a second before being told of a lost store.
constexpr DWORD HeldFileWaitMs = 1000;
constexpr DWORD HeldFileRetryMs = 50;

bool HeldByAnother(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

// Runs `step` until it succeeds, fails for another reason or the wait is
// over; the last error stays for the report.
template <typename Step>
bool UnlessHeldTooLong(Step step) {
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    if (step()) return true;
    const DWORD error = GetLastError();
    if (!HeldByAnother(error) || GetTickCount64() - start >= HeldFileWaitMs) {
      SetLastError(error);
      return false;
    }
    Sleep(HeldFileRetryMs);
  }
}

bool MoveOver(const std::wstring& from, const std::wstring& to) {
  return UnlessHeldTooLong([&] {
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  });
}

}  // namespace

void SyncFolderOf(const char*) {}  // MOVEFILE_WRITE_THROUGH already waits for the move

bool ReportStoreFailure(const char* target, const char* step) {
  std::fprintf(stderr, "talvera: could not store %s (%s: Windows error %lu); the old file is kept\n", target, step,
               static_cast<unsigned long>(GetLastError()));
  NoteFailure(target);
  return false;
}

// A new file beside the old, flushed to the disk before it is moved over it.
bool ReplaceFileBytes(const char* path, std::span<const std::uint8_t> bytes) {
  const std::wstring target = WideFromUtf8(path);
  const std::wstring fresh = target + L".new";
  HANDLE file = INVALID_HANDLE_VALUE;
  UnlessHeldTooLong([&] {
    file = CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return file != INVALID_HANDLE_VALUE;
  });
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
  const bool moved = written && closed && MoveOver(fresh, target);
  if (!moved) {
    const DWORD error = !written ? writeError : GetLastError();
    DeleteFileW(fresh.c_str());
    SetLastError(error);
    return ReportStoreFailure(path, !written ? "write" : (!closed ? "close" : "rename"));
  }
  return true;
}

bool MakeFolder(const char* path) {
  const std::wstring wide = WideFromUtf8(path);
  if (CreateDirectoryW(wide.c_str(), nullptr) != 0) return true;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return true;
  return ReportStoreFailure(path, "mkdir");
}

bool RenameOver(const char* from, const char* to) {
  if (!MoveOver(WideFromUtf8(from), WideFromUtf8(to))) return ReportStoreFailure(to, "rename");
  return true;
}

bool RemoveFile(const char* path) {
  const std::wstring wide = WideFromUtf8(path);
  if (UnlessHeldTooLong([&] { return DeleteFileW(wide.c_str()) != 0; })) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
  return ReportStoreFailure(path, "unlink");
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
  NoteFailure(target);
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

bool MakeFolder(const char* path) {
  if (::mkdir(path, 0755) == 0 || errno == EEXIST) {
    struct stat info {};
    if (::stat(path, &info) == 0 && S_ISDIR(info.st_mode)) return true;
  }
  return ReportStoreFailure(path, "mkdir");
}

bool RenameOver(const char* from, const char* to) {
  if (std::rename(from, to) != 0) return ReportStoreFailure(to, "rename");
  SyncFolderOf(to);
  return true;
}

bool RemoveFile(const char* path) {
  if (::unlink(path) != 0 && errno != ENOENT) return ReportStoreFailure(path, "unlink");
  SyncFolderOf(path);
  return true;
}

#endif

}  // namespace platform
