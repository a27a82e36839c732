// SDL's events as the player's input, for the window and the page alike:
// keys and game controllers (plugged in at any time; in a page SDL maps the
// browser's gamepads) feed one InputState, a click counts for the wait at a
// stage clear, and the controllers are ignored while the game is away. What
// concerns the window or the page itself (its focus, its size, Alt+Enter, how
// long to rest) the backend that owns the translator answers.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/internal/controller.h"

namespace platform {

class SdlEvents {
 public:
  // The backend's side of the events.
  class Owner {
   public:
    // A change of the window or the page: focus, size, visibility.
    virtual void WindowChanged(std::uint8_t what) = 0;
    // Alt+Enter: true when the owner takes it (the window's fullscreen);
    // otherwise it is an Enter for the game.
    virtual bool TakeAltEnter() = 0;
    // A moment's rest between two looks at the events while the game waits.
    virtual void Rest() = 0;

   protected:
    ~Owner() = default;
  };

  explicit SdlEvents(Owner& owner) : owner_(owner) {}
  SdlEvents(const SdlEvents&) = delete;
  SdlEvents& operator=(const SdlEvents&) = delete;

  // Opens the controllers: those already plugged in arrive as "added"
  // events, like later ones. The video subsystem must be initialised.
  void Start();
  // Closes them.
  void Stop();

  void Handle(const SDL_Event& event);
  // Every event waiting (and the sticks, when asked to read them).
  void HandleWaiting();
  // Reads the controllers' left sticks at every look at the events as well,
  // for a driver that sends no event for a stick's first movement: SDL's in a
  // browser reports no resting position when a controller is opened, so SDL
  // takes the first movement of each axis for its resting place and keeps
  // the event back, though the axis reads where the stick is.
  void ReadSticksToo() { readSticks_ = true; }
  // The wait at a stage clear. A replay being watched pauses for the time
  // the media options give; the player's game waits until nothing is held,
  // then until something is pressed. 0 when the window was closed meanwhile.
  int WaitForAnyInput();

  // The game's key table: held, or pressed and released since the last read.
  void ReadKeys(std::uint8_t state[256]) { input_.Read(state); }
  // Once the window has been closed.
  bool Closed() const { return closed_; }
  // While the game is away (the window without the focus, the page hidden)
  // the controllers are not heard.
  bool Inactive() const { return inactive_; }
  void SetInactive(bool inactive) { inactive_ = inactive; }
  // Away, and what was held is let go: releases while away are never seen.
  void GoAway();
  // The last file dropped on the window since the last call, if any.
  std::optional<std::string> TakeDropped() { return std::exchange(dropped_, std::nullopt); }

 private:
  bool AnythingHeld() const;
  void KeyDown(const SDL_KeyboardEvent& key);
  // Hot-plugging: "added" names a device index, "removed" an instance id.
  void OpenController(int deviceIndex);
  void CloseController(SDL_JoystickID id);

  Owner& owner_;
  InputState input_;
  std::map<SDL_JoystickID, SDL_GameController*> controllers_;
  bool closed_ = false;
  bool inactive_ = false;
  bool readSticks_ = false;
  std::optional<std::string> dropped_;
};

}  // namespace platform
