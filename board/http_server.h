// The board's HTTP, on Boost.Beast: every request bounded in its header and
// its body and in the time it may take to arrive, never decompressed, and
// answered by the API. TLS is for a reverse proxy in front.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "board/api.h"
#include "board/run_check.h"

namespace board {

struct ServerOptions {
  std::string address = "127.0.0.1";
  unsigned short port = 8080;   // 0: any free port (Port() tells which)
  int threads = 2;
  std::size_t headerLimit = 8 * 1024;      // the request line and every header
  std::size_t bodyLimit = MostReplayBytes;
  std::chrono::milliseconds readTimeout{10'000};  // a whole request, from its first byte or from the last answer
  std::chrono::milliseconds writeTimeout{10'000};
  int mostConnections = 1024;              // more are closed at once
  // The address of a reverse proxy in front ("" for none): a request from it
  // is counted against the client its X-Forwarded-For names.
  std::string trustedProxy;
};

// The client a request counts against: its peer, unless the peer is the
// trusted proxy and the last address of X-Forwarded-For (the one the proxy
// itself saw) is a well-formed address.
bool IsAddress(std::string_view text);
std::string ClientOf(const std::string& peer, std::string_view forwardedFor, const std::string& trustedProxy);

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

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace board
