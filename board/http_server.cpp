#include "board/http_server.h"

#include <poll.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace board {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

http::response<http::string_body> Response(const ApiResponse& answer, unsigned version, bool keepAlive) {
  http::response<http::string_body> response{static_cast<http::status>(answer.status), version};
  response.set(http::field::server, "talvera-board");
  response.set(http::field::content_type, answer.contentType);
  response.set("X-Content-Type-Options", "nosniff");
  bool cached = false;
  for (const auto& [name, value] : answer.headers) {
    response.set(name, value);
    cached = cached || name == "Cache-Control";
  }
  if (!cached) response.set(http::field::cache_control, "no-store");
  response.keep_alive(keepAlive);
  response.body() = answer.body;
  response.prepare_payload();
  // "Not modified" has no body, and its length would be the file's, not 0.
  if (answer.status == 304) response.erase(http::field::content_length);
  return response;
}

bool SameCoding(std::string_view coding, beast::string_view name) {
  return coding.size() == name.size() && beast::iequals(beast::string_view(coding.data(), coding.size()), name);
}

// What is wrong with a request's Transfer-Encoding, as RFC 9112 has it: the
// body's length is told by chunked as the one final coding, or not at all
// (400, and the connection closed, since where the request ends is unknown);
// a body chunked over another coding is one this board cannot read (501).
std::optional<ApiResponse> FramingFault(const http::request_header<>& header) {
  const auto [first, end] = header.equal_range(http::field::transfer_encoding);
  if (first == end) return std::nullopt;
  if (header.version() < 11) return ErrorResponse(400, "HTTP/1.0 has no Transfer-Encoding");
  if (header.count(http::field::content_length) != 0) {
    return ErrorResponse(400, "a request has a Content-Length or a Transfer-Encoding, not both");
  }
  std::vector<std::string_view> codings;
  for (auto field = first; field != end; ++field) {
    const beast::string_view value = field->value();
    std::string_view list(value.data(), value.size());
    for (;;) {
      const size_t comma = list.find(',');
      std::string_view coding = list.substr(0, comma);
      coding = coding.substr(0, coding.find(';'));  // a coding's parameters do not change its name
      while (!coding.empty() && (coding.front() == ' ' || coding.front() == '\t')) coding.remove_prefix(1);
      while (!coding.empty() && (coding.back() == ' ' || coding.back() == '\t')) coding.remove_suffix(1);
      codings.push_back(coding);
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
  }
  const auto chunked = std::count_if(codings.begin(), codings.end(), [](std::string_view coding) {
    return SameCoding(coding, "chunked");
  });
  if (chunked != 1 || !SameCoding(codings.back(), "chunked")) {
    return ErrorResponse(400, "a request's body is framed by Transfer-Encoding: chunked alone");
  }
  if (codings.size() > 1) return ErrorResponse(501, "the board reads no transfer coding but chunked");
  return std::nullopt;
}

// The request line and the header, as the API is handed them. Taken when
// the header has been read: the fields of a trailer are not the header's.
ApiRequest CallOf(const http::request_header<>& header, const std::string& peer, const std::string& trustedProxy) {
  ApiRequest call;
  call.method = std::string(header.method_string());
  call.target = std::string(header.target());
  call.authorization = std::string(header[http::field::authorization]);
  call.contentEncoding = std::string(header[http::field::content_encoding]);
  call.ifNoneMatch = std::string(header[http::field::if_none_match]);
  const beast::string_view forwardedFor = header["X-Forwarded-For"];
  call.client = ClientOf(peer, std::string_view(forwardedFor.data(), forwardedFor.size()), trustedProxy);
  // HEAD is answered as GET is, the header alone.
  if (header.method() == http::verb::head) call.method = "GET";
  return call;
}

}  // namespace

// ---------------------------------------------------------------------------
// One connection's requests, apart from the socket.

struct HttpExchange::State {
  State(Api& theApi, const ServerOptions& theOptions, std::string thePeer)
      : api(theApi), options(theOptions), peer(std::move(thePeer)), buffer(theOptions.headerLimit) {}

  void StartRequest() {
    parser.emplace();
    parser->header_limit(static_cast<std::uint32_t>(std::min<std::size_t>(options.headerLimit, UINT32_MAX)));
    parser->body_limit(options.bodyLimit);
    // The header alone first: its framing is looked at, and its fields taken, before the body or a trailer is read.
    parser->eager(false);
    headerRead = false;
  }

