// The game's web page, served by the board at /play/ so that a run on the
// board can be watched and a game played in the page sent to it. The files
// are read once, when the board starts, from the folder the web build made:
// its own files at the top and the assets its files.json lists. A request
// can only name one of those, never a path of the machine.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "board/api.h"

namespace board {

struct PageFile {
  std::string contentType;
  std::string bytes;
  std::string etag;  // a hash of the bytes, quoted
};

class PageFiles {
 public:
  static constexpr std::size_t MostBytes = 128u << 20;  // the whole page, assets and all
  static constexpr std::size_t MostFiles = 2000;

  // The page in `folder`; throws std::runtime_error with a one-line reason
  // when it is not a whole page (no index.html or files.json, a listed file
  // missing, a listed path that leaves the folder, over the bounds).
  static std::shared_ptr<const PageFiles> Load(const std::string& folder);

  // The file at `path` under /play/, already percent-decoded ("" is the page itself).
  const PageFile* Find(const std::string& path) const;
  std::size_t Count() const { return files_.size(); }

 private:
  std::unordered_map<std::string, PageFile> files_;
};

// The answer for a GET of /play/PATH (PATH percent-decoded): the file, 304
// when the client's If-None-Match is its ETag, 404 otherwise.
ApiResponse ServePage(const PageFiles& page, const ApiRequest& request, const std::string& path);

// A path files.json may name: relative, without "." or ".." steps, empty
// steps, backslashes or control characters.
bool IsPagePath(std::string_view path);

}  // namespace board
