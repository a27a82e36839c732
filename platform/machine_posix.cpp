// The machine on Linux and in a browser (Emscripten's file system is POSIX
// too): arguments come in UTF-8, and the working directory the launcher or
// the page chose is the run folder and keeps the saves.
#include <unistd.h>

#include "platform/machine.h"

namespace platform {

Utf8CommandLine::Utf8CommandLine(int&, char**&) {}

bool EnterFolder(const std::string& folder) { return ::chdir(folder.c_str()) == 0; }

bool EnterRunFolder() { return true; }

std::string SaveFolder(std::span<const char* const>) { return {}; }

}  // namespace platform