  Step Refuse(int status, const char* message) { return Answer(ErrorResponse(status, message), 11, false, false); }

  Step Answer(const ApiResponse& answer, unsigned version, bool keepAlive, bool head) {
    auto response = Response(answer, version, keepAlive);
    http::response_serializer<http::string_body> serializer{response};
    serializer.split(true);
    answerHead.clear();
    beast::error_code error;
    while (!serializer.is_header_done()) {
      serializer.next(error, [&](beast::error_code&, const auto& buffers) {
        for (const auto piece : beast::buffers_range_ref(buffers)) {
          answerHead.append(static_cast<const char*>(piece.data()), piece.size());
        }
        serializer.consume(beast::buffer_bytes(buffers));
      });
      if (error) throw beast::system_error(error);
    }
    answerBody = head ? std::string() : std::move(response.body());
    closeAfter = !keepAlive;
    answering = true;
    return Step::Write;
  }

  Step Next() {
    if (answering) return Step::Write;
    if (closing) return Step::Close;
    if (!parser) StartRequest();
    while (buffer.size() > 0) {
      beast::error_code error;
      const std::size_t used = parser->put(buffer.data(), error);
      buffer.consume(used);
      if (error == http::error::need_more) break;
      if (error == http::error::body_limit) return Refuse(413, "a replay file is far smaller");
      if (error == http::error::header_limit) return Refuse(431, "the request's header is too large");
      if (error) return Refuse(400, "not a request this board understands");
      if (parser->is_header_done() && !headerRead) {
        headerRead = true;
        if (auto fault = FramingFault(parser->get().base())) return Answer(*fault, 11, false, false);
        call = CallOf(parser->get().base(), peer, options.trustedProxy);
        headOnly = parser->get().method() == http::verb::head;
        requestVersion = parser->get().version();
        requestKeepAlive = parser->get().keep_alive();
        parser->eager(true);
      }
      if (parser->is_done()) {
        call.body = std::move(parser->get().body());
        return Answer(api.Handle(call), requestVersion, requestKeepAlive, headOnly);
      }
      if (used == 0) break;
    }
    // What is left is the part of a header, a chunk's line or a trailer not
    // yet understood, and the buffer holds no more than the header's bound.
    if (buffer.size() >= buffer.max_size()) return Refuse(431, "the request's header or trailer is too large");
    if (ended) {
      if (!parser->got_some()) return Step::Close;
      return Refuse(400, "the request was cut off");
    }
    return Step::Read;
  }

  Api& api;
  const ServerOptions& options;
  const std::string peer;
  // What has come and is not yet read: never more than the header's bound.
  beast::flat_buffer buffer;
  std::optional<http::request_parser<http::string_body>> parser;
  bool headerRead = false;
  ApiRequest call;
  bool headOnly = false;
  unsigned requestVersion = 11;
  bool requestKeepAlive = false;
  std::string answerHead;
  std::string answerBody;
  bool answering = false;
  bool closeAfter = false;
  bool closing = false;
  bool ended = false;
};

HttpExchange::HttpExchange(Api& api, const ServerOptions& options, std::string peer)
    : state_(std::make_unique<State>(api, options, std::move(peer))) {}

HttpExchange::~HttpExchange() = default;

std::span<char> HttpExchange::Room() {
  beast::flat_buffer& buffer = state_->buffer;
  const std::size_t size = beast::read_size(buffer, 65536);
  if (size == 0) return {};
  const auto room = buffer.prepare(size);
  return {static_cast<char*>(room.data()), room.size()};
}

void HttpExchange::Received(std::size_t count) { state_->buffer.commit(count); }

void HttpExchange::Ended() { state_->ended = true; }

HttpExchange::Step HttpExchange::Next() { return state_->Next(); }

std::array<std::string_view, 2> HttpExchange::Answer() const { return {state_->answerHead, state_->answerBody}; }

void HttpExchange::Written() {
  State& state = *state_;
  state.answering = false;
  state.answerHead.clear();
  state.answerBody.clear();
  state.answerBody.shrink_to_fit();
  state.parser.reset();
  if (state.closeAfter) state.closing = true;
}

bool HttpExchange::Idle() const {
  const State& state = *state_;
  return !state.answering && state.buffer.size() == 0 && (!state.parser || !state.parser->got_some());
}

// ---------------------------------------------------------------------------
// The connections, on sockets.

