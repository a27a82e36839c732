// The two ways the media operations meet the machine. Both draw through the
// same compositor and mixer; they differ in what happens to a finished frame,
// where keys come from and whether anything waits.
#pragma once

#include <cstdint>
#include <memory>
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
};

std::unique_ptr<Backend> MakeWindowBackend();
// True between StartMedia and EndMedia.
bool MediaStarted();
std::unique_ptr<Backend> MakeHeadlessBackend();

}  // namespace platform
