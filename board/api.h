// The board's JSON API, apart from the HTTP that carries it: a request as the
// server read it (already bounded in size), the answer to send. Every failure
// is a status and a one-line "error"; nothing of an exception reaches it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "board/store.h"

namespace board {

class PageFiles;

struct ApiRequest {
  std::string method;          // "GET", "POST", ...
  std::string target;          // path and query, as sent
  std::string body;
  std::string authorization;   // the Authorization header
  std::string contentEncoding; // the Content-Encoding header
  std::string client;          // the client's address
  std::string ifNoneMatch = {};  // the If-None-Match header
};

struct ApiResponse {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // beside the content type
};

struct ApiOptions {
  std::int64_t mostWaiting = 10'000;   // checks waiting before submissions are refused (503)
  std::int64_t mostWaitingPerClient = 100;  // of them, from one client or under one name (429 past it)
  int submissionsPerMinute = 60;       // per client (429 past it)
  std::string adminTokenHash;          // SHA-256 of the admin token; empty: no one may hide runs
  std::shared_ptr<const PageFiles> page;  // the game's web page, served at /play/; none: no page
  // Looks for the page again while there is none, at most every few seconds
  // as pages are asked for: a page built after the board started is served
  // from then on. Empty: the board serves the page it started with, or none.
  std::function<std::shared_ptr<const PageFiles>()> findPage = {};
};

// Each client's submissions as a bucket that holds a minute's worth and
// fills again evenly over the minute: a client may send a minute's worth at
// once, and then one each 1/perMinute of a minute, however the minutes of the
// clock fall. A client is an address's group (addresses.h).
class RateLimiter {
 public:
  explicit RateLimiter(int perMinute) : perMinute_(perMinute) {}
  // False, and nothing taken, when `client`'s bucket holds less than one
  // submission at `now` (milliseconds).
  bool Take(const std::string& client, std::int64_t now);
  // Clients whose buckets are not full, which the limiter must remember.
  std::size_t Remembered();

 private:
  static constexpr std::int64_t Minute = 60'000;
  struct Bucket {
    std::int64_t units = 0;  // a submission is Minute units; each millisecond adds perMinute
    std::int64_t at = 0;
  };
  std::int64_t UnitsAt(const Bucket& bucket, std::int64_t now) const;
  int perMinute_;
  std::mutex lock_;
  std::int64_t swept_ = 0;
  std::unordered_map<std::string, Bucket> buckets_;
};

class Api {
 public:
  Api(Store& store, ApiOptions options) : store_(store), options_(std::move(options)), rate_(options_.submissionsPerMinute) {}
  ApiResponse Handle(const ApiRequest& request);

 private:
  ApiResponse Submit(const ApiRequest& request, const std::string& query);
  ApiResponse RunOf(const std::string& id);
  ApiResponse ReplayOf(const std::string& id);
  ApiResponse BoardOf(const std::string& query, BoardKind kind, int stage);
  ApiResponse NameOf(const std::string& name);
  ApiResponse Hide(const ApiRequest& request, const std::string& id);
  // The game's page, looked for again (findPage) when there is none.
  std::shared_ptr<const PageFiles> Page();
  Store& store_;
  ApiOptions options_;
  RateLimiter rate_;
  std::mutex pageLock_;
  std::chrono::steady_clock::time_point nextPageLook_{};
};

// The deepest offset a page may ask for; past the board's end a page is
// empty, found without reading the board.
inline constexpr std::int64_t MostBoardOffset = 1'000'000'000'000;

// A page of a board as a request's query asks for it: `period=day|week|all`
// (all by default; a day or a week is the one `now` falls in), `offset=` or
// `after=` a row's "next", and `limit=` up to `mostRows`.
struct BoardRequest {
  WhichBoard board;
  std::int64_t offset = 0;
  std::int64_t limit = 100;
  std::optional<BoardKey> after;
};
// None, with the reason, for a query that asks for no such page.
std::optional<BoardRequest> BoardRequestOf(std::string_view query, BoardKind kind, int stage, std::int64_t now,
                                           std::int64_t mostRows, std::string* why = nullptr);
BoardPage ReadBoard(Store& store, const BoardRequest& request);
// The stage `/api/stages/N` and `/stages/N` name, and the board `by=points`
// (by default) or `by=time` names; none for no such stage or board.
std::optional<std::pair<int, BoardKind>> StageBoardOf(std::string_view number, std::string_view query);

// A failure as the API answers it: the status and {"error": MESSAGE}.
ApiResponse ErrorResponse(int status, std::string_view message);

// SHA-256 in hex of a secret (a player's key, the admin token): what the
// board keeps of it.
std::string SecretHash(const std::string& secret);
// A new player key: 32 random bytes from the system, in hex.
std::string NewPlayerKey();

}  // namespace board
