// Whole-file reads for the loaders, and the one crash-safe way files are
// stored. Paths are UTF-8 and relative to the working directory, as the game
// names them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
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
// On Windows a file another program holds open for a moment is waited for,
// up to a second.
// Who may read the stored file: whoever the folder lets (the data files), or
// its owner alone (a secret such as a name's key on the world board: mode
// 0600 on Linux; on Windows the folder's rights, the player's own profile or
// the game's folder, decide).
enum class FileReaders { Anyone, OwnerOnly };
bool ReplaceFileBytes(const char* path, std::span<const std::uint8_t> bytes,
                      FileReaders readers = FileReaders::Anyone);
// A folder, made when missing; false when it cannot be.
bool MakeFolder(const char* path);
// Renames a file over another in the same folder, at once; false (and the
// target left as it was) when it cannot.
bool RenameOver(const char* from, const char* to);
// Removes a file; a file already missing counts as removed.
bool RemoveFile(const char* path);
// Makes a rename or removal in the file's folder reach the disk.
void SyncFolderOf(const char* path);
// Whoever runs the game from a terminal is told, in one line naming the file,
// the step and the system's reason; the player learns of it through
// TakeFailedStores. Always false.
bool ReportStoreFailure(const char* target, const char* step);
// The paths of the stores that failed since the last call, oldest first
// (no more than the last eight); stores of any thread are kept.
std::vector<std::string> TakeFailedStores();

// The names of the regular files in a folder (not its subfolders), sorted;
// none when it cannot be read.
std::vector<std::string> FileNamesIn(const char* folder);

// For a check of a replay whose files have no one to keep them: the world
// board plays a submitted game again in a child process that is killed if it
// opens any file. From this call on, for the rest of the process, while the
// media are the rules only (a headless run that draws and mixes nothing), a
// read finds no file and a store, a new folder, a move or a removal succeeds
// with nothing kept. Such a check plays one game from the start-up, which
// finds the folder empty, to the game's result, and reads back nothing it
// stored on the way, so it goes as it would in an empty folder.
//
// There is no way back. The game with a window or a page never runs the
// rules only, so it reaches its files whatever was called.
void KeepNoFiles();

}  // namespace platform
