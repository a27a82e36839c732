/*
 * Turns SDL events into the input state, the window-close flag, the last dropped file's name and
 * calls to the owner. HandleWaiting empties the event queue and then, when stick reading is on and
 * pad input is active, reads the left stick of every open controller. WaitForAnyInput is built on
 * HandleWaiting and the owner's Rest. Controllers are kept by instance id from the moment they are
 * added until they are removed or Stop runs. GoAway sets inactive_, which drops pad buttons and
 * axes but still passes keys through.
 */
#include "platform/internal/sdl_events.h"

#include "platform/internal/keyboard.h"
#include "platform/platform_options.h"

namespace platform {

void SdlEvents::Start() {
  // A failure is only logged: events still run, just with no controllers.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) SDL_Log("no game controllers: %s", SDL_GetError());
}

void SdlEvents::Stop() {
  for (auto& [id, controller] : controllers_) SDL_GameControllerClose(controller);
  controllers_.clear();
}

void SdlEvents::GoAway() {
  inactive_ = true;
  // Lets go of everything held, so nothing stays down while pad events are ignored.
  input_.ReleaseAll();
}

void SdlEvents::HandleWaiting() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event);
  if (!readSticks_ || inactive_) return;
  // A stick's position that its events already gave changes nothing.
  for (const auto& [id, controller] : controllers_) {
    for (const int axis : {PadLeftX, PadLeftY}) {
      // The pad axis numbers are passed to SDL as its own axis values.
      input_.PadAxisMoved(id, axis, SDL_GameControllerGetAxis(controller, static_cast<SDL_GameControllerAxis>(axis)));
    }
  }
}

void SdlEvents::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
      // The owner sees every window event, the close among them.
      owner_.WindowChanged(event.window.event);
      break;
    case SDL_KEYDOWN:
      KeyDown(event.key);
      break;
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
    case SDL_DROPFILE:
      // The name is the application's to free, whatever becomes of it.
      if (event.drop.file != nullptr) {
        dropped_ = std::string(event.drop.file);
        SDL_free(event.drop.file);
      }
      break;
    case SDL_DROPTEXT:
      // Dropped text is not used, but its buffer must still be freed.
      if (event.drop.file != nullptr) SDL_free(event.drop.file);
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (!inactive_) input_.PadAxisMoved(event.caxis.which, event.caxis.axis, event.caxis.value);
      break;
    default:
      break;
  }
}

void SdlEvents::KeyDown(const SDL_KeyboardEvent& key) {
  // Auto-repeat is ignored, so a held key counts as one press.
  if (key.repeat != 0) return;
  // Alt+Enter goes to the owner first; the key reaches input only when the owner declines it.
  if (key.keysym.scancode == SDL_SCANCODE_RETURN && (key.keysym.mod & KMOD_ALT) != 0 && owner_.TakeAltEnter()) return;
  input_.KeyDown(ScanCodeOfSdl(key.keysym.scancode));
}

int SdlEvents::WaitForAnyInput() {
  if (const int pause = CurrentMediaOptions().inputWaitMilliseconds; pause >= 0) {
    // With a pause of 0, end is already reached, so events are not read and 1 comes back at once.
    const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(pause);
    while (!closed_ && SDL_GetTicks64() < end) {
      HandleWaiting();
      owner_.Rest();
    }
    return closed_ ? 0 : 1;
  }
  // Waits for every key, pad button and mouse button to be released, so something held from before
  // cannot count.
  while (!closed_ && AnythingHeld()) {
    HandleWaiting();
    owner_.Rest();
  }
  // Drops any press noted during the wait above.
  input_.TakePressed();
  bool pressed = false;
  while (!closed_ && !pressed) {
    HandleWaiting();
    pressed = input_.TakePressed();
    // Rest is skipped after a press, so the return follows it at once.
    if (!pressed) owner_.Rest();
  }
  return closed_ ? 0 : 1;
}

bool SdlEvents::AnythingHeld() const {
  // A held mouse button also counts as held.
  return input_.AnythingHeld() || SDL_GetMouseState(nullptr, nullptr) != 0;
}

void SdlEvents::OpenController(int deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (controller == nullptr) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  // If the id is already open, the new handle is closed and the first one is kept.
  if (!controllers_.emplace(id, controller).second) SDL_GameControllerClose(controller);  // opened already
}

void SdlEvents::CloseController(SDL_JoystickID id) {
  const auto found = controllers_.find(id);
  if (found == controllers_.end()) return;
  SDL_GameControllerClose(found->second);
  controllers_.erase(found);
  input_.PadRemoved(id);  // what it held is let go
}

}  // namespace platform
