// The machine's own screen, speakers and controls: a window on a desktop, the
// canvas of a browser page, and the sound output. They are a library of their
// own (talvera_devices), which only the game program links; the runner, the
// tests and the tools play with the headless backend alone.
#pragma once

namespace platform {

// Makes MediaBackend::Devices open this build's devices: the window in a
// desktop build, the page in a web build. Called before StartMedia; without
// it StartMedia refuses the devices.
void UseDevices();

}  // namespace platform
