// The world board's handling of a request, as the server hands it over: any
// target and body (the first line is the target, the rest the body; a target
// that does not start with '/' has its first byte pick the method, GET when
// odd, and POST otherwise) is answered with a status the board knows: from
// the API a JSON body, a failure always as one line, and from the pages an
// HTML page; the board never fails (500) on what a client sends. Each input
// meets a fresh board in memory, serving a small game page at /play/.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <utility>

#include "board/api.h"
#include "board/page_files.h"
#include "board/store.h"
#include "fuzz/fuzz_support.h"

namespace {

std::shared_ptr<const board::PageFiles> page;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterScratchFolder();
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
  page = board::PageFiles::Load("page");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  std::string target(input.substr(0, newline));
  const std::string body(newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1));
  const char* method = "POST";
  if (!target.empty() && target[0] != '/') {
    if ((target[0] & 1) != 0) method = "GET";
    target.erase(0, 1);
  }

  auto store = board::OpenSqliteStore(":memory:");
  board::ApiOptions options;
  options.adminTokenHash = board::SecretHash("fuzzing admin token");
  options.page = page;
  board::Api api(*store, options);
  const board::ApiResponse response =
      api.Handle(board::ApiRequest{method, target, body, "Bearer fuzzing admin token", "", "192.0.2.7"});
  switch (response.status) {
    case 200: case 202: case 301: case 400: case 401: case 403: case 404: case 405: case 413: case 415: case 429: case 503:
      break;
    default:
      std::abort();
  }
  if (response.contentType.starts_with("text/html")) {
    // One of the board's own pages, its page for a path it does not have, or the game's page.
    if ((response.status != 200 && response.status != 404) || !response.body.starts_with("<!doctype html>")) {
      std::abort();
    }
    return 0;
  }
  if (response.contentType != "application/json") {
    // A replay file as it was stored, the pages' style or script, no icon, or a file of the game's page.
    if (response.status != 200 && response.status != 204) std::abort();
    return 0;
  }
  const nlohmann::json json = nlohmann::json::parse(response.body, nullptr, false);
  if (json.is_discarded()) std::abort();
  if (response.status >= 400) {
    if (!json.contains("error") || !json["error"].is_string()) std::abort();
    if (json["error"].get<std::string>().find('\n') != std::string::npos) std::abort();
  }
  return 0;
}
