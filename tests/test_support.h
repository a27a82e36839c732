// Shared fixtures of the tests: a scratch run folder, headless media, and
// small picture and sound files made on the spot.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/inspect.h"
#include "platform/media.h"
#include "platform/platform_options.h"
#include "state/game_state.h"
#include "tests/stored_saves.h"

// Makes a fresh empty folder and works inside it for the life of the object.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

// A run folder of a test's own: the generated asset folders linked in, the
// data files apart. Skips the test when the assets were not generated.
class RunFolderTest : public ::testing::Test {
 protected:
  ScratchFolder folder;
  void SetUp() override;
  // The headless runner in this folder: its exit status, with its standard
  // output in out.txt and its standard error in err.txt.
  static int Run(const std::string& arguments);
};

// Headless media for the life of the object.
class HeadlessMedia {
 public:
  explicit HeadlessMedia(std::uint32_t seed = 1);
  ~HeadlessMedia();
};

// What differs between the systems the tests run on, in a file of each
// (tests/posix/, tests/windows/):
// A new empty folder of the test's own under the system's temporary folder.
std::filesystem::path MakeScratchFolder();
// A generated asset file or folder put into a test's run folder without
// copying it: a symbolic link, or on Windows a folder of hard links.
void LinkGameFile(const std::filesystem::path& from, const std::filesystem::path& to);
void LinkGameFolder(const std::filesystem::path& from, const std::filesystem::path& to);
// The exit status of a program std::system ran; -1 when it did not exit.
int ExitStatus(int systemResult);

// A file of the generated run folder, by its UTF-8 name ("画像/ball.png").
std::string InGameFolder(const char* path);

// A path object for a UTF-8 name such as "効果音/pon.wav": on Windows a narrow
// string given to std::filesystem is taken in the ANSI code page instead.
std::filesystem::path Utf8Path(std::string_view path);

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
// The same for UTF-8 names, as the game writes them.
std::vector<std::uint8_t> ReadBytes(const std::string& path);
std::vector<std::uint8_t> ReadBytes(const char* path);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
void WriteBytes(const char* path, const std::vector<std::uint8_t>& bytes);

// A picture of one colour, 0xAARRGGBB; `withAlpha` false writes RGB only.
void WriteSolidPng(const std::string& path, int width, int height, std::uint32_t argb, bool withAlpha = true);
// 16-bit mono PCM at 44100 Hz whose every sample is `value`.
void WriteConstantWave(const std::string& path, int frames, std::int16_t value);

// Pixel of the back buffer as 0xRRGGBB.
std::uint32_t ScreenPixel(int x, int y);
