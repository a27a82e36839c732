// Read-only views into the media layer for the headless runner, the tools and
// the tests. The game itself never calls these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/media.h"

// Size of the picture behind a handle; false for -1, 0 or an unknown handle.
bool GetImageSize(ImageHandle image, int* width, int* height);

struct SoundInfo {
  int channels = 0;
  int rate = 0;
  double seconds = 0.0;  // playing length of one pass
  bool streamed = false;
};
bool GetSoundInfo(SoundHandle sound, SoundInfo* info);

// The 640 x 480 back buffer, 0xAARRGGBB per pixel, row by row.
const std::uint32_t* BackBufferPixels();
bool SaveBackBufferPng(const char* path);
// Writes 0xAARRGGBB pixels as a PNG, with or without its alpha channel (tools and test fixtures).
bool SavePixelsPng(const char* path, int width, int height, const std::uint32_t* pixels, bool withAlpha);

// One call of the sound operations, as the headless backend records it.
struct SoundCall {
  std::string operation;  // "play", "stop" or "volume"
  std::string path;       // the file the handle was loaded from
  int argument = 0;       // play type, or the volume
};
std::vector<SoundCall> TakeSoundCalls();

// Headless input: the scan-code state ReadKeyboardState reports from now on.
void HeadlessSetKey(int scanCode, bool down);
// How often WaitForAnyInput was called (it returns at once when headless).
int WaitForAnyInputCalls();
// How many frames were presented (headless, shown nowhere): a replay watched
// at four-times speed presents one turn in four.
int PresentFrameCalls();
