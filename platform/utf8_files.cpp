/*
 * Joins a name onto a folder and converts between UTF-8 text and std::filesystem::path by copying
 * bytes through std::u8string, so no narrow code page is involved.
 */
#include "platform/utf8_files.h"

namespace platform {

std::string PathInFolder(const std::string& folder, const char* name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  // For example, "saves" and "a.txt" give "saves/a.txt", while "saves\" keeps its own backslash.
  return (last == '/' || last == '\\') ? folder + name : folder + "/" + name;
}

std::filesystem::path PathFromUtf8(std::string_view path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace platform
