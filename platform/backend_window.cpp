// The real window: the compositor's frame goes to the screen through one
// streaming texture that SDL's renderer scales to the window (4:3 kept, black
// bars, at the display's full pixel density), sound goes to SDL's audio device
// through our mixer, and the game is paced at one frame per 1/60 s whatever
// the monitor's rate. Keys and game controllers (plugged in at any time) feed
// the same table of scan codes.
#include <SDL.h>

#if defined(__linux__)
#include <dlfcn.h>
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/internal/audio_output.h"
#include "platform/internal/backend.h"
#include "platform/internal/controller.h"
#include "platform/internal/keyboard.h"
#include "platform/media.h"
#include "platform/platform_options.h"
#include "platform/utf8_files.h"
#include "platform/internal/window_icon.h"
#include "platform/internal/window_memory.h"
#include "platform/internal/window_scaling.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto FramePeriod = std::chrono::nanoseconds(1'000'000'000LL / 60);

// A machine without a graphics device (a virtual display, a server) still
// offers OpenGL, as a software rasteriser: drawing the frame through it costs
// about five times the CPU of SDL's own software path over shared-memory X
// images, and 90 MB of memory more.
bool HasGraphicsDevice() {
#ifdef _WIN32
  return true;  // Direct3D is there; SDL falls back to software by itself
#else
  std::error_code error;
  for (const auto& device : std::filesystem::directory_iterator("/dev/dri", error)) {
    const std::string name = device.path().filename().string();
    if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
  }
  return false;
#endif
}

#if defined(__linux__)
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
#endif

// On a machine without a sound card, alsa-lib writes eight lines of its own
// to the terminal while SDL tries the default device, which looks like a
// crash. Its messages go nowhere from here on; SDL still reports the failure,
// and the game says it in one line of its own.
void QuietenAlsa() {
#if defined(__linux__)
  // Kept open for good: the handler lives in the library's state, which SDL
  // shares when it loads the same library for its ALSA driver.
  static void* const alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (alsa == nullptr) return;
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetErrorHandler = int (*)(ErrorHandler);
  const auto setHandler = reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (setHandler != nullptr) setHandler(IgnoreAlsaError);
#endif
}

DisplayArea DisplayAt(int index) {
  DisplayArea display;
  const char* name = SDL_GetDisplayName(index);
  display.name = name != nullptr ? name : "";
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(index, &bounds) == 0) display.bounds = {bounds.x, bounds.y, bounds.w, bounds.h};
  return display;
}

// The usable area leaves out task bars, docks and panels; where the system
// does not say, the whole display.
std::vector<PresentDisplay> Displays() {
  std::vector<PresentDisplay> displays;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds{}, usable{};
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    if (SDL_GetDisplayUsableBounds(i, &usable) != 0 || usable.w <= 0 || usable.h <= 0) usable = bounds;
    displays.push_back({{bounds.x, bounds.y, bounds.w, bounds.h}, {usable.x, usable.y, usable.w, usable.h}});
  }
  return displays;
}

// The window's file, beside the data files.
std::string WindowFile() { return PathInFolder(CurrentMediaOptions().saveFolder, WindowFileName); }

