// The network, for what the program does beside its turns (sending runs to
// the world board): one thread of its own, which may wait on the world, and
// the HTTP requests made from it. A turn never waits on either.
//
// HTTP is a library of its own (talvera_network: libcurl on Linux, WinHTTP on
// Windows, none in a browser page, whose own fetch sends), which only
// the programs that send (the game and its runner) link and hand in through
// UseNetwork(). Without it there is no network: StartNetworkWork refuses and
// nothing is ever connected.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Makes this program's HTTP the one PerformHttpRequest uses (a file of
// talvera_network chosen by the build: http_curl.cpp, http_winhttp.cpp,
// http_none.cpp).
void UseNetwork();

struct HttpRequest {
  std::string method = "GET";  // "GET" or "POST"
  std::string url;             // https://, or http:// to this machine (the caller checks which)
  std::vector<std::string> headers;  // "Name: value"
  std::string body;
  std::size_t mostAnswerBytes = 64 * 1024;  // a longer answer is no answer (TooLarge)
};

// Why a request has no answer.
enum class HttpFailure {
  None,         // answered: `status` and `body` hold it
  Offline,      // no connection (no network, no such host, refused, timed out)
  Certificate,  // the server's certificate could not be verified
  TooLarge,     // the answer was longer than the request's mostAnswerBytes
  Abandoned,    // the program ended while it was under way
  Other,        // anything else; `detail` says what
  NoNetwork,    // this program has no HTTP (see UseNetwork)
};

struct HttpAnswer {
  int status = 0;
  std::string body;
  HttpFailure failure = HttpFailure::NoNetwork;
  std::string detail;  // the HTTP library's own words, for a terminal
};

// A request waits this long at most to connect, and at most this long in
// all; an answer longer than its request's bound is no answer. No redirect
// is followed, and a server's certificate is always verified.
inline constexpr long HttpConnectSeconds = 10;
inline constexpr long HttpTotalSeconds = 30;

// Runs `work` on the network's thread; false (and `work` never runs) when
// this program has no network, or work is under way already. `abandon` turns
// true when the program asks the work to end at once.
bool StartNetworkWork(std::function<void(const std::atomic<bool>& abandon)> work);
// Waits for the work to return; with `abandon`, first tells it to end at once
// (a request under way is given up). The work is told to end by its own
// means otherwise.
void EndNetworkWork(bool abandon);

// On the network's thread only: blocks until the answer, a failure, the
// time-outs, or `abandon`.
HttpAnswer PerformHttpRequest(const HttpRequest& request, const std::atomic<bool>& abandon);

}  // namespace platform
