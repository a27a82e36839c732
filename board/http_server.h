// The board's HTTP, on Boost.Beast: every request bounded in its header, its
// trailer and its body and in the time it may take to arrive, never
// decompressed, and answered by the API; every connection bounded in number,
// from one address and in all. TLS is for a reverse proxy in front.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "board/addresses.h"
#include "board/api.h"
#include "board/run_check.h"

namespace board {

struct ServerOptions {
  std::string address = "127.0.0.1";
  unsigned short port = 8080;   // 0: any free port (Port() tells which)
  int threads = 2;
  // The request line and every header; also what a connection may hold of
  // a request not yet understood: a chunk's line, or the trailer after the
  // last chunk.
  std::size_t headerLimit = 8 * 1024;
  std::size_t bodyLimit = MostReplayBytes;
  std::chrono::milliseconds readTimeout{10'000};  // a whole request, from its first byte or from the last answer
  std::chrono::milliseconds writeTimeout{10'000};
  // Connections in all, and from one address (AddressGroup). Past either
  // bound the connection idle the longest goes to make room for a new one;
  // when none is idle the new one is closed at once. The trusted proxy's
  // connections count in all only.
  int mostConnections = 1024;
  int mostConnectionsPerAddress = 32;
  // The address of a reverse proxy in front ("" for none): a request from it
  // is counted against the client its X-Forwarded-For names.
  std::string trustedProxy;
};

// One connection's requests and answers, apart from its socket: the bytes
// the client sends go in, the bytes of the answers come out. The server runs
// every connection through one, and the fuzz target feeds one raw bytes, so
// both meet the same parsing, the same mapping to the API and the same
// answers.
class HttpExchange {
 public:
  enum class Step {
    Read,   // more bytes from the client (into Room())
    Write,  // Answer(), then Written()
    Close,  // no more: close once the client has had the last answer
  };
  HttpExchange(Api& api, const ServerOptions& options, std::string peer);
  ~HttpExchange();
  HttpExchange(const HttpExchange&) = delete;
  HttpExchange& operator=(const HttpExchange&) = delete;

  // Where the client's next bytes go; never empty when Next() said Read.
  std::span<char> Room();
  void Received(std::size_t count);
  // The client will send nothing more.
  void Ended();
  // Reads what has come as far as it goes. Throws only what the parser or
  // the memory can (a caller closes the connection then).
  Step Next();
  // The answer to write (its header and its body) after Next() said Write.
  std::array<std::string_view, 2> Answer() const;
  void Written();
  // Waiting for the first byte of a request: nothing half read or answered.
  bool Idle() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

class HttpServer {
 public:
  // Listens at once; throws std::runtime_error when it cannot.
  HttpServer(Api& api, const ServerOptions& options);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;
  unsigned short Port() const;
  // Serves on the options' threads until Stop().
  void Run();
  void Stop();

  struct Connections {
    int open = 0;
    int idle = 0;  // of those, waiting for a request
  };
  Connections Count() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace board
