// Whole-file reads for the loaders, and the one crash-safe way files are
// stored. Paths are UTF-8 and relative to the working directory, as the game
// names them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

#include "platform/utf8_files.h"

namespace platform {

// The file's bytes, or nothing when it cannot be opened or read. Files over
// `limit` bytes are refused: no asset of the game comes near it.
inline std::optional<std::vector<std::uint8_t>> ReadFileBytes(const char* path,
                                                              long limit = 256L << 20) {
  if (path == nullptr) return std::nullopt;
  std::FILE* file = OpenFile(path, "rb");
  if (file == nullptr) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bool ok = std::fseek(file, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(file) : -1;
  ok = ok && size >= 0 && size <= limit && std::fseek(file, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.resize(static_cast<size_t>(size));
    ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }
  std::fclose(file);
  if (!ok) return std::nullopt;
  return bytes;
}

// Stores the bytes in place of the file without ever truncating it first: they
// go to a file beside it, are flushed to the disk and renamed over the old one,
// so a crash or a closed window at any moment leaves either the old file or
// the new one. False (and a line on stderr) when nothing could be stored.
bool ReplaceFileBytes(const char* path, std::span<const std::uint8_t> bytes);
// Makes a rename or removal in the file's folder reach the disk.
void SyncFolderOf(const char* path);
// The player is never told; whoever runs the game from a terminal is, in one
// line naming the file, the step and the system's reason. Always false.
bool ReportStoreFailure(const char* target, const char* step);

}  // namespace platform