class WindowBackend final : public Backend {
 public:
  bool Start(const std::string& title, bool windowed) override {
#ifdef _WIN32
    // Sized in points on every monitor: the window keeps its size on a
    // high-density screen and the picture fills its real pixels.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return false;
    // Where the player left the window last time, brought onto a display if
    // it was left partly off them.
    stored_ = LoadWindowPlace(WindowFile().c_str());
    const OpeningPlace opening = ChooseOpeningPlace(stored_, Displays());
    const bool fullscreen = !windowed || opening.fullscreen;
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                         (fullscreen ? static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u);
    const Area place = opening.window.value_or(
        Area{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED), ScreenWidth,
             ScreenHeight});
    window_ = SDL_CreateWindow(title.c_str(), place.x, place.y, place.width, place.height, flags);
    if (window_ == nullptr) return false;
    if (opening.window && !fullscreen) PlaceInsideFrame(*opening.window);
    windowArea_ = opening.window;
    NoteWindowArea();
    SetIcon();
    if (fullscreen) SDL_ShowCursor(SDL_DISABLE);
    const bool graphicsDevice = HasGraphicsDevice();
    if (!graphicsDevice) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, graphicsDevice ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) return false;
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, ScreenWidth,
                                 ScreenHeight);
    if (texture_ == nullptr) return false;
    ChoosePacing();
    StartAudio();
    // Controllers already plugged in arrive as "added" events like later ones.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) SDL_Log("no game controllers: %s", SDL_GetError());
    return true;
  }

  int Present(const std::uint32_t* pixels) override {
    SDL_UpdateTexture(texture_, nullptr, pixels, ScreenWidth * static_cast<int>(sizeof(std::uint32_t)));
    Show();
    Pace();
    return 0;
  }

  int Pump() override {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    if (inactive_ && !closed_) {
      // The game stands still until the window is active again.
      while (inactive_ && !closed_) {
        if (SDL_WaitEventTimeout(&event, 100)) Handle(event);
      }
      nextFrame_ = Clock::time_point{};
    }
    return closed_ ? 1 : 0;
  }

  // A key tapped and released between two frames still shows for one frame.
  void ReadKeys(std::uint8_t state[256]) override { input_.Read(state); }

  int WaitForAnyInput() override {
    SDL_Event event;
    if (const int pause = CurrentMediaOptions().inputWaitMilliseconds; pause >= 0) {
      const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(pause);
      while (!closed_ && SDL_GetTicks64() < end) {
        while (SDL_PollEvent(&event)) Handle(event);
        SDL_Delay(1);
      }
      nextFrame_ = Clock::time_point{};
      return closed_ ? 0 : 1;
    }
    // First until nothing is held, then until something is pressed.
    while (!closed_ && AnythingHeld()) {
      while (SDL_PollEvent(&event)) Handle(event);
      SDL_Delay(1);
    }
    input_.TakePressed();
    bool pressed = false;
    while (!closed_ && !pressed) {
      while (SDL_PollEvent(&event)) Handle(event);
      pressed = input_.TakePressed();
      if (!pressed) SDL_Delay(1);
    }
    nextFrame_ = Clock::time_point{};
    return closed_ ? 0 : 1;
  }

  void Stop() override {
    if (window_ != nullptr) RememberWindow();
    if (audio_ != 0) SDL_CloseAudioDevice(audio_);
    audio_ = 0;
    for (auto& [id, controller] : controllers_) SDL_GameControllerClose(controller);
    controllers_.clear();
    if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
    enlarged_ = nullptr;
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    SDL_Quit();
  }

 private:
  void StartAudio() {
    QuietenAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return ReportSilence();
    // 512 frames (11.6 ms) so an effect answers its key promptly.
    audio_ = OpenMixerOutput(512);
    if (audio_ == 0) return ReportSilence();
  }

  // No sound device: the game runs on silently, and whoever started it from
  // a terminal learns why in one line.
  static void ReportSilence() {
    std::fprintf(stderr, "talvera: no sound device (%s); playing without sound\n", SDL_GetError());
  }

  void SetIcon() {
    constexpr int Size = 64;
    auto pixels = DrawWindowIcon(Size);
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), Size, Size, 32, Size * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(window_, icon);  // SDL keeps its own copy
    SDL_FreeSurface(icon);
  }

  // The picture at the window's real pixel size (on a high-DPI screen the
  // output has more pixels than the window has points); see window_scaling.h
  // for the choice of filter.
  void Show() {
    int outputWidth = 0, outputHeight = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight) != 0) {
      SDL_GetWindowSize(window_, &outputWidth, &outputHeight);
    }
    const PicturePlacement place = PlacePicture(outputWidth, outputHeight);
    const SDL_Rect target{place.x, place.y, place.width, place.height};
    SDL_Texture* source = texture_;
    if (place.filter == PictureFilter::NearestThenLinear && Enlarge(place.wholeMultiple)) {
      source = enlarged_;
      SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
    } else {
      SDL_SetTextureScaleMode(texture_,
                              place.filter == PictureFilter::Nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, source, nullptr, &target);
    SDL_RenderPresent(renderer_);
  }

  // The frame enlarged by a whole multiple with nearest filtering, into a
  // texture of its own; false where the renderer cannot draw into textures.
  bool Enlarge(int multiple) {
    if (enlargedMultiple_ != multiple) {
      if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
      enlarged_ = nullptr;
      enlargedMultiple_ = multiple;
      if (SDL_RenderTargetSupported(renderer_)) {
        enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                      ScreenWidth * multiple, ScreenHeight * multiple);
      }
    }
    if (enlarged_ == nullptr || SDL_SetRenderTarget(renderer_, enlarged_) != 0) return false;
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    return true;
  }

  // Vsync only where the display runs at 60 Hz; elsewhere (120/144 Hz, or a
  // display that reports no rate) a timer keeps the game at 60 steps a second.
  void ChoosePacing() {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    const bool sixty = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 59 &&
                       mode.refresh_rate <= 61;
    vsync_ = sixty && SDL_RenderSetVSync(renderer_, 1) == 0;
    if (!vsync_) SDL_RenderSetVSync(renderer_, 0);
    shortFrames_ = 0;
    nextFrame_ = Clock::time_point{};
  }

  void Pace() {
    const auto now = Clock::now();
    if (vsync_) {
      // Trust the retrace only while presents really take a refresh; a driver
      // that ignores vsync hands the pacing back to the timer.
      const bool tooShort = lastPresent_ != Clock::time_point{} && now - lastPresent_ < FramePeriod * 6 / 10;
      shortFrames_ = tooShort ? shortFrames_ + 1 : 0;
      lastPresent_ = now;
      if (shortFrames_ < 30) return;
      vsync_ = false;
    }
    if (nextFrame_ == Clock::time_point{} || now - nextFrame_ > FramePeriod * 4) {
      // First frame, or far behind (a stall, a pause): start the count again
      // instead of rushing to catch up.
      nextFrame_ = now + FramePeriod;
      return;
    }
    if (now < nextFrame_) std::this_thread::sleep_until(nextFrame_);
    nextFrame_ += FramePeriod;
  }

  bool AnythingHeld() const { return input_.AnythingHeld() || SDL_GetMouseState(nullptr, nullptr) != 0; }

  // X11 places a new window's frame where the window itself was asked to go,
  // so a remembered window would creep down by its title bar on every run.
  // Once the window manager has told the frame's size, the window is moved
  // again, which SDL does frame-aware.
  void PlaceInsideFrame(const Area& area) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::string_view(driver) != "x11") return;
    int top = 0, left = 0;
    for (int wait = 0; wait < 50 && top == 0 && left == 0; ++wait) {
      SDL_PumpEvents();
      if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) != 0) return;
      if (top == 0 && left == 0) SDL_Delay(4);
    }
    if (top != 0 || left != 0) SDL_SetWindowPosition(window_, area.x, area.y);
  }

  // The window's place while it is an ordinary window on the screen: what
  // the file keeps, also when the game ends in fullscreen or minimised.
  void NoteWindowArea() {
    if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED)) != 0) return;
    Area area;
    SDL_GetWindowPosition(window_, &area.x, &area.y);
    SDL_GetWindowSize(window_, &area.width, &area.height);
    windowArea_ = area;
  }

  void RememberWindow() {
    NoteWindowArea();
    WindowPlace place;
    const int display = SDL_GetWindowDisplayIndex(window_);
    place.display = DisplayAt(display >= 0 ? display : 0);
    place.fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    // Never an ordinary window yet (opened fullscreen at the default size):
    // the default, centred on its display.
    const Area& bounds = place.display.bounds;
    place.window = windowArea_.value_or(Area{bounds.x + (bounds.width - ScreenWidth) / 2,
                                             bounds.y + (bounds.height - ScreenHeight) / 2, ScreenWidth,
                                             ScreenHeight});
    if (stored_ != place) SaveWindowPlace(WindowFile().c_str(), place);
  }

  void ToggleFullscreen() {
    NoteWindowArea();
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
    if (full && windowArea_) {
      // Back to the window the player had, also when the game opened in
      // fullscreen and the window manager never saw that window.
      const Area area = *windowArea_;
      SDL_SetWindowSize(window_, area.width, area.height);
      SDL_SetWindowPosition(window_, area.x, area.y);
      PlaceInsideFrame(area);
    }
  }

  // Hot-plugging: "added" names a device index, "removed" an instance id.
  void OpenController(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (!controllers_.emplace(id, controller).second) SDL_GameControllerClose(controller);  // opened already
  }

  void CloseController(SDL_JoystickID id) {
    const auto found = controllers_.find(id);
    if (found == controllers_.end()) return;
    SDL_GameControllerClose(found->second);
    controllers_.erase(found);
    input_.PadRemoved(id);  // what it held is let go
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        closed_ = true;
        break;
      case SDL_WINDOWEVENT:
        HandleWindow(event.window.event);
        break;
      case SDL_KEYDOWN: {
        if (event.key.repeat != 0) break;
        if (event.key.keysym.scancode == SDL_SCANCODE_RETURN && (event.key.keysym.mod & KMOD_ALT) != 0) {
          ToggleFullscreen();  // not an Enter for the game
          break;
        }
        input_.KeyDown(ScanCodeOfSdl(event.key.keysym.scancode));
        break;
      }
      case SDL_KEYUP:
        input_.KeyUp(ScanCodeOfSdl(event.key.keysym.scancode));
        break;
      case SDL_MOUSEBUTTONDOWN:
        input_.NotePress();
        break;
      case SDL_CONTROLLERDEVICEADDED:
        OpenController(event.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        CloseController(event.cdevice.which);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (!inactive_) {
          input_.PadButtonChanged(event.cbutton.which, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
        }
        break;
      case SDL_CONTROLLERAXISMOTION:
        if (!inactive_) input_.PadAxisMoved(event.caxis.which, event.caxis.axis, event.caxis.value);
        break;
      default:
        break;
    }
  }

  void HandleWindow(Uint8 what) {
    switch (what) {
      case SDL_WINDOWEVENT_CLOSE:
        closed_ = true;
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
      case SDL_WINDOWEVENT_MINIMIZED:
        inactive_ = true;
        input_.ReleaseAll();  // releases while away are never seen
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        inactive_ = false;
        break;
      case SDL_WINDOWEVENT_RESTORED:
        inactive_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) == 0;
        break;
      case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        ChoosePacing();
        break;
      case SDL_WINDOWEVENT_MOVED:
        NoteWindowArea();
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        NoteWindowArea();
        Show();
        break;
      case SDL_WINDOWEVENT_EXPOSED:
        Show();  // the last frame again, also while the game waits for input
        break;
      default:
        break;
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_AudioDeviceID audio_ = 0;
  std::optional<WindowPlace> stored_;  // as the file had it at the start
  std::optional<Area> windowArea_;
  SDL_Texture* enlarged_ = nullptr;
  int enlargedMultiple_ = 0;
  std::map<SDL_JoystickID, SDL_GameController*> controllers_;
  InputState input_;
  bool closed_ = false;
  bool inactive_ = false;
  bool vsync_ = false;
  int shortFrames_ = 0;
  Clock::time_point lastPresent_{};
  Clock::time_point nextFrame_{};
};

}  // namespace

std::unique_ptr<Backend> MakeWindowBackend() { return std::make_unique<WindowBackend>(); }

}  // namespace platform
