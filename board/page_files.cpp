#include "board/page_files.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>
#include <vector>

#include "board/run_check.h"
#include "platform/file_bytes.h"

namespace board {

namespace {

// The kinds of file the page is made of, by the end of their names; nothing
// else is served.
struct Kind {
  std::string_view ending;
  const char* contentType;
};
constexpr Kind Kinds[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".wasm", "application/wasm"},
    {".json", "application/json"},
    {".webmanifest", "application/manifest+json"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".ogg", "audio/ogg"},
    {".wav", "audio/wav"},
};

const char* ContentTypeOf(std::string_view name) {
  for (const Kind& kind : Kinds) {
    if (name.ends_with(kind.ending)) return kind.contentType;
  }
  return nullptr;
}

// The game's own code may compile WebAssembly and nothing else; styles and
// the canvas's context-menu handler are the page's own, inline.
constexpr const char* PlayPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' blob: data:; media-src 'self' blob:; connect-src 'self'; worker-src 'self'; "
    "manifest-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

std::vector<std::string> Listed(const std::string& manifest) {
  const auto json = nlohmann::json::parse(manifest, nullptr, false);
  if (json.is_discarded() || !json.is_object()) throw std::runtime_error("files.json is not a JSON object");
  std::vector<std::string> paths;
  for (const char* list : {"eager", "soon", "late"}) {
    if (!json.contains(list)) continue;
    if (!json[list].is_array()) throw std::runtime_error(std::string("files.json's ") + list + " is not a list");
    for (const auto& entry : json[list]) {
      if (!entry.is_array() || entry.empty() || !entry[0].is_string()) {
        throw std::runtime_error(std::string("files.json's ") + list + " holds an entry that is not [path, size]");
      }
      paths.push_back(entry[0].get<std::string>());
    }
  }
  return paths;
}

}  // namespace

bool IsPagePath(std::string_view path) {
  if (path.empty() || path.size() > 256) return false;
  for (char ch : path) {
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f || ch == '\\') return false;
  }
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string_view step = path.substr(start, end - start);
    if (step.empty() || step == "." || step == "..") return false;
    start = end + 1;
  }
  return true;
}

std::shared_ptr<const PageFiles> PageFiles::Load(const std::string& folder) {
  auto page = std::make_shared<PageFiles>();
  std::size_t total = 0;
  auto add = [&](const std::string& name) {
    if (page->files_.count(name) != 0) return;
    const char* type = ContentTypeOf(name);
    if (type == nullptr) throw std::runtime_error("the page lists " + name + ", which is not a kind of file it serves");
    if (page->files_.size() >= MostFiles) throw std::runtime_error("the page has more than 2000 files");
    const std::string path = folder + "/" + name;
    const auto bytes = platform::ReadFileBytes(path.c_str(), static_cast<long>(MostBytes));
    if (!bytes) throw std::runtime_error("cannot read the page's file " + path);
    total += bytes->size();
    if (total > MostBytes) throw std::runtime_error("the page is larger than 128 MB");
    PageFile file;
    file.contentType = type;
    file.bytes.assign(bytes->begin(), bytes->end());
    file.etag = "\"" + RunId(file.bytes).substr(0, 32) + "\"";
    page->files_.emplace(name, std::move(file));
  };
  for (const char* needed : {"index.html", "files.json"}) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(folder + "/" + needed, error)) {
      throw std::runtime_error("no web page in " + folder + " (no " + needed + ")");
    }
  }
  // The page's own files: those at the top of the folder that are of a kind
  // it serves, but the runner for Node, which is no part of the page.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    std::error_code kindError;
    if (!entry.is_regular_file(kindError) || ContentTypeOf(name) == nullptr || name.starts_with("talvera-headless")) {
      continue;
    }
    add(name);
  }
  if (error) throw std::runtime_error("cannot list the page's folder " + folder);
  for (const std::string& path : Listed(page->files_.at("files.json").bytes)) {
    if (!IsPagePath(path)) throw std::runtime_error("files.json lists a path outside the page: " + path);
    add(path);
  }
  return page;
}

const PageFile* PageFiles::Find(const std::string& path) const {
  const auto found = files_.find(path.empty() ? "index.html" : path);
  return found == files_.end() ? nullptr : &found->second;
}

ApiResponse ServePage(const PageFiles& page, const ApiRequest& request, const std::string& path) {
  const PageFile* file = IsPagePath(path) || path.empty() ? page.Find(path) : nullptr;
  if (file == nullptr) return ErrorResponse(404, "the page has no such file");
  ApiResponse response;
  response.contentType = file->contentType;
  // Asked again each time, so a new version of the game is never mixed
  // with an old one from the browser's cache; unchanged, it costs a 304.
  // Where the board's API is: the page looks for it only when its own files
  // say so, so that a page on a plain file server asks nobody for it.
  response.headers = {{"ETag", file->etag}, {"Cache-Control", "no-cache"}, {"X-Talvera-Board", "/api/"}};
  if (file->contentType.starts_with("text/html")) {
    response.headers.emplace_back("Content-Security-Policy", PlayPolicy);
    response.headers.emplace_back("Referrer-Policy", "no-referrer");
  }
  if (request.ifNoneMatch == file->etag) {
    response.status = 304;
    return response;
  }
  response.body = file->bytes;
  return response;
}

}  // namespace board
