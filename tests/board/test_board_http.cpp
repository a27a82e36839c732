// The board through real HTTP on a real socket: the API as a client meets
// it, and the limits a client cannot get past.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "board/api.h"
#include "board/http_server.h"
#include "board/store.h"
#include "tests/board/board_fixture.h"
#include "tests/test_support.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// A client on a plain socket, from a loopback address of its choosing (the
// server tells clients apart by address); each of its waits is bounded by
// 30 s, far past anything the server should take.
class Client {
 public:
  explicit Client(unsigned short port, const char* from = "127.0.0.1") : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    EXPECT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local), 0) << from;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << from;
    const timeval wait{30, 0};
    ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  }
  ~Client() { ::close(socket_); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  void Send(const std::string& bytes) { ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

  // The status of the next answer, read whole; 0 when the server closes the
  // connection instead, -1 when the wait runs out.
  int Answer() {
    size_t end = std::string::npos;
    while ((end = pending_.find("\r\n\r\n")) == std::string::npos) {
      if (const int got = Receive(); got <= 0) return got;
    }
    const int status = std::atoi(pending_.substr(9, 3).c_str());
    const size_t length = pending_.find("Content-Length: ");
    const size_t body = length < end ? static_cast<size_t>(std::atol(pending_.c_str() + length + 16)) : 0;
    while (pending_.size() < end + 4 + body) {
      if (const int got = Receive(); got <= 0) return got;
    }
    pending_.erase(0, end + 4 + body);
    return status;
  }

  // A whole request for a page the board does not have (no store involved).
  int Request() {
    Send("GET /api/nothing HTTP/1.1\r\nHost: x\r\n\r\n");
    return Answer();
  }

  // True when the server closes the connection with nothing more sent.
  bool Closed() { return pending_.empty() && Receive() == 0; }

 private:
  // 1 when bytes came, 0 when the server closed the connection, -1 when the wait ran out.
  int Receive() {
    char chunk[4096];
    const ssize_t got = ::recv(socket_, chunk, sizeof chunk, 0);
    if (got > 0) pending_.append(chunk, static_cast<size_t>(got));
    if (got > 0) return 1;
    return got == 0 || errno == ECONNRESET ? 0 : -1;
  }

  int socket_;
  std::string pending_;
};

// Waits for what the test can see, as long as 30 s.
template <typename Condition>
bool WaitFor(Condition condition) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class BoardHttp : public ::testing::Test {
 protected:
  // A fixture built on this one sets its own options before SetUp.
  BoardHttp() {
    options.port = 0;
    options.readTimeout = std::chrono::milliseconds(500);
  }
  void SetUp() override {
    api = std::make_unique<board::Api>(*store, apiOptions);
    server = std::make_unique<board::HttpServer>(*api, options);
    serving = std::thread([this] { server->Run(); });
  }
  void TearDown() override {
    server->Stop();
    serving.join();
  }

  // What the server answers to `bytes` sent as they are, up to its closing
  // the connection; the closing must come from the server, not from this
  // side's own wait (20 s) running out.
  std::string Raw(const std::string& bytes) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server->Port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const timeval wait{20, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    EXPECT_EQ(::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    std::string answer;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = ::recv(socket, chunk, sizeof chunk, 0)) > 0) answer.append(chunk, static_cast<size_t>(got));
    const bool closedByServer = got == 0 || errno == ECONNRESET;
    ::close(socket);
    EXPECT_TRUE(closedByServer) << "the server kept the connection open";
    return answer;
  }

  http::response<http::string_body> Call(http::verb method, const std::string& target, const std::string& body = "",
                                         const std::string& encoding = "", const std::string& forwardedFor = "") {
    asio::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), server->Port()));
    http::request<http::string_body> request{method, target, 11};
    request.set(http::field::host, "127.0.0.1");
    if (!encoding.empty()) request.set(http::field::content_encoding, encoding);
    if (!forwardedFor.empty()) request.set("X-Forwarded-For", forwardedFor);
    request.body() = body;
    request.prepare_payload();
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(stream, buffer, response);
    return response;
  }

  ScratchFolder folder;
  std::string replay = ShortGameReplay();
  std::unique_ptr<board::Store> store = board::OpenSqliteStore("board.sqlite");
  board::ApiOptions apiOptions;
  std::unique_ptr<board::Api> api;
  board::ServerOptions options;
  std::unique_ptr<board::HttpServer> server;
  std::thread serving;
};

