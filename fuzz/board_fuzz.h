// What the board's fuzz targets share: the small game page they serve at
// /play/, and what any answer of the board to a client must be.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

#include "board/page_files.h"
#include "fuzz/fuzz_support.h"

// Written into the current (scratch) folder and loaded.
inline std::shared_ptr<const board::PageFiles> WriteBoardPage() {
  if (::mkdir("page", 0700) != 0 || ::mkdir("page/music", 0700) != 0) std::abort();
  const std::pair<const char*, const char*> files[] = {
      {"page/index.html", "<!doctype html><title>the game</title>"},
      {"page/page.js", "\"use strict\";"},
      {"page/files.json", R"({"eager": [], "late": [["music/one.ogg", 3]]})"},
      {"page/music/one.ogg", "ogg"},
  };
  for (const auto& [path, text] : files) {
    WriteWhole(path, reinterpret_cast<const std::uint8_t*>(text), std::strlen(text));
  }
  return board::PageFiles::Load("page");
}

// Aborts unless the status is one the board knows: never 500 for what a
// client sends.
inline void CheckBoardStatus(int status) {
  switch (status) {
    case 200: case 202: case 204: case 301: case 304: case 400: case 401: case 403: case 404: case 405: case 413:
    case 415: case 429: case 431: case 501: case 503:
      break;
    default:
      std::abort();
  }
}

// Aborts unless the answer is one the board gives: a status it knows; from
// the API a JSON body, a failure always as one line; from the pages an HTML
// page.
inline void CheckBoardAnswer(int status, std::string_view contentType, std::string_view body) {
  CheckBoardStatus(status);
  if (status == 304) {
    // A file of the game's page the client has already.
    if (!body.empty()) std::abort();
    return;
  }
  if (contentType.starts_with("text/html")) {
    // One of the board's own pages, its page for a path it does not have, or the game's page.
    if ((status != 200 && status != 404) || !body.starts_with("<!doctype html>")) std::abort();
    return;
  }
  if (contentType != "application/json") {
    // A replay file as it was stored, the pages' style or script, no icon, or a file of the game's page.
    if (status != 200 && status != 204) std::abort();
    return;
  }
  const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
  if (json.is_discarded()) std::abort();
  if (status >= 400) {
    if (!json.contains("error") || !json["error"].is_string()) std::abort();
    if (json["error"].get<std::string>().find('\n') != std::string::npos) std::abort();
  }
}
