#include "platform/internal/windows_folders.h"

#include <windows.h>

#include <atomic>

#include "platform/internal/wide_text.h"

namespace platform {

std::string ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return ".";
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::string(".") : Utf8FromWide(path.substr(0, slash));
}

namespace {

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool HoldsAny(const std::string& folder, std::span<const char* const> names) {
  for (const char* name : names) {
    if (IsFile(WideFromUtf8(folder + "\\" + name))) return true;
  }
  return false;
}

}  // namespace

bool FolderIsWritable(const std::string& folder) {
  // A name of this process's own, so that another copy starting at the same
  // moment, or a probe file a crash left behind, cannot make the folder look
  // read-only; the file goes when its handle closes, also when we are killed.
  static std::atomic<unsigned> probes{0};
  const std::wstring stem = WideFromUtf8(folder) + L"\\.talvera-write-test-" + std::to_wstring(GetCurrentProcessId()) + L"-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring probe = stem + std::to_wstring(probes.fetch_add(1));
    HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return true;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

std::string RoamingFolder() {
  const DWORD length = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
  if (length == 0) return {};
  std::wstring value(length, L'\0');
  const DWORD got = GetEnvironmentVariableW(L"APPDATA", value.data(), length);
  value.resize(got);
  return Utf8FromWide(value);
}

std::string ChooseSaveFolder(const std::string& programFolder, const std::string& roaming,
                             std::span<const char* const> dataFiles) {
  const bool besideHolds = HoldsAny(programFolder, dataFiles);
  const bool writable = FolderIsWritable(programFolder);
  if (writable && besideHolds) return programFolder;
  if (roaming.empty()) return programFolder;
  const std::string profile = roaming + "\\Talvera";
  if (HoldsAny(profile, dataFiles)) return profile;
  if (writable) return programFolder;
  // Saves beside a game that can no longer write there (moved under Program
  // Files, a read-only stick): they go on in the profile, from where they were.
  CreateDirectoryW(WideFromUtf8(profile).c_str(), nullptr);
  if (besideHolds) {
    for (const char* name : dataFiles) {
      CopyFileW(WideFromUtf8(programFolder + "\\" + name).c_str(), WideFromUtf8(profile + "\\" + name).c_str(), TRUE);
    }
  }
  return profile;
}

bool EnterProgramFolder() { return SetCurrentDirectoryW(WideFromUtf8(ProgramFolder()).c_str()) != 0; }

}  // namespace platform
