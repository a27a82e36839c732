#include "platform/utf8_files.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace platform {

#ifdef _WIN32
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
#endif

std::string PathInFolder(const std::string& folder, const char* name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  return (last == '/' || last == '\\') ? folder + name : folder + "/" + name;
}

#ifdef _WIN32

std::FILE* OpenFile(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr) return nullptr;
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

#else

std::FILE* OpenFile(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr) return nullptr;
  if (mode[0] != 'r') return std::fopen(path, mode);
  // Without O_NONBLOCK, opening a FIFO waits until a writer opens it.
  const int descriptor =
      ::open(path, (std::strchr(mode, '+') != nullptr ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat info {};
  const bool regular = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
  const int flags = regular ? ::fcntl(descriptor, F_GETFL) : -1;
  std::FILE* file = nullptr;
  if (flags >= 0 && ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0) file = ::fdopen(descriptor, mode);
  if (file == nullptr) {
    const int error = regular ? errno : EINVAL;
    ::close(descriptor);
    errno = error;
  }
  return file;
}

#endif

std::filesystem::path PathFromUtf8(std::string_view path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace platform
