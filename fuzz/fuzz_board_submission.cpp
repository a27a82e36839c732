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
#include <memory>
#include <string>
#include <string_view>

#include "board/api.h"
#include "board/page_files.h"
#include "board/store.h"
#include "fuzz/board_fuzz.h"
#include "fuzz/fuzz_support.h"

namespace {

std::shared_ptr<const board::PageFiles> page;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterScratchFolder();
  page = WriteBoardPage();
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
  CheckBoardAnswer(response.status, response.contentType, response.body);
  return 0;
}
