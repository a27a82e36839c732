// The media operations: the only way the game reaches the window, the screen,
// the speakers, the keyboard and the random source. Everything is plain ints and
// doubles; no SDL type crosses this line.
//
// Handles: -1 names a failed load, 0 a handle never loaded; drawing, playing,
// stopping or setting the volume of either does nothing and returns -1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

using ImageHandle = std::int32_t;
using SoundHandle = std::int32_t;

struct ScreenRect {
  int x, y, w, h;
};

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;

// Window set-up, called before StartMedia.
int SetWindowTitle(const char* text);
int SetWindowedMode(int flag);

int StartMedia();
int SelectDrawTarget(int target);
int PresentFrame();
int PumpWindowMessages();
// A file the player dropped on the window since the last call (none in the
// headless backend). What to make of it is the caller's: it never reaches a
// turn of the game by itself.
std::optional<std::string> TakeDroppedFile();
int ClearBackBuffer(const ScreenRect* area);
int ReadKeyboardState(std::uint8_t buffer[256]);

ImageHandle LoadImageFile(const char* path, int flag);
int LoadImageStrip(const char* path, int count, int columns, int rows, int cellWidth, int cellHeight,
                   ImageHandle* handles, int flag);
int DrawImage(int x, int y, ImageHandle image, int transparent);
int DrawImageRotoZoom(int x, int y, int cx, int cy, double scale, double angle, ImageHandle image,
                      int transparent, int mirror);
int SetBlendMode(int mode, int parameter);

// The last flag of DrawImage and the `transparent` flag of DrawImageRotoZoom:
// whether pure black pixels of a picture without alpha are left out.
enum DrawFlag : int { DrawOpaque = 0, DrawTransparent = 1 };
// SetBlendMode's modes: none, or alpha blending by the parameter (0 to 255).
enum BlendMode : int { BlendNone = 0, BlendAlpha = 1 };

// Alpha blending while it lives, then blend mode none again, as every scene
// leaves it after drawing.
class AlphaBlend {
 public:
  explicit AlphaBlend(int alpha) { SetBlendMode(BlendAlpha, alpha); }
  ~AlphaBlend() { SetBlendMode(BlendNone, 0); }
  AlphaBlend(const AlphaBlend&) = delete;
  AlphaBlend& operator=(const AlphaBlend&) = delete;
};

SoundHandle LoadSoundFile(const char* path, int voices, int unionHandle);
int PlaySoundHandle(SoundHandle sound, int playType, int fromTop);
int StopSoundHandle(SoundHandle sound);
int SetSoundVolume(int volume, SoundHandle sound);

int WaitForAnyInput();
int RandomUpTo(int n);
int EndMedia();
