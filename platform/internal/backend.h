// The three ways the media operations meet the machine, each in a file of its
// own: headless (backend_headless.cpp: no window, keys set by the runner or a
// test, nothing waits), a desktop window (backend_window.cpp) and a browser
// page (backend_page.cpp). All three draw through the same compositor and
// mixer; they differ in what happens to a finished frame, where keys come
// from and whether anything waits. The headless one lives with the media
// operations; the window and the page are the device library's, which hands
// its backend in through UseDevices (platform/devices.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool Start(const std::string& title, bool windowed) = 0;
  // Shows the 640 x 480 frame and keeps the pace of one frame per 1/60 s.
  virtual int Present(const std::uint32_t* pixels) = 0;
  // Non-zero once the window has been closed.
  virtual int Pump() = 0;
  virtual void ReadKeys(std::uint8_t state[256]) = 0;
  virtual int WaitForAnyInput() = 0;
  virtual void Stop() = 0;
  // A file the player dropped on the window since the last call.
  virtual std::optional<std::string> TakeDroppedFile() { return std::nullopt; }
};

using MakeBackend = std::unique_ptr<Backend> (*)();

std::unique_ptr<Backend> MakeHeadlessBackend();
// The device library of a desktop build has the first, that of a web build
// the second.
std::unique_ptr<Backend> MakeWindowBackend();
std::unique_ptr<Backend> MakePageBackend();
// The backend MediaBackend::Devices opens; none until the device library
// hands one in.
void SetDevicesBackend(MakeBackend make);
// True between StartMedia and EndMedia.
bool MediaStarted();

}  // namespace platform
