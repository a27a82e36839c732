// Files on Windows: every path goes through the UTF-16 calls (a narrow path
// is read in the ANSI code page, where the Japanese names are lost), and a
// store waits out another program that holds the file for a moment.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/file_bytes.h"
#include "platform/internal/failed_stores.h"
#include "platform/internal/no_files.h"
#include "platform/internal/wide_text.h"
#include "platform/utf8_files.h"

namespace platform {

std::wstring WideFromUtf8(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string Utf8FromWide(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

std::FILE* OpenFile(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr) return nullptr;
  if (NoFilesKept()) {
    errno = ENOENT;
    return nullptr;
  }
  if (mode[0] != 'r') return _wfopen(WideFromUtf8(path).c_str(), WideFromUtf8(mode).c_str());
  const bool update = std::strchr(mode, '+') != nullptr;
  // _wfopen's sharing, and others may rename the file meanwhile (as the game
  // itself moves replays and data files into place).
  HANDLE handle = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ | (update ? GENERIC_WRITE : 0u),
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  // A pipe or a console device is "open" at once, but reading it would wait.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    errno = EINVAL;
    return nullptr;
  }
  const int access = (update ? _O_RDWR : _O_RDONLY) | (std::strchr(mode, 'b') != nullptr ? _O_BINARY : _O_TEXT);
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), access);
  if (descriptor < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _wfdopen(descriptor, WideFromUtf8(mode).c_str());
  if (file == nullptr) _close(descriptor);  // closes the handle with it
  return file;
}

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
  NoteFailedStore(target);
  return false;
}

// A new file beside the old, flushed to the disk before it is moved over it.
bool ReplaceFileBytes(const char* path, std::span<const std::uint8_t> bytes, FileReaders) {
  if (NoFilesKept()) return true;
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
  if (NoFilesKept()) return true;
  const std::wstring wide = WideFromUtf8(path);
  if (CreateDirectoryW(wide.c_str(), nullptr) != 0) return true;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return true;
  return ReportStoreFailure(path, "mkdir");
}

bool RenameOver(const char* from, const char* to) {
  if (NoFilesKept()) return true;
  if (!MoveOver(WideFromUtf8(from), WideFromUtf8(to))) return ReportStoreFailure(to, "rename");
  return true;
}

bool RemoveFile(const char* path) {
  if (NoFilesKept()) return true;
  const std::wstring wide = WideFromUtf8(path);
  if (UnlessHeldTooLong([&] { return DeleteFileW(wide.c_str()) != 0; })) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
  return ReportStoreFailure(path, "unlink");
}

}  // namespace platform
