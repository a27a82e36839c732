// The world board's HTTP as a client's bytes meet it: any bytes, read as the
// server reads a connection, through the same parsing, the same mapping of a
// request to the API and the same answers (HttpExchange). The first byte
// sets how many bytes come at a time (0: as many as there is room for), the
// rest is what the client sends: requests one after another, chunked or not,
// with trailers and chunk extensions, then the end of the connection. Every
// answer must be a well-formed HTTP/1.1 response of a status the board knows,
// its length its body's (or no body, for HEAD), its body as the fuzz target
// of the API has it; the exchange never holds more than the header's bound,
// always has room when it asks for bytes, and ends once the client has.
// Each input meets a fresh board in memory, serving a small game page.
#include <algorithm>
#include <boost/asio/buffer.hpp>
#include <boost/beast/http.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "board/api.h"
#include "board/http_server.h"
#include "board/page_files.h"
#include "board/store.h"
#include "fuzz/board_fuzz.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace http = boost::beast::http;

std::shared_ptr<const board::PageFiles> page;

// Checks one answer; true when the connection is to close after it.
bool CheckAnswer(std::string_view head, std::string_view body) {
  http::response_parser<http::empty_body> parser;
  parser.eager(false);
  boost::beast::error_code error;
  const std::size_t used = parser.put(boost::asio::buffer(head.data(), head.size()), error);
  if (error || !parser.is_header_done() || used != head.size()) std::abort();
  const auto& response = parser.get();
  if (response.version() != 11 && response.version() != 10) std::abort();
  const int status = response.result_int();
  const auto length = parser.content_length();
  if (status == 304 ? length.has_value() : !length.has_value()) std::abort();
  if (length && *length != body.size()) {
    // The answer to HEAD: the header of the GET alone.
    if (!body.empty()) std::abort();
    CheckBoardStatus(status);
  } else {
    const auto contentType = response[http::field::content_type];
    CheckBoardAnswer(status, std::string_view(contentType.data(), contentType.size()), body);
  }
  return !response.keep_alive();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterScratchFolder();
  page = WriteBoardPage();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = data[0] == 0 ? SIZE_MAX : data[0];
  const char* sent = reinterpret_cast<const char*>(data) + 1;
  std::size_t left = size - 1;

  auto store = board::OpenSqliteStore(":memory:");
  board::ApiOptions apiOptions;
  apiOptions.adminTokenHash = board::SecretHash("fuzzing admin token");
  apiOptions.page = page;
  board::Api api(*store, apiOptions);
  const board::ServerOptions options;
  board::HttpExchange exchange(api, options, "192.0.2.7");
  bool ended = false;
  bool closeNext = false;
  for (;;) {
    const board::HttpExchange::Step step = exchange.Next();
    if (step == board::HttpExchange::Step::Close) break;
    if (closeNext) std::abort();  // more after an answer that said the connection closes
    if (step == board::HttpExchange::Step::Write) {
      const auto answer = exchange.Answer();
      closeNext = CheckAnswer(answer[0], answer[1]);
      exchange.Written();
      continue;
    }
    if (ended) std::abort();  // waiting for bytes that will never come
    if (left == 0) {
      exchange.Ended();
      ended = true;
      continue;
    }
    const std::span<char> room = exchange.Room();
    if (room.empty() || room.size() > options.headerLimit) std::abort();
    const std::size_t count = std::min({room.size(), left, piece});
    std::memcpy(room.data(), sent, count);
    exchange.Received(count);
    sent += count;
    left -= count;
  }
  return 0;
}
