// SDL's events as the player's input, as the window and the page both take
// them: keys, Alt+Enter, focus, the wait at a stage clear, and game
// controllers, here SDL's virtual ones, which raise the same events a real
// controller (or a browser's gamepad, in a page) does. Last, a controller
// drives the game through the window backend itself.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/devices.h"
#include "platform/internal/sdl_events.h"
#include "platform/media.h"
#include "platform/platform_options.h"
#include "state/keys.h"
#include "tests/test_support.h"

namespace {

using Keys = std::array<std::uint8_t, 256>;

SDL_Event KeyEvent(SDL_Scancode key, bool down, Uint16 modifiers = KMOD_NONE, Uint8 repeat = 0) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat;
  event.key.keysym.scancode = key;
  event.key.keysym.mod = modifiers;
  return event;
}

SDL_Event WindowEvent(Uint8 what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = what;
  return event;
}

// A game controller of SDL's own making, plugged in for the life of the
// object: its buttons and axes are numbered as a game controller's.
class VirtualPad {
 public:
  VirtualPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Talvera test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index >= 0) joystick_ = SDL_JoystickOpen(index);
  }
  ~VirtualPad() { Unplug(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool Plugged() const { return joystick_ != nullptr; }
  void Press(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED);
  }
  void Tilt(SDL_GameControllerAxis axis, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, axis, value); }
  void Unplug() {
    if (joystick_ == nullptr) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
  }

 private:
  SDL_Joystick* joystick_ = nullptr;
};

// The translator with an owner that notes what it is told, rests by handing
// SDL the next events of a script, and takes Alt+Enter when asked to.
class Translator : public ::testing::Test, public platform::SdlEvents::Owner {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SetMediaOptions(MediaOptions{});
  }
  void TearDown() override {
    events.Stop();
    SDL_Quit();
  }

  void WindowChanged(std::uint8_t what) override { changes.push_back(what); }
  bool TakeAltEnter() override {
    ++altEnters;
    return takesAltEnter;
  }
  void Rest() override {
    ++rests;
    if (script.empty()) return;
    for (SDL_Event event : script.front()) SDL_PushEvent(&event);
    script.pop_front();
  }

  void Send(const SDL_Event& event) {
    SDL_Event copy = event;
    SDL_PushEvent(&copy);
    events.HandleWaiting();
  }
  Keys Read() {
    Keys keys{};
    events.ReadKeys(keys.data());
    return keys;
  }

  platform::SdlEvents events{*this};
  std::vector<std::uint8_t> changes;
  int altEnters = 0;
  bool takesAltEnter = false;
  int rests = 0;
  std::deque<std::vector<SDL_Event>> script;
};

TEST_F(Translator, KeysBecomeTheGamesScanCodesAndRepeatsAreNotPresses) {
  Send(KeyEvent(SDL_SCANCODE_RETURN, true));
  Send(KeyEvent(SDL_SCANCODE_LEFT, true));
  Keys keys = Read();
  EXPECT_NE(keys[KeyEnter], 0);
  EXPECT_NE(keys[KeyLeft], 0);
  Send(KeyEvent(SDL_SCANCODE_RETURN, false));
  keys = Read();
  EXPECT_EQ(keys[KeyEnter], 0);
  EXPECT_NE(keys[KeyLeft], 0);
  // A key the system repeats while it is held is not pressed again.
  Send(KeyEvent(SDL_SCANCODE_SPACE, true, KMOD_NONE, 1));
  EXPECT_EQ(Read()[KeySpace], 0);
}

TEST_F(Translator, AltEnterIsTheOwnersWhenItTakesItAndAnEnterOtherwise) {
  for (const bool takes : {true, false}) {
    takesAltEnter = takes;
    Send(KeyEvent(SDL_SCANCODE_RETURN, true, KMOD_LALT));
    EXPECT_EQ(Read()[KeyEnter] != 0, !takes) << takes;
    Send(KeyEvent(SDL_SCANCODE_RETURN, false, KMOD_LALT));
  }
  EXPECT_EQ(altEnters, 2);
  // Enter without Alt never asks the owner.
  Send(KeyEvent(SDL_SCANCODE_RETURN, true));
  EXPECT_EQ(altEnters, 2);
}

TEST_F(Translator, TheOwnerHearsOfTheWindowAndClosingEndsTheGame) {
  Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  Send(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED));
  EXPECT_EQ(changes, (std::vector<std::uint8_t>{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_SIZE_CHANGED}));
  EXPECT_FALSE(events.Closed());
  Send(WindowEvent(SDL_WINDOWEVENT_CLOSE));
  EXPECT_TRUE(events.Closed());
  // Closed, the wait at a stage clear gives up at once.
  EXPECT_EQ(events.WaitForAnyInput(), 0);

  platform::SdlEvents quit(*this);
  SDL_Event event{};
  event.type = SDL_QUIT;
  quit.Handle(event);
  EXPECT_TRUE(quit.Closed());
}

TEST_F(Translator, GoingAwayLetsGoOfWhatIsHeld) {
  Send(KeyEvent(SDL_SCANCODE_UP, true));
  Read();
  events.GoAway();
  EXPECT_TRUE(events.Inactive());
  EXPECT_EQ(Read()[KeyUp], 0);
}

