// The window as the player last left it: its size, its place on the display
// it was on and whether it was fullscreen, kept between runs in a small text
// file of its own in the run folder, beside the data files (whose bytes stay
// the game's alone). Only the real window reads and writes it; a headless run
// never does.
//
// The file, three lines, each ended by LF (CRLF is read too: a file edited on
// Windows or copied from there):
//   display X Y WIDTH HEIGHT NAME     the display's bounds and name then
//   window X Y WIDTH HEIGHT           the window's place when not fullscreen
//   fullscreen 0|1
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

inline constexpr const char* WindowFileName = "window.dat";

struct Area {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Area&) const = default;
};

struct DisplayArea {
  std::string name;
  Area bounds;
  bool operator==(const DisplayArea&) const = default;
};

struct WindowPlace {
  DisplayArea display;  // the display the window was on
  Area window;          // in the desktop's coordinates, as the window was when not fullscreen
  bool fullscreen = false;
  bool operator==(const WindowPlace&) const = default;
};

// What the window opens with. No `window`: the default size, centred on the
// first display.
struct OpeningPlace {
  std::optional<Area> window;
  bool fullscreen = false;
};

std::string FormatWindowPlace(const WindowPlace& place);
// Nothing when the text is not exactly what FormatWindowPlace writes, or that
// with every LF a CRLF.
std::optional<WindowPlace> ParseWindowPlace(std::string_view text);

// The stored place is taken only on its own display, found again by name and
// bounds, and only for a window that lies wholly on it and is at least half
// the picture's width and height; anything else opens at the default. The
// fullscreen state is the player's choice, whatever became of the display.
OpeningPlace ChooseOpeningPlace(const std::optional<WindowPlace>& stored, std::span<const DisplayArea> displays);

std::optional<WindowPlace> LoadWindowPlace(const char* path);
// Crash-safe, like the data files: the old file or the new one, never a torn one.
bool SaveWindowPlace(const char* path, const WindowPlace& place);

}  // namespace platform