namespace {

class Session;

// Every open connection: how many from each address, which wait for a
// request and since when, so that room is made by closing the one idle the
// longest. Sessions change their own entries; the acceptor looks for room.
class ConnectionTable {
 public:
  ConnectionTable(int most, int mostPerAddress) : most_(most), mostPerAddress_(mostPerAddress) {}

  // Makes room for a connection from `group` ("": bounded in all only) and
  // counts it in; false, with nothing changed, when the only way would be to
  // close a connection in the middle of a request. `closing` receives the
  // sessions that must go for it.
  bool Admit(std::uint64_t id, const std::string& group, std::weak_ptr<Session> session,
             std::vector<std::shared_ptr<Session>>& closing) {
    const std::lock_guard<std::mutex> hold(lock_);
    std::vector<Entries::iterator> victims;
    if (!group.empty()) {
      const auto count = groups_.find(group);
      if (count != groups_.end() && count->second >= mostPerAddress_) {
        const auto victim = LongestIdle(group);
        if (victim == entries_.end()) return false;
        victims.push_back(victim);
      }
    }
    if (static_cast<int>(entries_.size() - victims.size()) >= most_) {
      const auto victim = LongestIdle("", victims.empty() ? 0 : victims.front()->first);
      if (victim == entries_.end()) return false;
      victims.push_back(victim);
    }
    for (const auto victim : victims) {
      if (auto alive = victim->second.session.lock()) closing.push_back(std::move(alive));
      Forget(victim);
    }
    entries_.emplace(id, Entry{std::move(session), group, true, ++clock_});
    if (!group.empty()) ++groups_[group];
    ++idle_;
    return true;
  }

  // Up to `count` of the connections idle the longest, counted out now.
  std::vector<std::shared_ptr<Session>> TakeIdle(int count) {
    const std::lock_guard<std::mutex> hold(lock_);
    std::vector<std::shared_ptr<Session>> closing;
    while (static_cast<int>(closing.size()) < count) {
      const auto victim = LongestIdle("");
      if (victim == entries_.end()) break;
      if (auto alive = victim->second.session.lock()) closing.push_back(std::move(alive));
      Forget(victim);
    }
    return closing;
  }

  void SetIdle(std::uint64_t id, bool idle) {
    const std::lock_guard<std::mutex> hold(lock_);
    const auto entry = entries_.find(id);
    if (entry == entries_.end() || entry->second.idle == idle) return;
    entry->second.idle = idle;
    entry->second.since = ++clock_;
    idle_ += idle ? 1 : -1;
  }

  void Remove(std::uint64_t id) {
    const std::lock_guard<std::mutex> hold(lock_);
    const auto entry = entries_.find(id);
    if (entry != entries_.end()) Forget(entry);
  }

  HttpServer::Connections Count() {
    const std::lock_guard<std::mutex> hold(lock_);
    return {static_cast<int>(entries_.size()), idle_};
  }

 private:
  struct Entry {
    std::weak_ptr<Session> session;
    std::string group;
    bool idle;
    std::uint64_t since;  // when it last became idle or busy
  };
  using Entries = std::map<std::uint64_t, Entry>;

  // The connection of `group` (any, for "") idle the longest, other than the one `besides` names.
  Entries::iterator LongestIdle(const std::string& group, std::uint64_t besides = 0) {
    auto longest = entries_.end();
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
      if (!entry->second.idle || entry->first == besides || (!group.empty() && entry->second.group != group)) continue;
      if (longest == entries_.end() || entry->second.since < longest->second.since) longest = entry;
    }
    return longest;
  }

  void Forget(Entries::iterator entry) {
    if (entry->second.idle) --idle_;
    if (!entry->second.group.empty()) {
      const auto count = groups_.find(entry->second.group);
      if (--count->second == 0) groups_.erase(count);
    }
    entries_.erase(entry);
  }

  const int most_;
  const int mostPerAddress_;
  std::mutex lock_;
  Entries entries_;
  std::unordered_map<std::string, int> groups_;
  int idle_ = 0;
  std::uint64_t clock_ = 0;
};

