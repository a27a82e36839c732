/*
 * Implements the shared test fixtures. ScratchFolder moves the working directory into a fresh
 * folder and, on destruction, moves back and deletes that folder. RunFolderTest links the
 * generated asset folders into that folder and runs the headless runner there. HeadlessMedia
 * brackets a test with headless media, clearing recorded sound calls at both ends. The file
 * helpers take UTF-8 names through Utf8Path, and WriteConstantWave writes a WAV header byte by
 * byte.
 */
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/utf8_files.h"
#include "state/assets.h"

// previous_ is declared before path_, so it is set first, and the destructor returns to it.
ScratchFolder::ScratchFolder() : previous_(std::filesystem::current_path()), path_(MakeScratchFolder()) {
  std::filesystem::current_path(path_);
}

ScratchFolder::~ScratchFolder() {
  // The folder is left before it is removed; remove_all takes an error_code so a failed cleanup
  // cannot throw from the destructor.
  std::filesystem::current_path(previous_);
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void RunFolderTest::SetUp() {
  // The names through the UTF-8 helper: a narrow string is read in the ANSI
  // code page on Windows, where the Japanese names would be lost.
  const std::filesystem::path game = Utf8Path(TALVERA_GAME_DIR);
  for (const char* assetFolder : assets::Folders) {
    // Every folder is checked before any is linked, so a skipped test links nothing.
    if (!std::filesystem::exists(game / Utf8Path(assetFolder))) GTEST_SKIP() << "run folder not generated";
  }
  for (const char* assetFolder : assets::Folders) {
    LinkGameFolder(game / Utf8Path(assetFolder), Utf8Path(assetFolder));
  }
}

int RunFolderTest::Run(const std::string& arguments) {
  const std::string command = std::string(TALVERA_HEADLESS) + " --dir . " + arguments + " >out.txt 2>err.txt";
  return ExitStatus(std::system(command.c_str()));
}

HeadlessMedia::HeadlessMedia(std::uint32_t seed) {
  SetMediaOptions(MediaOptions{MediaBackend::Headless, false, seed});
  StartMedia();
  // Calls made while starting are dropped, so a test's recorded calls begin empty.
  TakeSoundCalls();
}

HeadlessMedia::~HeadlessMedia() {
  EndMedia();
  // Dropped again so the next test inherits none.
  TakeSoundCalls();
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields an empty vector.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string InGameFolder(const char* path) { return platform::PathInFolder(TALVERA_GAME_DIR, path); }

std::filesystem::path Utf8Path(std::string_view path) { return platform::PathFromUtf8(path); }

std::vector<std::uint8_t> ReadBytes(const std::string& path) { return ReadBytes(Utf8Path(path)); }
std::vector<std::uint8_t> ReadBytes(const char* path) { return ReadBytes(Utf8Path(path)); }
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) { WriteBytes(Utf8Path(path), bytes); }
void WriteBytes(const char* path, const std::vector<std::uint8_t>& bytes) { WriteBytes(Utf8Path(path), bytes); }

void WriteSolidPng(const std::string& path, int width, int height, std::uint32_t argb, bool withAlpha) {
  std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), argb);
  ASSERT_TRUE(SavePixelsPng(path.c_str(), width, height, pixels.data(), withAlpha));
}

void WriteConstantWave(const std::string& path, int frames, std::int16_t value) {
  std::vector<std::uint8_t> bytes;
  auto put32 = [&bytes](std::uint32_t v) {
    // Little-endian, lowest byte first.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&bytes](std::uint16_t v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  const auto dataBytes = static_cast<std::uint32_t>(frames * 2);
  bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
  // The 36 counts WAVE, the 24-byte fmt chunk and the data chunk's 8-byte header; 10 frames give
  // 20 data bytes and 56 here.
  put32(36 + dataBytes);
  bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(16);
  put16(1);  // PCM
  put16(1);  // mono
  put32(44100);
  // Byte rate is 44100 samples of 2 bytes each; block alignment 2, 16 bits.
  put32(44100 * 2);
  put16(2);
  put16(16);
  bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
  put32(dataBytes);
  for (int i = 0; i < frames; ++i) put16(static_cast<std::uint16_t>(value));
  WriteBytes(path, bytes);
}

std::uint32_t ScreenPixel(int x, int y) {
  // Row-major index; the mask drops the alpha byte.
  return BackBufferPixels()[static_cast<size_t>(y) * ScreenWidth + static_cast<size_t>(x)] & 0xFFFFFFu;
}
