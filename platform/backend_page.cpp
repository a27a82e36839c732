// The game in a browser page. SDL's Emscripten backend owns the canvas, the
// keyboard, mouse and gamepad events, focus and the Web Audio output; the
// frame goes to the canvas at 640 x 480 and the page scales it. The events
// become input as a window's do (sdl_events.cpp); the page's touch controls
// put the keyboard's own events in with them (talvera_page_key).
//
// The game's loop runs unchanged: every wait (the frame pace, the stage-clear
// wait for a key, the pause while the page is hidden or unfocused) gives the
// thread back to the browser through Asyncify. The pace follows the display's
// animation frames but runs a turn only every 1/60 s, so a 120 or 144 Hz
// display shows each frame twice or so and the game keeps its speed.
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <vector>

#include "platform/devices.h"
#include "platform/internal/audio_output.h"
#include "platform/internal/backend.h"
#include "platform/internal/picture_decoder.h"
#include "platform/internal/sdl_events.h"
#include "platform/media.h"

// The time of the next animation frame of the display, in milliseconds.
EM_ASYNC_JS(double, talvera_next_animation_frame, (), {
  return await new Promise(function(resolve) { requestAnimationFrame(resolve); });
});

EM_JS(void, talvera_report_turns, (double mean, double worst, int turns), {
  if (Module["onTurnCost"]) Module["onTurnCost"](mean, worst, turns);
});

EM_JS(void, talvera_report_frame, (int frame, double now), {
  if (Module["onFrame"]) Module["onFrame"](frame, now);
});

EM_JS(void, talvera_report_end, (), {
  if (Module["onGameEnded"]) Module["onGameEnded"]();
});

EM_JS(void, talvera_put_frame, (const void* rgba, int width, int height), {
  var page = Module["framePainter"];
  if (!page || page.canvas !== Module["canvas"]) {
    var context = Module["canvas"].getContext("2d", {alpha: false});
    page = Module["framePainter"] = {canvas: Module["canvas"], context: context,
                                     image: context.createImageData(width, height)};
  }
  page.image.data.set(HEAPU8.subarray(rgba, rgba + width * height * 4));
  page.context.putImageData(page.image, 0, 0);
});

// Whether the page is shown and has the keyboard.
EM_JS(int, talvera_page_active, (), { return !document.hidden && document.hasFocus() ? 1 : 0; });

EM_JS(void, talvera_report_audio, (int opened), {
  if (Module["onAudioDevice"]) Module["onAudioDevice"](opened);
});

extern "C" void talvera_keep_sdl_helpers();

