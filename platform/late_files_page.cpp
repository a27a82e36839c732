// The page names the files it fetches after the game has started
// (Module.lateFiles, page.js) and takes each off the list once it is there.
// Under Node the runner has every file from the start, and no list.
#include <emscripten.h>

#include "platform/internal/late_files.h"

EM_JS(int, talvera_arrives_later, (const char* path), {
  var late = Module["lateFiles"];
  return late && late.has(UTF8ToString(path)) ? 1 : 0;
});

namespace platform {

bool ArrivesLater(const char* path) { return path != nullptr && talvera_arrives_later(path) != 0; }

}  // namespace platform
