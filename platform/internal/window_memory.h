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

// A display there now: its place on the desktop, and the part of it a window
// may take (without task bars and panels).
struct PresentDisplay {
  Area bounds;
  Area usable;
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

// The stored window keeps its size wherever a display still has room for it.
// One lying wholly on a display opens where it was. One left partly or wholly
// off the displays (dragged past an edge, grown past it, or on a display that
// is gone) is brought wholly into the usable area of the display nearest to
// where it was: the one it overlaps most, else the closest; displays too
// small for it are passed over. Only a window that fits no display, or is
// smaller than half the picture each way, opens at the default. The
// fullscreen state is the player's choice, whatever became of the display.
OpeningPlace ChooseOpeningPlace(const std::optional<WindowPlace>& stored, std::span<const PresentDisplay> displays);

std::optional<WindowPlace> LoadWindowPlace(const char* path);
// Crash-safe, like the data files: the old file or the new one, never a torn one.
bool SaveWindowPlace(const char* path, const WindowPlace& place);

}  // namespace platform