// How long a connection being closed still reads (and drops) what its
// client sends, so that the client reads the last answer before the close
// rather than a reset.
constexpr std::chrono::milliseconds LingerTime{2'000};

// One client connection on its socket, run through an HttpExchange: each
// request read within the read time-out, each answer written within the
// write time-out, one after another.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, std::string peer, std::uint64_t id, Api& api, const ServerOptions& options,
          ConnectionTable& connections)
      : stream_(std::move(socket)), exchange_(api, options, peer), peer_(std::move(peer)), id_(id),
        options_(options), connections_(connections) {}
  ~Session() { connections_.Remove(id_); }

  void Start() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->AwaitRequest(); });
  }

  // Closed to make room for another: it is counted out already.
  void Evict() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->Drop(); });
  }

 private:
  void AwaitRequest() {
    // The whole request must arrive in time: a client trickling bytes is cut off.
    stream_.expires_after(options_.readTimeout);
    Pump();
  }

  void Pump() {
    if (dropped_) return;
    HttpExchange::Step step = HttpExchange::Step::Close;
    try {
      step = exchange_.Next();
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "talvera-board: a connection from %s closed: %s\n", peer_.c_str(), failure.what());
      return Drop();
    }
    switch (step) {
      case HttpExchange::Step::Read: {
        SetIdle(exchange_.Idle());
        const std::span<char> room = exchange_.Room();
        stream_.async_read_some(asio::buffer(room.data(), room.size()),
                                [self = shared_from_this()](beast::error_code error, std::size_t count) {
                                  self->OnRead(error, count);
                                });
        return;
      }
      case HttpExchange::Step::Write: return Write();
      case HttpExchange::Step::Close: return Linger();
    }
  }

  void OnRead(beast::error_code error, std::size_t count) {
    if (error == asio::error::eof) {
      ended_ = true;
      exchange_.Ended();
      return Pump();
    }
    // A time-out, a reset, or a close to make room.
    if (error) return Drop();
    exchange_.Received(count);
    Pump();
  }

  void Write() {
    SetIdle(false);
    const auto answer = exchange_.Answer();
    const std::array<asio::const_buffer, 2> buffers{asio::buffer(answer[0]), asio::buffer(answer[1])};
    stream_.expires_after(options_.writeTimeout);
    asio::async_write(stream_, buffers, [self = shared_from_this()](beast::error_code error, std::size_t) {
      if (error) return self->Drop();
      self->exchange_.Written();
      self->AwaitRequest();
    });
  }

  // The last answer is sent: no more is written, and what the client still
  // sends is read and dropped for a while, then the connection closes.
  void Linger() {
    SetIdle(true);
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    if (ended_) return Drop();
    stream_.expires_after(LingerTime);
    Drain();
  }

  void Drain() {
    stream_.async_read_some(asio::buffer(scratch_), [self = shared_from_this()](beast::error_code error, std::size_t) {
      if (error) return self->Drop();
      self->Drain();
    });
  }

  void Drop() {
    dropped_ = true;
    stream_.close();
  }

  void SetIdle(bool idle) {
    if (idle == idle_) return;
    idle_ = idle;
    connections_.SetIdle(id_, idle);
  }

  beast::tcp_stream stream_;
  HttpExchange exchange_;
  const std::string peer_;
  const std::uint64_t id_;
  const ServerOptions& options_;
  ConnectionTable& connections_;
  bool idle_ = true;  // as the connections have it: a new one waits for its first request
  bool ended_ = false;
  bool dropped_ = false;
  std::array<char, 4096> scratch_{};
};

bool OutOfDescriptors(const beast::error_code& error) {
  if (error.category() != asio::error::get_system_category()) return false;
  return error.value() == EMFILE || error.value() == ENFILE || error.value() == ENOBUFS || error.value() == ENOMEM;
}

}  // namespace

struct HttpServer::State {
  State(Api& theApi, const ServerOptions& theOptions)
      : api(theApi), options(theOptions), connections(theOptions.mostConnections, theOptions.mostConnectionsPerAddress),
        io(theOptions.threads), acceptor(asio::make_strand(io)), retry(acceptor.get_executor()) {
    if (!options.trustedProxy.empty()) proxy = UsualAddress(options.trustedProxy);
  }
  ~State() {
    // The sessions still open go with the context, and count themselves out.
    io.stop();
  }

  void Accept() {
    acceptor.async_accept(asio::make_strand(io), [this](beast::error_code error, tcp::socket socket) {
      if (error == asio::error::operation_aborted) return;
      if (OutOfDescriptors(error)) return MakeRoom();
      if (starved) {
        starved = false;
        backOff = std::chrono::milliseconds(0);
      }
      if (!error) Admit(std::move(socket));
      Accept();
    });
  }

