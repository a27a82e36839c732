// The board's own pages, plain HTML and CSS in the game's look: the board
// (place, name, score, stages, retries, date), a run's page with its status
// while it waits, a name's runs, and a form that sends a replay file. Every
// text from a store or a request is escaped, and each page names what it may
// load (a content security policy: itself only, no inline script or style).
#pragma once

#include <string>

#include "board/api.h"
#include "board/store.h"

namespace board {

// The answer for a path outside /api/; 404 for one the pages do not have.
// `watchable`: the board serves the game's page, and each run gets a link
// that watches it there.
ApiResponse HandlePage(Store& store, const ApiRequest& request, bool watchable = false);

// `text` safe between tags and inside a quoted attribute.
std::string HtmlEscaped(const std::string& text);

}  // namespace board
