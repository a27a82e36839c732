// The window's desktop on Linux: graphics devices under /dev/dri, sound
// through ALSA, fullscreen under X.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/internal/window_system.h"

namespace platform {
namespace {

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

struct XWindow {
  Display* display;
  Window window;
};

std::optional<XWindow> XWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  return XWindow{info.info.x11.display, info.info.x11.window};
}

// Where the X server has the window's inside now, on the root window.
std::optional<Area> PlaceOnScreen(const XWindow& x) {
  XSync(x.display, False);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(x.display, x.window, &attributes) == 0) return std::nullopt;
  int rootX = 0, rootY = 0;
  Window child = 0;
  if (XTranslateCoordinates(x.display, x.window, attributes.root, 0, 0, &rootX, &rootY, &child) == 0) {
    return std::nullopt;
  }
  return Area{rootX, rootY, attributes.width, attributes.height};
}

bool CoversWithin(const XWindow& x, const Area& display, int milliseconds) {
  for (int waited = 0;; waited += 10) {
    if (PlaceOnScreen(x) == display) return true;
    if (waited >= milliseconds) return false;
    SDL_Delay(10);
  }
}

}  // namespace

void PrepareWindowSystem() {}

bool HasGraphicsDevice() {
  std::error_code error;
  for (const auto& device : std::filesystem::directory_iterator("/dev/dri", error)) {
    const std::string name = device.path().filename().string();
    if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
  }
  return false;
}

// On a machine without a sound card, alsa-lib writes eight lines of its own
// to the terminal while SDL tries the default device, which looks like a
// crash. Its messages go nowhere from here on.
void QuietenSoundSystem() {
  // Kept open for good: the handler lives in the library's state, which SDL
  // shares when it loads the same library for its ALSA driver.
  static void* const alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (alsa == nullptr) return;
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetErrorHandler = int (*)(ErrorHandler);
  const auto setHandler = reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (setHandler != nullptr) setHandler(IgnoreAlsaError);
}

// Under X, fullscreen is a request to the window manager. Where none runs
// (a bare X server, a kiosk) or it ignores the request, SDL still takes the
// window to be as large as the display and draws the picture for that size
// into a window that kept its own: only the picture's top left corner shows.
// Then the window is moved over the display here, which with no window
// manager in between the X server does at once; a window manager that
// refuses that too leaves it short, and the caller goes back to a window.
bool CoverDisplay(SDL_Window* window, const Area& display) {
  const std::optional<XWindow> x = XWindowOf(window);
  if (!x) return true;  // Wayland: the compositor's size comes back to SDL as an event
  constexpr int ManagerWait = 250;  // ms; SDL has already waited 100 for a change
  if (CoversWithin(*x, display, ManagerWait)) return true;
  XMoveResizeWindow(x->display, x->window, display.x, display.y, static_cast<unsigned>(display.width),
                    static_cast<unsigned>(display.height));
  XRaiseWindow(x->display, x->window);
  return CoversWithin(*x, display, ManagerWait);
}

}  // namespace platform