TEST_F(BoardHttp, ARunGoesInAndComesBackOut) {
  const auto taken = Call(http::verb::post, "/api/runs?name=ann", replay);
  ASSERT_EQ(taken.result_int(), 202) << taken.body();
  EXPECT_EQ(taken[http::field::content_type], "application/json");
  EXPECT_EQ(taken[http::field::cache_control], "no-store");
  const std::string id = nlohmann::json::parse(taken.body())["id"];
  const auto run = Call(http::verb::get, "/api/runs/" + id);
  EXPECT_EQ(run.result_int(), 200);
  EXPECT_EQ(nlohmann::json::parse(run.body())["status"], "queued");
  const auto file = Call(http::verb::get, "/api/runs/" + id + "/replay");
  EXPECT_EQ(file.body(), board::CanonicalReplay(*board::Admit(replay).replay));
  EXPECT_EQ(file[http::field::etag], "\"" + id + "\"");
  EXPECT_EQ(Call(http::verb::post, "/api/runs?name=bob", replay, "gzip").result_int(), 415);

  // HEAD: the header of the GET, its length and all, and no body.
  const std::string head = Raw("HEAD /api/runs/" + id + "/replay HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(head.rfind("HTTP/1.1 200", 0), 0u) << head;
  EXPECT_NE(head.find("Content-Length: " + std::to_string(file.body().size()) + "\r\n"), std::string::npos) << head;
  EXPECT_TRUE(head.ends_with("\r\n\r\n")) << head;
}

TEST_F(BoardHttp, NoClientGetsPastTheLimits) {
  // A body over the bound, refused before it is read.
  const std::string large = "POST /api/runs?name=ann HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                            std::to_string(board::MostReplayBytes + 1) + "\r\n\r\n" + std::string(4096, 'x');
  EXPECT_EQ(Raw(large).rfind("HTTP/1.1 413", 0), 0u);
  // A header over the bound.
  const std::string header = "GET /api/board HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(9000, 'y') + "\r\n\r\n";
  EXPECT_EQ(Raw(header).rfind("HTTP/1.1 431", 0), 0u);
  // Not HTTP at all.
  EXPECT_EQ(Raw("HELLO THERE\r\n\r\n").rfind("HTTP/1.1 400", 0), 0u);
  // A client that sends half a request and waits is cut off when its time is up.
  EXPECT_EQ(Raw("GET /api/board HTTP/1.1\r\nHost: x\r\n"), "");
  // And the board still answers.
  EXPECT_EQ(Call(http::verb::get, "/api/board").result_int(), 200);
}

// What comes after the last chunk is held until it ends, so it is bounded
// as it arrives, as a header is: one field too large for a header, a
// trailer of small fields that never ends, a chunk's line that never ends.
TEST_F(BoardHttp, NoTrailerOrChunkLineOutgrowsTheHeaderLimit) {
  const std::string start = "GET /api/board HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
  std::string smallFields;
  for (int i = 0; i < 3000; ++i) smallFields += "X-T" + std::to_string(i) + ": v\r\n";
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"one field of 64 KiB", start + "0\r\nX-Big: " + std::string(64 * 1024, 'y') + "\r\n\r\n"},
      {"small fields without an end", start + "1\r\nz\r\n0\r\n" + smallFields},
      {"a chunk's line without an end", start + "1;" + std::string(20'000, 'e')},
  };
  for (const auto& c : cases) {
    const std::string answer = Raw(c.bytes);
    EXPECT_EQ(answer.rfind("HTTP/1.1 431", 0), 0u) << c.what << ": " << answer.substr(0, 200);
  }
  // A trailer within the bound is read and the request answered.
  const std::string small = Raw(start + "0\r\nX-Checksum: 1\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(small.rfind("HTTP/1.1 200", 0), 0u) << small.substr(0, 200);
  EXPECT_EQ(Call(http::verb::get, "/api/board").result_int(), 200);
}

// Beast puts a trailer's fields beside the header's; the API is handed the
// header's alone (RFC 9110 lets no trailer field stand in for a header one).
TEST_F(BoardHttp, ATrailerIsNotTheHeader) {
  std::ostringstream size;
  size << std::hex << replay.size();
  const std::string answer = Raw("POST /api/runs?name=ann HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n"
                                 "Connection: close\r\n\r\n" + size.str() + "\r\n" + replay +
                                 "\r\n0\r\nContent-Encoding: gzip\r\n\r\n");
  EXPECT_EQ(answer.rfind("HTTP/1.1 202", 0), 0u) << answer.substr(0, 200);
}

// A body's framing is Transfer-Encoding: chunked or a Content-Length, and
// nothing else: any other Transfer-Encoding is refused and the connection
// closed, so no part of the request is read as another request.
TEST_F(BoardHttp, OnlyChunkedFramesABody) {
  // The body is a second request: were it read as one, it would be answered.
  const std::string inner = "GET /api/board HTTP/1.1\r\nHost: x\r\n\r\n";
  std::ostringstream size;
  size << std::hex << inner.size();
  const std::string chunks = size.str() + "\r\n" + inner + "\r\n0\r\n\r\n";
  const std::string length = std::to_string(chunks.size());
  const auto request = [&](const std::string& version, const std::string& fields) {
    return "POST /api/nothing " + version + "\r\nHost: x\r\n" + fields + "\r\n" + chunks;
  };
  const struct {
    std::string bytes;
    const char* status;
  } cases[] = {
      {request("HTTP/1.1", "Transfer-Encoding: chunked, identity\r\n"), "400"},
      {request("HTTP/1.1", "Transfer-Encoding: identity\r\n"), "400"},
      {request("HTTP/1.1", "Transfer-Encoding: xchunked\r\nContent-Length: " + length + "\r\n"), "400"},
      {request("HTTP/1.1", "Transfer-Encoding: chunked, chunked\r\n"), "400"},
      {request("HTTP/1.1", "Transfer-Encoding: chunked,\r\n"), "400"},
      {request("HTTP/1.1", "Transfer-Encoding: gzip, chunked\r\n"), "501"},
      {request("HTTP/1.1", "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n"), "501"},
      {request("HTTP/1.1", "Transfer-Encoding: x-custom, chunked\r\n"), "501"},
      {request("HTTP/1.0", "Transfer-Encoding: chunked\r\n"), "400"},
      // Refused already by the parser: both lengths, in either order.
      {request("HTTP/1.1", "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n"), "400"},
      {request("HTTP/1.1", "Transfer-Encoding: chunked\r\nContent-Length: 3\r\n"), "400"},
      // Chunked alone, in any case: the one request, its body the chunks' bytes.
      {request("HTTP/1.1", "Transfer-Encoding: chunked\r\nConnection: close\r\n"), "404"},
      {request("HTTP/1.1", "Transfer-Encoding: CHUNKED\r\nConnection: close\r\n"), "404"},
  };
  for (const auto& c : cases) {
    const std::string answer = Raw(c.bytes);
    const std::string head = c.bytes.substr(0, c.bytes.find("\r\n\r\n"));
    EXPECT_EQ(answer.rfind(std::string("HTTP/1.1 ") + c.status, 0), 0u) << head << "\n=> " << answer.substr(0, 200);
    EXPECT_EQ(answer.find("HTTP/1.1", 1), std::string::npos) << head << ": a second answer\n" << answer;
  }
}

// A server whose header bound is set past what Beast holds of one field
// (64 KiB): the parser throws on such a field, and only that connection ends.
class BoardWithLargeHeaders : public BoardHttp {
 protected:
  void SetUp() override {
    options.headerLimit = 1 << 20;
    BoardHttp::SetUp();
  }
};

TEST_F(BoardWithLargeHeaders, WhatAConnectionThrowsEndsOnlyThatConnection) {
  const std::string header = "GET /api/board HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(70'000, 'y') + "\r\n\r\n";
  EXPECT_EQ(Raw(header), "");
  EXPECT_EQ(Call(http::verb::get, "/api/board").result_int(), 200);
}

// Connections are bounded from one address and in all. The read time-out is
// far longer than the test: only the bounds close a connection here.
class BoardConnectionBounds : public BoardHttp {
 protected:
  void SetUp() override {
    options.readTimeout = std::chrono::minutes(10);
    options.mostConnectionsPerAddress = 4;
    options.mostConnections = 6;
    BoardHttp::SetUp();
  }
  // `count` connections from `from`, each counted by the server before the next.
  std::vector<std::unique_ptr<Client>> Open(int count, const char* from = "127.0.0.1") {
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < count; ++i) {
      const int before = server->Count().open;
      clients.push_back(std::make_unique<Client>(server->Port(), from));
      EXPECT_TRUE(WaitFor([&] { return server->Count().open == before + 1; })) << "connection " << i << ", " << from;
    }
    return clients;
  }
};

TEST_F(BoardConnectionBounds, OneAddressMakesRoomFromItsOwnIdleConnections) {
  auto mine = Open(4);
  // A fifth from the same address: its connection idle the longest goes.
  Client fifth(server->Port());
  EXPECT_TRUE(mine[0]->Closed());
  EXPECT_EQ(fifth.Request(), 404);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(mine[i]->Request(), 404) << "connection " << i;
  // Another address is served as ever.
  Client other(server->Port(), "127.0.0.2");
  EXPECT_EQ(other.Request(), 404);
}

TEST_F(BoardConnectionBounds, NoConnectionInTheMiddleOfARequestIsClosedForRoom) {
  auto mine = Open(4);
  for (auto& client : mine) client->Send("GET /api/nothing HTTP/1.1\r\nHost: x\r\n");
  ASSERT_TRUE(WaitFor([&] { return server->Count().idle == 0; }));
  Client fifth(server->Port());
  fifth.Send("GET /api/nothing HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(fifth.Answer(), 0) << "a connection past the bound was served";
  for (auto& client : mine) {
    client->Send("\r\n");
    EXPECT_EQ(client->Answer(), 404);
  }
}

TEST_F(BoardConnectionBounds, AllAddressesTogetherAreBounded) {
  // Six addresses, one connection each, all in the middle of a request.
  const char* addresses[] = {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"};
  std::vector<std::unique_ptr<Client>> clients;
  for (const char* address : addresses) {
    auto opened = Open(1, address);
    clients.push_back(std::move(opened.front()));
    clients.back()->Send("GET /api/nothing HTTP/1.1\r\nHost: x\r\n");
  }
  ASSERT_TRUE(WaitFor([&] { return server->Count().idle == 0; }));
  Client seventh(server->Port(), "127.0.0.7");
  seventh.Send("GET /api/nothing HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(seventh.Answer(), 0) << "a connection past the bound in all was served";
  // One of them answered and waiting: that one goes for the next.
  clients[2]->Send("\r\n");
  EXPECT_EQ(clients[2]->Answer(), 404);
  ASSERT_TRUE(WaitFor([&] { return server->Count().idle == 1; }));
  Client eighth(server->Port(), "127.0.0.8");
  EXPECT_EQ(eighth.Request(), 404);
  EXPECT_TRUE(clients[2]->Closed());
  EXPECT_EQ(server->Count().open, 6);
}

class BoardConnectionsBehindProxy : public BoardConnectionBounds {
 protected:
  void SetUp() override {
    options.trustedProxy = "127.0.0.1";
    BoardConnectionBounds::SetUp();
  }
};

// Every connection of the proxy comes from its one address: they are bounded
// in all only.
TEST_F(BoardConnectionsBehindProxy, TheProxyIsBoundedInAllOnly) {
  auto proxied = Open(6);
  // Each answered, so none was closed for the bound of one address; each
  // idle again before the next, so that they have been idle in this order.
  for (auto& client : proxied) {
    EXPECT_EQ(client->Request(), 404);
    ASSERT_TRUE(WaitFor([&] { return server->Count().idle == 6; }));
  }
  // Past the bound in all, the proxy's connection idle the longest goes.
  Client another(server->Port(), "127.0.0.2");
  EXPECT_EQ(another.Request(), 404);
  EXPECT_TRUE(proxied[0]->Closed());
}

// The soft bound on open files lowered for a while (and put back on every way out).
class DescriptorLimit {
 public:
  explicit DescriptorLimit(rlim_t most) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = most;
    EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  }
  ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  DescriptorLimit(const DescriptorLimit&) = delete;
  DescriptorLimit& operator=(const DescriptorLimit&) = delete;

 private:
  rlimit saved_{};
};

// The descriptor the next one opened gets: the lowest free.
int NextDescriptor() {
  const int probe = ::dup(0);
  ::close(probe);
  return probe;
}

class BoardOutOfDescriptors : public BoardHttp {
 protected:
  void SetUp() override {
    options.readTimeout = std::chrono::minutes(10);
    BoardHttp::SetUp();
  }
};

// With no descriptor left for a new client, the server closes idle
// connections to take it (and does not spin on the listening socket).
TEST_F(BoardOutOfDescriptors, IdleConnectionsMakeRoomForANewClient) {
  std::vector<std::unique_ptr<Client>> idle;
  for (int i = 0; i < 4; ++i) {
    idle.push_back(std::make_unique<Client>(server->Port()));
    EXPECT_EQ(idle.back()->Request(), 404);
  }
  ASSERT_TRUE(WaitFor([&] { return server->Count().idle == 4; }));
  // The new client's own socket takes the last descriptor: the server has none to accept it with.
  const DescriptorLimit limit(static_cast<rlim_t>(NextDescriptor() + 1));
  Client late(server->Port());
  EXPECT_EQ(late.Request(), 404);
  EXPECT_TRUE(idle[0]->Closed());
}

// Behind a reverse proxy every request comes from the proxy: the client the
// rate limit counts is the one the proxy names, and only the proxy is believed.
TEST(BoardClient, TheTrustedProxyNamesTheClient) {
  struct Case {
    const char* peer;
    const char* forwardedFor;
    const char* proxy;
    const char* client;
  };
  const Case cases[] = {
      {"127.0.0.1", "203.0.113.5", "", "127.0.0.1"},                      // no proxy is trusted
      {"127.0.0.1", "203.0.113.5", "127.0.0.1", "203.0.113.5"},
      {"127.0.0.1", "198.51.100.7, 203.0.113.5 ", "127.0.0.1", "203.0.113.5"},  // the one the proxy saw
      {"::ffff:127.0.0.1", "2001:db8::1", "127.0.0.1", "2001:db8::1"},   // IPv4 on an IPv6 socket
      {"198.51.100.9", "203.0.113.5", "127.0.0.1", "198.51.100.9"},      // not from the proxy
      {"127.0.0.1", "", "127.0.0.1", "127.0.0.1"},
      {"127.0.0.1", "203.0.113.5, nonsense", "127.0.0.1", "127.0.0.1"},
      {"127.0.0.1", "203.0.113.5,", "127.0.0.1", "127.0.0.1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(board::ClientOf(c.peer, c.forwardedFor, c.proxy), c.client) << c.peer << " / " << c.forwardedFor;
  }
  EXPECT_TRUE(board::IsAddress("::1"));
  EXPECT_FALSE(board::IsAddress("localhost"));
}

// Connections are counted by client: an IPv6 client by its /64.
TEST(BoardClient, AddressesGroupByClient) {
  const std::pair<const char*, const char*> cases[] = {
      {"203.0.113.5", "203.0.113.5"},
      {"::ffff:203.0.113.5", "203.0.113.5"},
      {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
      {"2001:0DB8:0001:0002::9", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
      {"::1", "::/64"},
      {"fe80::1", "fe80::/64"},
      {"not an address", "not an address"},
  };
  for (const auto& [address, group] : cases) EXPECT_EQ(board::AddressGroup(address), group) << address;
}

class BoardBehindProxy : public BoardHttp {
 protected:
  void SetUp() override {
    apiOptions.submissionsPerMinute = 1;
    options.trustedProxy = "127.0.0.1";
    BoardHttp::SetUp();
  }
};

TEST_F(BoardBehindProxy, EachClientTheProxyNamesHasItsOwnRate) {
  EXPECT_EQ(Call(http::verb::post, "/api/runs?name=ann", replay, "", "203.0.113.5").result_int(), 202);
  EXPECT_EQ(Call(http::verb::post, "/api/runs?name=bob", "x", "", "203.0.113.6").result_int(), 202);
  EXPECT_EQ(Call(http::verb::post, "/api/runs?name=cy", "y", "", "203.0.113.5").result_int(), 429);
}

}  // namespace
