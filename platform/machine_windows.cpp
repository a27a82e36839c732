// The machine on Windows: the wide command line, the wide folder calls, and
// the save folder of internal/windows_folders.h.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "platform/internal/wide_text.h"
#include "platform/internal/windows_folders.h"
#include "platform/machine.h"

namespace platform {

// Replaces argc and argv with UTF-8 copies of the wide command line. If the wide split fails or
// yields nothing, both are left as they were. The new argv points into this object, so the object
// must outlive every use of argv.
Utf8CommandLine::Utf8CommandLine(int& argc, char**& argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return;
  for (int i = 0; i < count; ++i) arguments_.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  if (arguments_.empty()) return;
  // Pointers are taken only once arguments_ is complete, because growing it could move short
  // strings and leave earlier pointers dangling. The trailing null ends argv as C expects.
  for (std::string& argument : arguments_) pointers_.push_back(argument.data());
  pointers_.push_back(nullptr);
  argc = static_cast<int>(arguments_.size());
  argv = pointers_.data();
}

bool EnterFolder(const std::string& folder) { return SetCurrentDirectoryW(WideFromUtf8(folder).c_str()) != 0; }

// Returns an empty string on success, else a message. Every folder is checked so that the message
// names them all, e.g. "art sound", and a plain file of that name counts as missing.
std::string EnterRunFolder(std::span<const char* const> assetFolders) {
  const std::string folder = ProgramFolder();
  std::string names;
  bool holdsAll = true;
  for (const char* name : assetFolders) {
    names += std::string(names.empty() ? "" : " ") + name;
    const DWORD attributes = GetFileAttributesW(WideFromUtf8(folder + "\\" + name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) holdsAll = false;
  }
  if (!holdsAll) return "the game's files (the folders " + names + ") are not in " + folder + " (the program's folder)";
  if (!EnterProgramFolder()) return "cannot work in " + folder;
  return {};
}

std::string SaveFolder(std::span<const char* const> dataFiles) {
  return ChooseSaveFolder(ProgramFolder(), RoamingFolder(), dataFiles);
}

void SayCannotStart(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  MessageBoxW(nullptr, WideFromUtf8(line).c_str(), L"Talvera", MB_OK | MB_ICONERROR);
}

}  // namespace platform
