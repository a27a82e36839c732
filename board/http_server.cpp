#include "board/http_server.h"

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <thread>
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

// An address in its usual form; none for what is not one.
std::optional<asio::ip::address> AddressOf(std::string_view text) {
  beast::error_code error;
  const auto address = asio::ip::make_address(std::string(text), error);
  if (error) return std::nullopt;
  // An IPv4 client of a socket that listens on IPv6 comes as ::ffff:a.b.c.d.
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
  }
  return address;
}

// One client connection: requests read one after another, each within the
// limits, each answered before the next is read.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, Api& api, const ServerOptions& options, std::atomic<int>& open)
      : stream_(std::move(socket)), api_(api), options_(options), open_(open) {
    beast::error_code error;
    const auto endpoint = stream_.socket().remote_endpoint(error);
    client_ = error ? "unknown" : endpoint.address().to_string();
  }
  ~Session() { open_.fetch_sub(1); }

  void Start() {
    asio::dispatch(stream_.get_executor(), beast::bind_front_handler(&Session::Read, shared_from_this()));
  }

 private:
  void Read() {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(options_.headerLimit));
    parser_->body_limit(options_.bodyLimit);
    // The whole request must arrive in time: a client trickling bytes is cut off.
    stream_.expires_after(options_.readTimeout);
    http::async_read(stream_, buffer_, *parser_, beast::bind_front_handler(&Session::OnRead, shared_from_this()));
  }

  void OnRead(beast::error_code error, std::size_t) {
    if (error == http::error::end_of_stream || error == beast::error::timeout || error == asio::error::eof ||
        error == asio::error::connection_reset || error == asio::error::operation_aborted) {
      return Close();
    }
    if (error == http::error::body_limit) return Refuse(413, "a replay file is far smaller");
    if (error == http::error::header_limit) return Refuse(431, "the request's header is too large");
    if (error) return Refuse(400, "not a request this board understands");
    const http::request<http::string_body>& request = parser_->get();
    ApiRequest call;
    call.method = std::string(request.method_string());
    call.target = std::string(request.target());
    call.body = request.body();
    call.authorization = std::string(request[http::field::authorization]);
    call.contentEncoding = std::string(request[http::field::content_encoding]);
    call.ifNoneMatch = std::string(request[http::field::if_none_match]);
    call.client = ClientOf(client_, std::string(request["X-Forwarded-For"]), options_.trustedProxy);
    // HEAD is answered as GET is, the header alone.
    const bool head = request.method() == http::verb::head;
    if (head) call.method = "GET";
    auto response = Response(api_.Handle(call), request.version(), request.keep_alive());
    if (head) response.body().clear();
    Write(std::move(response));
  }

  void Refuse(int status, const char* message) { Write(Response(ErrorResponse(status, message), 11, false)); }

  void Write(http::response<http::string_body> response) {
    auto shared = std::make_shared<http::response<http::string_body>>(std::move(response));
    stream_.expires_after(options_.writeTimeout);
    http::async_write(stream_, *shared,
                      [self = shared_from_this(), shared](beast::error_code error, std::size_t) {
                        if (error || !shared->keep_alive()) return self->Close();
                        self->Read();
                      });
  }

  void Close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  Api& api_;
  const ServerOptions& options_;
  std::atomic<int>& open_;
  std::string client_;
};

}  // namespace

bool IsAddress(std::string_view text) { return AddressOf(text).has_value(); }

std::string ClientOf(const std::string& peer, std::string_view forwardedFor, const std::string& trustedProxy) {
  if (trustedProxy.empty() || forwardedFor.empty()) return peer;
  const auto proxy = AddressOf(trustedProxy);
  const auto from = AddressOf(peer);
  if (!proxy || !from || *proxy != *from) return peer;
  std::string_view last = forwardedFor.substr(forwardedFor.rfind(',') + 1);
  while (!last.empty() && (last.front() == ' ' || last.front() == '\t')) last.remove_prefix(1);
  while (!last.empty() && (last.back() == ' ' || last.back() == '\t')) last.remove_suffix(1);
  const auto client = AddressOf(last);
  return client ? client->to_string() : peer;
}

struct HttpServer::State {
  State(Api& theApi, const ServerOptions& theOptions)
      : api(theApi), options(theOptions), io(theOptions.threads), acceptor(asio::make_strand(io)) {}
  ~State() {
    // The sessions still open go with the context, and count themselves out.
    io.stop();
  }

  void Accept() {
    acceptor.async_accept(asio::make_strand(io), [this](beast::error_code error, tcp::socket socket) {
      if (error == asio::error::operation_aborted) return;
      if (!error) {
        if (open.fetch_add(1) >= options.mostConnections) {
          open.fetch_sub(1);
          beast::error_code ignored;
          socket.close(ignored);
        } else {
          std::make_shared<Session>(std::move(socket), api, options, open)->Start();
        }
      }
      Accept();
    });
  }

  Api& api;
  ServerOptions options;
  std::atomic<int> open{0};  // before the context: its sessions count out as it goes
  asio::io_context io;
  tcp::acceptor acceptor;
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
  std::vector<std::thread> threads;
  for (int i = 1; i < state_->options.threads; ++i) threads.emplace_back([this] { state_->io.run(); });
  state_->io.run();
  for (std::thread& thread : threads) thread.join();
}

void HttpServer::Stop() { state_->io.stop(); }

}  // namespace board