// A key held or let go by the page itself (its touch controls): the very event
// SDL makes of a key of the keyboard, into the same queue, so that the game,
// and the replay it keeps, cannot tell a touch from a key. `scancode` is SDL's,
// the key's USB HID usage (Left 80, Space 44, ...).
extern "C" EMSCRIPTEN_KEEPALIVE void talvera_page_key(int scancode, int down);
extern "C" EMSCRIPTEN_KEEPALIVE void talvera_page_key(int scancode, int down) {
  if (scancode <= SDL_SCANCODE_UNKNOWN || scancode >= SDL_NUM_SCANCODES || SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
  SDL_Event event{};
  event.type = down != 0 ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.timestamp = SDL_GetTicks();
  SDL_Window* focus = SDL_GetKeyboardFocus();
  event.key.windowID = focus != nullptr ? SDL_GetWindowID(focus) : 0;
  event.key.state = down != 0 ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
  event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
  event.key.keysym.mod = static_cast<Uint16>(SDL_GetModState());
  SDL_PushEvent(&event);
}

namespace platform {
namespace {

constexpr double FramePeriodMs = 1000.0 / 60.0;
// Animation frames come a little early or late; a frame due within this much
// is run now rather than one display refresh later.
constexpr double EarlyMs = 2.0;
constexpr int TurnsPerReport = 60;

class PageBackend final : public Backend, private SdlEvents::Owner {
 public:
  bool Start(const std::string&, bool) override {
    talvera_keep_sdl_helpers();
    // SDL listens for keys on the whole window (its default), so they count
    // wherever the page has the focus.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return false;
    // The page keeps its own title; the game's caption belongs to a desktop window.
    window_ = SDL_CreateWindow("Talvera", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, ScreenWidth,
                               ScreenHeight, 0);
    if (window_ == nullptr) return false;
    events_.Start();
    events_.ReadSticksToo();
    return true;
  }

  int Present(const std::uint32_t* pixels) override {
    const double now = emscripten_get_now();
    if (turnStart_ > 0) NoteTurn(now - turnStart_);
    Show(pixels);
    talvera_report_frame(++frames_, now);
    // Opening the sound output holds the page up for a moment, long in a
    // browser whose sound service is not running yet: it waits until the
    // first picture is on the screen. Nothing is heard before a key or a
    // click anyway.
    if (frames_ == 1) StartAudio();
    Pace();
    turnStart_ = emscripten_get_now();
    return 0;
  }

  int Pump() override {
    events_.HandleWaiting();
    if (events_.Inactive()) {
      // The game stands still until the page has the focus again.
      while (events_.Inactive()) {
        emscripten_sleep(50);
        events_.HandleWaiting();
      }
      nextFrame_ = 0;
      turnStart_ = emscripten_get_now();
    }
    return 0;  // a page is never closed from inside
  }

  void ReadKeys(std::uint8_t state[256]) override { events_.ReadKeys(state); }

  int WaitForAnyInput() override {
    const int got = events_.WaitForAnyInput();
    nextFrame_ = 0;
    turnStart_ = emscripten_get_now();
    return got;
  }

  void Stop() override {
    if (audio_ != 0) SDL_CloseAudioDevice(audio_);
    audio_ = 0;
    events_.Stop();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_Quit();
    talvera_report_end();
  }

 private:
  // The browser lets sound start only after a key press or a click: the page
  // resumes the device then (see the page's script); until then the mixer
  // runs as it would and nothing is heard.
  void StartAudio() {
    // Web Audio asks the page's one thread for samples between the game's
    // turns: 2048 frames (46 ms) ride over a turn that runs long.
    audio_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 ? OpenMixerOutput(2048) : 0;
    talvera_report_audio(audio_ != 0 ? 1 : 0);
  }

  // The canvas takes R, G, B, A bytes: the frame's 0x00RRGGBB pixels are
  // turned around in one pass here, and the page copies them in whole.
  void Show(const std::uint32_t* pixels) {
    for (size_t i = 0; i < canvasPixels_.size(); ++i) {
      const std::uint32_t p = pixels[i];
      canvasPixels_[i] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
    }
    talvera_put_frame(canvasPixels_.data(), ScreenWidth, ScreenHeight);
  }

  // Waits for the animation frame in which the next turn is due. Pictures
  // still waiting to be decoded are decoded in the spare time before it.
  void Pace() {
    double now = emscripten_get_now();
    if (nextFrame_ == 0 || now - nextFrame_ > FramePeriodMs * 4) {
      // First frame, or far behind (a stall, a hidden page): count afresh
      // instead of rushing to catch up.
      nextFrame_ = now;
    }
    nextFrame_ += FramePeriodMs;
    while (emscripten_get_now() + 4.0 < nextFrame_ && DecodeOneWaitingPicture()) {
    }
    for (;;) {
      now = talvera_next_animation_frame();
      if (now + EarlyMs >= nextFrame_) break;
    }
  }

  void NoteTurn(double ms) {
    sum_ += ms;
    worst_ = std::max(worst_, ms);
    if (++turns_ < TurnsPerReport) return;
    talvera_report_turns(sum_ / turns_, worst_, turns_);
    sum_ = 0;
    worst_ = 0;
    turns_ = 0;
  }

  void WindowChanged(std::uint8_t what) override {
    switch (what) {
      case SDL_WINDOWEVENT_FOCUS_LOST:
      case SDL_WINDOWEVENT_HIDDEN:
      case SDL_WINDOWEVENT_MINIMIZED:
        events_.GoAway();
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_RESTORED:
        events_.SetInactive(talvera_page_active() == 0);
        break;
      default:
        break;
    }
  }

  // The page goes fullscreen by a button of its own: Alt+Enter is an Enter for the game.
  bool TakeAltEnter() override { return false; }

  void Rest() override { emscripten_sleep(10); }

  SDL_Window* window_ = nullptr;
  std::vector<std::uint32_t> canvasPixels_ = std::vector<std::uint32_t>(static_cast<size_t>(ScreenWidth) * ScreenHeight);
  SDL_AudioDeviceID audio_ = 0;
  SdlEvents events_{*this};
  double nextFrame_ = 0;
  double turnStart_ = 0;
  int frames_ = 0;
  double sum_ = 0;
  double worst_ = 0;
  int turns_ = 0;
};

}  // namespace

std::unique_ptr<Backend> MakePageBackend() { return std::make_unique<PageBackend>(); }

void UseDevices() { SetDevicesBackend(MakePageBackend); }

}  // namespace platform
