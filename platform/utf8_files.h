// File access by UTF-8 path, the way the game names its files ("画像/ball.png").
// On Windows a narrow path goes through the ANSI code page and the Japanese
// names are lost, so every open there goes through the UTF-16 calls
// (files_windows.cpp; files_posix.cpp elsewhere).
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// std::fopen for a UTF-8 path. Opened for reading ("r", "rb", "r+b"), only a
// regular file is taken: a FIFO, a device or a folder named where a file is
// expected is refused at once, instead of the game waiting for ever on a
// writer that never comes (or reading a terminal).
std::FILE* OpenFile(const char* path, const char* mode);

// A path object for a UTF-8 path, and the UTF-8 form of a path, for the
// standard library's streams and file system calls.
std::filesystem::path PathFromUtf8(std::string_view path);
std::string Utf8FromPath(const std::filesystem::path& path);

// `name` inside `folder`, which may end in either slash; just `name` when the
// folder is empty (the working directory).
std::string PathInFolder(const std::string& folder, const char* name);

}  // namespace platform