// The player's wait: until nothing is held, then until something is pressed.
// A press while another key is still held does not end it.
TEST_F(Translator, TheWaitTakesAPressOnlyOnceEverythingWasLetGo) {
  Send(KeyEvent(SDL_SCANCODE_RETURN, true));  // still held from the game
  script = {{KeyEvent(SDL_SCANCODE_SPACE, true)},
            {KeyEvent(SDL_SCANCODE_RETURN, false), KeyEvent(SDL_SCANCODE_SPACE, false)},
            {},
            {KeyEvent(SDL_SCANCODE_Q, true)}};
  EXPECT_EQ(events.WaitForAnyInput(), 1);
  EXPECT_TRUE(script.empty()) << script.size() << " steps of the script were never reached";
  EXPECT_NE(Read()[KeyQ], 0);
}

// A replay being watched pauses instead: no key ends the pause, nor is one
// needed (a pause of no time is over before any rest).
TEST_F(Translator, AWatchedReplayPausesWithoutAKey) {
  MediaOptions options;
  options.inputWaitMilliseconds = 0;
  SetMediaOptions(options);
  Send(KeyEvent(SDL_SCANCODE_RETURN, true));
  script = {{KeyEvent(SDL_SCANCODE_RETURN, false)}, {KeyEvent(SDL_SCANCODE_SPACE, true)}};
  EXPECT_EQ(events.WaitForAnyInput(), 1);
  EXPECT_EQ(rests, 0);
  EXPECT_EQ(script.size(), 2u);
}

class Controllers : public Translator {
 protected:
  void SetUp() override {
    Translator::SetUp();
    // No window here has the focus; the controllers are heard all the same.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    events.Start();
  }
};

TEST_F(Controllers, AControllerPlugsInAndPlaysLikeTheKeyboard) {
  VirtualPad pad;
  ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
  events.HandleWaiting();  // the controller arrives and is opened
  pad.Press(SDL_CONTROLLER_BUTTON_A, true);
  pad.Tilt(SDL_CONTROLLER_AXIS_LEFTX, -32000);
  events.HandleWaiting();
  Keys keys = Read();
  EXPECT_NE(keys[KeyEnter], 0);
  EXPECT_NE(keys[KeySpace], 0);
  EXPECT_NE(keys[KeyLeft], 0);
  pad.Press(SDL_CONTROLLER_BUTTON_A, false);
  pad.Tilt(SDL_CONTROLLER_AXIS_LEFTX, 0);
  pad.Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  events.HandleWaiting();
  keys = Read();
  EXPECT_EQ(keys[KeyEnter], 0);
  EXPECT_EQ(keys[KeyLeft], 0);
  EXPECT_NE(keys[KeyDown], 0);
  // Unplugged while held: what it held is let go.
  pad.Unplug();
  events.HandleWaiting();
  EXPECT_EQ(Read()[KeyDown], 0);
}

TEST_F(Controllers, WhileTheGameIsAwayTheControllersAreNotHeard) {
  VirtualPad pad;
  ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
  events.HandleWaiting();
  events.GoAway();
  pad.Press(SDL_CONTROLLER_BUTTON_START, true);
  events.HandleWaiting();
  EXPECT_EQ(Read()[KeyEnter], 0);
  events.SetInactive(false);
  pad.Press(SDL_CONTROLLER_BUTTON_START, false);
  events.HandleWaiting();
  pad.Press(SDL_CONTROLLER_BUTTON_START, true);
  events.HandleWaiting();
  EXPECT_NE(Read()[KeyEnter], 0);
}

// The game's window (on SDL's dummy display, without sound), handed in as
// the game program hands it in: a controller's A is the game's Enter.
TEST(WindowBackend, AControllerDrivesTheGame) {
  ScratchFolder folder;
  SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  MediaOptions options;
  options.seedFromClock = false;
  SetMediaOptions(options);
  platform::UseDevices();
  ASSERT_EQ(StartMedia(), 0) << SDL_GetError();
  {
    VirtualPad pad;
    ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
    EXPECT_EQ(PumpWindowMessages(), 0);
    pad.Press(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(PumpWindowMessages(), 0);
    Keys keys{};
    ReadKeyboardState(keys.data());
    EXPECT_NE(keys[KeyEnter], 0);
    pad.Press(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(PumpWindowMessages(), 0);
    ReadKeyboardState(keys.data());
    EXPECT_EQ(keys[KeyEnter], 0);
  }
  EXPECT_EQ(EndMedia(), 0);
}

// A file dropped on the window is kept for the game program to take, once,
// and SDL's copy of its name is freed (the sanitizer build sees a leak).
TEST(WindowBackend, AFileDroppedOnTheWindowIsTakenOnce) {
  ScratchFolder folder;
  SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  MediaOptions options;
  options.seedFromClock = false;
  SetMediaOptions(options);
  platform::UseDevices();
  ASSERT_EQ(StartMedia(), 0) << SDL_GetError();
  EXPECT_EQ(TakeDroppedFile(), std::nullopt);
  for (const char* name : {"/tmp/first.replay", "/tmp/ゲーム.replay"}) {
    SDL_Event drop{};
    drop.type = SDL_DROPFILE;
    drop.drop.file = SDL_strdup(name);
    ASSERT_EQ(SDL_PushEvent(&drop), 1) << SDL_GetError();
  }
  EXPECT_EQ(PumpWindowMessages(), 0);
  EXPECT_EQ(TakeDroppedFile(), std::optional<std::string>("/tmp/ゲーム.replay")) << "the last file dropped";
  EXPECT_EQ(TakeDroppedFile(), std::nullopt);
  EXPECT_EQ(EndMedia(), 0);
}

}  // namespace
