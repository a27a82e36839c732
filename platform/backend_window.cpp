// The real window: the compositor's frame goes to the screen through one
// streaming texture that SDL's renderer scales to the window (4:3 kept, black
// bars, at the display's full pixel density), sound goes to SDL's audio device
// through our mixer, and the game is paced at one frame per 1/60 s whatever
// the monitor's rate. Keys and game controllers (plugged in at any time) feed
// the same table of scan codes, as in a page (sdl_events.cpp).
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/devices.h"
#include "platform/internal/audio_output.h"
#include "platform/internal/backend.h"
#include "platform/internal/sdl_events.h"
#include "platform/internal/window_icon.h"
#include "platform/internal/window_memory.h"
#include "platform/internal/window_scaling.h"
#include "platform/internal/window_system.h"
#include "platform/media.h"
#include "platform/platform_options.h"
#include "platform/utf8_files.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto FramePeriod = std::chrono::nanoseconds(1'000'000'000LL / 60);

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

class WindowBackend final : public Backend, private SdlEvents::Owner {
 public:
  bool Start(const std::string& title, bool windowed) override {
    PrepareWindowSystem();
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
    events_.Start();
    return true;
  }

  int Present(const std::uint32_t* pixels) override {
    SDL_UpdateTexture(texture_, nullptr, pixels, ScreenWidth * static_cast<int>(sizeof(std::uint32_t)));
    Show();
    Pace();
    return 0;
  }

  int Pump() override {
    events_.HandleWaiting();
    if (events_.Inactive() && !events_.Closed()) {
      // The game stands still until the window is active again.
      SDL_Event event;
      while (events_.Inactive() && !events_.Closed()) {
        if (SDL_WaitEventTimeout(&event, 100)) events_.Handle(event);
      }
      nextFrame_ = Clock::time_point{};
    }
    return events_.Closed() ? 1 : 0;
  }

  // A key tapped and released between two frames still shows for one frame.
  void ReadKeys(std::uint8_t state[256]) override { events_.ReadKeys(state); }
  std::optional<std::string> TakeDroppedFile() override { return events_.TakeDropped(); }

  int WaitForAnyInput() override {
    const int got = events_.WaitForAnyInput();
    nextFrame_ = Clock::time_point{};
    return got;
  }

  void Stop() override {
    if (window_ != nullptr) RememberWindow();
    if (audio_ != 0) SDL_CloseAudioDevice(audio_);
    audio_ = 0;
    events_.Stop();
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
    QuietenSoundSystem();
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

  Area DisplayBounds() const {
    const int display = SDL_GetWindowDisplayIndex(window_);
    return DisplayAt(display >= 0 ? display : 0).bounds;
  }

  // The window the player had; never an ordinary window yet (opened
  // fullscreen at the default size), the default, centred on the display.
  Area WindowArea(const Area& display) const {
    return windowArea_.value_or(Area{display.x + (display.width - ScreenWidth) / 2,
                                     display.y + (display.height - ScreenHeight) / 2, ScreenWidth, ScreenHeight});
  }

  void RememberWindow() {
    NoteWindowArea();
    WindowPlace place;
    const int display = SDL_GetWindowDisplayIndex(window_);
    place.display = DisplayAt(display >= 0 ? display : 0);
    place.fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    place.window = WindowArea(place.display.bounds);
    if (stored_ != place) SaveWindowPlace(WindowFile().c_str(), place);
  }

  void ToggleFullscreen() {
    NoteWindowArea();
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (full) return LeaveFullscreen();
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(SDL_DISABLE);
    // Where the window system gives no fullscreen, a window it is.
    if (!CoverDisplay(window_, DisplayBounds())) LeaveFullscreen();
  }

  void LeaveFullscreen() {
    SDL_SetWindowFullscreen(window_, 0);
    SDL_ShowCursor(SDL_ENABLE);
    // Back to the window the player had, also when the game opened in
    // fullscreen and the window manager never saw that window. Set in any
    // case: with no window manager the window keeps the size it was given
    // last, which may be the display's.
    const Area area = WindowArea(DisplayBounds());
    SDL_SetWindowSize(window_, area.width, area.height);
    SDL_SetWindowPosition(window_, area.x, area.y);
    PlaceInsideFrame(area);
  }

  bool TakeAltEnter() override {
    ToggleFullscreen();  // not an Enter for the game
    return true;
  }

  void Rest() override { SDL_Delay(1); }

  void WindowChanged(std::uint8_t what) override {
    switch (what) {
      case SDL_WINDOWEVENT_FOCUS_LOST:
      case SDL_WINDOWEVENT_MINIMIZED:
        events_.GoAway();
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        events_.SetInactive(false);
        break;
      case SDL_WINDOWEVENT_RESTORED:
        events_.SetInactive((SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) == 0);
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
  SdlEvents events_{*this};
  bool vsync_ = false;
  int shortFrames_ = 0;
  Clock::time_point lastPresent_{};
  Clock::time_point nextFrame_{};
};

}  // namespace

std::unique_ptr<Backend> MakeWindowBackend() { return std::make_unique<WindowBackend>(); }

void UseDevices() { SetDevicesBackend(MakeWindowBackend); }

}  // namespace platform
