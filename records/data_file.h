// The two data files hold whole arrays of fixed-size records as text-mode
// streams of a Windows C run time write them: every byte 0x0A is stored as
// 0x0D 0x0A. Files written elsewhere in that form load unchanged, and ours are
// byte for byte what such a stream writes.
//
// Writing never truncates the stored file first: the new bytes go to a file
// beside it, are flushed to the disk and renamed over the old one, so a crash
// or a closed window at any moment leaves either the old file or the new one.
// A store that fails leaves the old file; the frame loop tells the player
// (shell/store_notice.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The folder the data files live in; empty (the start value) is the working
// directory. Windows players keep them beside the game or in their profile.
void SetDataFolder(std::string folder);
const std::string& DataFolder();
// A data file's name with the data folder in front.
std::string DataFilePath(const char* name);

// LF becomes CR LF; every other byte, CR and 0x1A included, stays.
std::vector<std::uint8_t> EncodeTextMode(std::span<const std::uint8_t> records);
// CR LF becomes LF, a lone CR stays, 0x1A is data. Stops after `limit` bytes of output.
std::vector<std::uint8_t> DecodeTextMode(std::span<const std::uint8_t> file, size_t limit);

// The first `size` record bytes of the file (fewer if it is short), or nothing
// when it does not open.
std::optional<std::vector<std::uint8_t>> ReadRecordFile(const char* path, size_t size);
// Overwrites `records` from their start with the file's record bytes, as far
// as the file reaches; false (and nothing changed) when it does not open.
bool ReadRecordFileOver(const char* path, std::span<std::uint8_t> records);
// Positions read from a file are brought within this distance of the screen:
// anything farther is off the screen all the same, and the drawing adds
// offsets to them that must not overflow.
constexpr std::int32_t FarthestStoredPosition = 1 << 20;
std::int32_t StoredPosition(std::int32_t position);

// Stores the records in place of the file; false when nothing could be stored.
bool WriteRecordFile(const char* path, std::span<const std::uint8_t> records);

// The same crash-safe store for bytes kept as they are (the replays).
bool WriteWholeFile(const char* path, std::span<const std::uint8_t> bytes);
// A folder in the run folder, made when missing; false when it cannot be.
bool MakeFolder(const char* path);
// Renames a file over another in the same folder, at once; false (and the
// target left as it was) when it cannot.
bool MoveFile(const char* from, const char* to);
// Removes a file; a file already missing counts as removed.
bool RemoveFile(const char* path);
