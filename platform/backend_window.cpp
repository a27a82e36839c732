// The real window: the compositor's frame goes to the screen through one
// streaming texture that SDL's renderer scales to the window (4:3 kept, black
// bars), sound goes to SDL's audio device through our mixer, and the game is
// paced at one frame per 1/60 s whatever the monitor's rate.
#include <SDL.h>

#include <array>
#include <chrono>
#include <thread>

#include "platform/audio_mixer.h"
#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/media.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto FramePeriod = std::chrono::nanoseconds(1'000'000'000LL / 60);

// Keys that never count as "any input" for the wait at a stage clear.
bool IgnoredByWait(int scanCode) { return scanCode == 0x3A || scanCode == 0x70 || scanCode == 0x94; }

void FeedAudio(void*, Uint8* stream, int length) {
  TheMixer().Mix(reinterpret_cast<float*>(stream), length / static_cast<int>(sizeof(float) * MixChannels));
}

class WindowBackend final : public Backend {
 public:
  bool Start(const std::string& title, bool windowed) override {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return false;
    const Uint32 flags = SDL_WINDOW_RESIZABLE | (windowed ? 0u : static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP));
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ScreenWidth,
                               ScreenHeight, flags);
    if (window_ == nullptr) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) return false;
    SDL_RenderSetLogicalSize(renderer_, ScreenWidth, ScreenHeight);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, ScreenWidth,
                                 ScreenHeight);
    if (texture_ == nullptr) return false;
    ChoosePacing();
    StartAudio();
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

  void ReadKeys(std::uint8_t state[256]) override {
    // A key tapped and released between two frames still shows for one frame.
    for (size_t k = 0; k < 256; ++k) state[k] = (down_[k] | latched_[k]) != 0 ? 1 : 0;
    latched_.fill(0);
  }

  int WaitForAnyInput() override {
    SDL_Event event;
    // First until nothing is held, then until something is pressed.
    while (!closed_ && AnythingHeld()) {
      while (SDL_PollEvent(&event)) Handle(event);
      SDL_Delay(1);
    }
    inputPressed_ = false;
    while (!closed_ && !inputPressed_) {
      while (SDL_PollEvent(&event)) Handle(event);
      if (!inputPressed_) SDL_Delay(1);
    }
    nextFrame_ = Clock::time_point{};
    return closed_ ? 0 : 1;
  }

  void Stop() override {
    if (audio_ != 0) SDL_CloseAudioDevice(audio_);
    audio_ = 0;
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
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;  // no sound device: the game runs silent
    SDL_AudioSpec want{};
    want.freq = MixRate;
    want.format = AUDIO_F32SYS;
    want.channels = MixChannels;
    want.samples = 1024;
    want.callback = FeedAudio;
    SDL_AudioSpec have{};
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio_ != 0) SDL_PauseAudioDevice(audio_, 0);
  }

  void Show() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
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

  bool AnythingHeld() const {
    for (int k = 0; k < 256; ++k) {
      if (down_[static_cast<size_t>(k)] != 0 && !IgnoredByWait(k)) return true;
    }
    return SDL_GetMouseState(nullptr, nullptr) != 0;
  }

  void ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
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
        const int code = ScanCodeOfSdl(event.key.keysym.scancode);
        if (code != 0) {
          down_[static_cast<size_t>(code)] = 1;
          latched_[static_cast<size_t>(code)] = 1;
        }
        if (!IgnoredByWait(code)) inputPressed_ = true;
        break;
      }
      case SDL_KEYUP: {
        const int code = ScanCodeOfSdl(event.key.keysym.scancode);
        if (code != 0) down_[static_cast<size_t>(code)] = 0;
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
        inputPressed_ = true;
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
        down_.fill(0);  // releases while away are never seen
        latched_.fill(0);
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
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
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
  std::array<std::uint8_t, 256> down_{};
  std::array<std::uint8_t, 256> latched_{};
  bool closed_ = false;
  bool inactive_ = false;
  bool inputPressed_ = false;
  bool vsync_ = false;
  int shortFrames_ = 0;
  Clock::time_point lastPresent_{};
  Clock::time_point nextFrame_{};
};

}  // namespace

std::unique_ptr<Backend> MakeWindowBackend() { return std::make_unique<WindowBackend>(); }

}  // namespace platform
