#include "platform/windows_folders.h"

#ifdef _WIN32

#include <windows.h>
#include <shellapi.h>

#include "platform/utf8_files.h"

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

bool FolderIsWritable(const std::string& folder) {
  const std::wstring probe = WideFromUtf8(folder) + L"\\.talvera-write-test";
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

std::string RoamingFolder() {
  const DWORD length = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
  if (length == 0) return {};
  std::wstring value(length, L'\0');
  const DWORD got = GetEnvironmentVariableW(L"APPDATA", value.data(), length);
  value.resize(got);
  return Utf8FromWide(value);
}

std::string ChooseSaveFolder(const std::string& programFolder, const std::string& roaming) {
  if (FolderIsWritable(programFolder) || roaming.empty()) return programFolder;
  const std::string folder = roaming + "\\Talvera";
  CreateDirectoryW(WideFromUtf8(folder).c_str(), nullptr);
  return folder;
}

bool EnterProgramFolder() { return SetCurrentDirectoryW(WideFromUtf8(ProgramFolder()).c_str()) != 0; }

Utf8CommandLine::Utf8CommandLine(int& argc, char**& argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return;
  for (int i = 0; i < count; ++i) arguments_.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  if (arguments_.empty()) return;
  for (std::string& argument : arguments_) pointers_.push_back(argument.data());
  pointers_.push_back(nullptr);
  argc = static_cast<int>(arguments_.size());
  argv = pointers_.data();
}

}  // namespace platform

#endif