  // No descriptor for a new connection. Linux says so before it looks for a
  // waiting client, and the listening socket stays ready while one waits,
  // so accepting again at once would only spin. With none waiting, accepting
  // waits for one; with one waiting, some idle connections are closed and
  // accepting starts again a little later (when none is idle, later each
  // time, up to a second).
  void MakeRoom() {
    // Said once a minute at most: at the bound, every accepting may meet it.
    const auto now = std::chrono::steady_clock::now();
    if (!starved && now - lastStarved > std::chrono::minutes(1)) {
      lastStarved = now;
      std::fprintf(stderr, "talvera-board: out of file descriptors (%d connections); idle ones close for new clients\n",
                   connections.Count().open);
    }
    starved = true;
    pollfd listening{acceptor.native_handle(), POLLIN, 0};
    if (::poll(&listening, 1, 0) == 0) {
      acceptor.async_wait(tcp::acceptor::wait_read, [this](beast::error_code error) {
        if (error != asio::error::operation_aborted) Accept();
      });
      return;
    }
    const auto closing = connections.TakeIdle(8);
    for (const auto& session : closing) session->Evict();
    if (!closing.empty()) {
      backOff = std::chrono::milliseconds(10);
    } else {
      backOff = std::clamp(backOff * 2, std::chrono::milliseconds(50), std::chrono::milliseconds(1000));
    }
    retry.expires_after(backOff);
    retry.async_wait([this](beast::error_code error) {
      if (!error) Accept();
    });
  }

  void Admit(tcp::socket socket) {
    beast::error_code error;
    const auto endpoint = socket.remote_endpoint(error);
    if (error) return;
    auto address = endpoint.address();
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
      address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    }
    const std::string peer = address.to_string();
    // Every connection of a proxy in front comes from its one address.
    const std::string group = proxy && *proxy == peer ? "" : AddressGroup(peer);
    const std::uint64_t id = ++lastId;
    auto session = std::make_shared<Session>(std::move(socket), peer, id, api, options, connections);
    std::vector<std::shared_ptr<Session>> closing;
    if (!connections.Admit(id, group, session, closing)) return;  // the new one closes as it goes
    for (const auto& other : closing) other->Evict();
    session->Start();
  }

  Api& api;
  ServerOptions options;
  std::optional<std::string> proxy;  // the trusted proxy's address, in its usual form
  ConnectionTable connections;  // before the context: its sessions count out as it goes
  asio::io_context io;
  tcp::acceptor acceptor;
  asio::steady_timer retry;
  bool starved = false;
  std::chrono::steady_clock::time_point lastStarved{};
  std::chrono::milliseconds backOff{0};
  std::uint64_t lastId = 0;
};

HttpServer::HttpServer(Api& api, const ServerOptions& options) : state_(std::make_unique<State>(api, options)) {
  beast::error_code error;
  const auto address = asio::ip::make_address(options.address, error);
  if (error) throw std::runtime_error("not an address to listen at: " + options.address);
  const tcp::endpoint endpoint{address, options.port};
  tcp::acceptor& acceptor = state_->acceptor;
  acceptor.open(endpoint.protocol(), error);
  if (!error) acceptor.set_option(asio::socket_base::reuse_address(true), error);
  if (!error) acceptor.bind(endpoint, error);
  if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error) {
    throw std::runtime_error("cannot listen at " + options.address + ":" + std::to_string(options.port) + ": " +
                             error.message());
  }
  state_->Accept();
}

HttpServer::~HttpServer() { Stop(); }

unsigned short HttpServer::Port() const { return state_->acceptor.local_endpoint().port(); }

void HttpServer::Run() {
  // A connection's own failures end that connection (Session::Pump); what
  // still escapes a handler is logged, and the thread serves on.
  const auto serve = [this] {
    for (;;) {
      try {
        state_->io.run();
        return;
      } catch (const std::exception& failure) {
        std::fprintf(stderr, "talvera-board: a connection failed: %s\n", failure.what());
      }
    }
  };
  std::vector<std::thread> threads;
  for (int i = 1; i < state_->options.threads; ++i) threads.emplace_back(serve);
  serve();
  for (std::thread& thread : threads) thread.join();
}

void HttpServer::Stop() { state_->io.stop(); }

HttpServer::Connections HttpServer::Count() const { return state_->connections.Count(); }

}  // namespace board
