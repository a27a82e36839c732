/*
 * Turns a parsed request into an API answer: Handle picks a handler by path and method, each
 * handler reads or writes the store and answers JSON through Answer or ErrorResponse, and anything
 * a handler throws is logged and becomes a 500. A submission is checked in a fixed order
 * (encoding, size, name, then the RateLimiter, whose buckets are kept per address group under one
 * lock) before the store files it under queue bounds. Board pages are parsed by BoardRequestOf and
 * read by ReadBoard, which other callers can share, and the game's page is found lazily by Page.
 */
#include "board/api.h"

#include <openssl/rand.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "board/addresses.h"
#include "board/page_files.h"
#include "board/pages.h"
#include "board/request_text.h"
#include "board/run_check.h"
#include "board/worker.h"
#include "shell/board_settings.h"

namespace board {

using Json = nlohmann::json;

// With perMinute 60 each millisecond adds 60 units, so one submission (60,000 units) comes back in
// a second, and a full bucket of 3,600,000 units holds 60.
std::int64_t RateLimiter::UnitsAt(const Bucket& bucket, std::int64_t now) const {
  // A minute fills any bucket; a clock that went back fills nothing.
  const std::int64_t elapsed = std::clamp<std::int64_t>(now - bucket.at, 0, Minute);
  return std::min(bucket.units + elapsed * perMinute_, perMinute_ * Minute);
}

bool RateLimiter::Take(const std::string& client, std::int64_t now) {
  const std::lock_guard<std::mutex> hold(lock_);
  // The sweep runs only when a minute of `now` has passed since the last one, so buckets are
  // scanned at most once a minute.
  if (now - swept_ >= Minute) {
    // A full bucket is the same as none: only clients that sent lately are kept.
    swept_ = now;
    std::erase_if(buckets_, [&](const auto& entry) { return UnitsAt(entry.second, now) >= perMinute_ * Minute; });
  }
  // A client new to the limiter starts full, and since the key is AddressGroup, every address of
  // one IPv6 /64 draws on the same bucket.
  const auto [found, fresh] = buckets_.try_emplace(AddressGroup(client), Bucket{perMinute_ * Minute, now});
  Bucket& bucket = found->second;
  // The refill is stored and `at` moved to now even on a refusal, so a refused call loses no units
  // and the next call adds only the time since this one.
  bucket.units = UnitsAt(bucket, now);
  bucket.at = now;
  // Less than one whole submission is a refusal, so units never go below zero.
  if (bucket.units < Minute) return false;
  bucket.units -= Minute;
  return true;
}

std::size_t RateLimiter::Remembered() {
  const std::lock_guard<std::mutex> hold(lock_);
  return buckets_.size();
}

// A secret is hashed with the same function that names runs.
std::string SecretHash(const std::string& secret) { return RunId(secret); }

std::string NewPlayerKey() {
  unsigned char bytes[32];
  // No key is made without random bytes: the failure throws. 32 bytes give 64 hex characters.
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw StoreError("no random bytes for a player's key");
  return LowerHex(bytes, sizeof bytes);
}

namespace {

ApiResponse Answer(int status, const Json& body) {
  ApiResponse response;
  response.status = status;
  // Plain ASCII, every other character escaped: a name can hold '"' and '/'.
  response.body = body.dump(-1, ' ', true, Json::error_handler_t::replace);
  return response;
}

// The secret of "Bearer SECRET"; empty when there is none.
std::string Bearer(std::string_view authorization) {
  constexpr std::string_view Scheme = "Bearer ";
  // The scheme is matched case-sensitively with one space, so "bearer KEY" counts as no secret.
  if (!authorization.starts_with(Scheme)) return "";
  return std::string(authorization.substr(Scheme.size()));
}

Json ClaimJson(const ReplayClaim& claim) {
  return Json{{"score", claim.score}, {"stage", claim.stage}, {"retries", claim.retries}};
}

// A run's score only once it is proven: before, the file's claim, named as
// one; after a check that played it and found it short, what it reached.
Json RunJson(const RunRecord& run) {
  // A name left empty is sent as null rather than as "".
  Json json{{"id", run.id},         {"name", run.name.empty() ? Json(nullptr) : Json(run.name)},
            {"status", StatusText(run.status)}, {"reason", run.reason},
            {"frames", run.frames}, {"submitted", Date(run.submitted)},
            {"hidden", run.hidden}};
  if (run.frames > 0) json["claim"] = ClaimJson(run.claim);
  if (run.status == RunStatus::Verified) {
    json["score"] = run.score;
    json["stage"] = run.stage;
    json["retries"] = run.retries;
  } else if (run.played) {
    json["reached"] = ClaimJson(ReplayClaim{run.score, run.stage, run.retries});
  }
  return json;
}

}  // namespace

ApiResponse ErrorResponse(int status, std::string_view message) { return Answer(status, Json{{"error", message}}); }

std::shared_ptr<const PageFiles> Api::Page() {
  constexpr auto LookEvery = std::chrono::seconds(3);
  const std::lock_guard<std::mutex> hold(pageLock_);
  // Once a page is held, or with no findPage, it is returned without looking again; a page once
  // found is kept for good.
  if (options_.page || !options_.findPage) return options_.page;
  const auto now = std::chrono::steady_clock::now();
  // Between looks every caller gets none, so a page built just now can wait up to three seconds
  // before it is served.
  if (now < nextPageLook_) return nullptr;
  nextPageLook_ = now + LookEvery;
  options_.page = options_.findPage();
  return options_.page;
}

ApiResponse Api::Handle(const ApiRequest& request) {
  try {
    // With no '?', find gives npos, substr takes the whole target as the path, and the query stays
    // empty.
    const size_t question = request.target.find('?');
    const std::string path = request.target.substr(0, question);
    const std::string query = question == std::string::npos ? "" : request.target.substr(question + 1);
    constexpr std::string_view Runs = "/api/runs/";
    constexpr std::string_view Names = "/api/names/";
    constexpr std::string_view Stages = "/api/stages/";
    constexpr std::string_view Play = "/play/";
    const bool get = request.method == "GET";
    if (path == "/api/runs") {
      return request.method == "POST" ? Submit(request, query) : ErrorResponse(405, "submit a run with POST");
    }
    if (path == "/api/board") {
      return get ? BoardOf(query, BoardKind::Game, 0) : ErrorResponse(405, "read the board with GET");
    }
    if (path.starts_with(Stages)) {
      const auto board = StageBoardOf(std::string_view(path).substr(Stages.size()), query);
      if (!board) return ErrorResponse(404, "no such stage board: /api/stages/1 to 11, by=points or time");
      return get ? BoardOf(query, board->second, board->first) : ErrorResponse(405, "read a board with GET");
    }
    if (path.starts_with(Names)) {
      const auto name = PercentDecoded(std::string_view(path).substr(Names.size()), false);
      if (!name) return ErrorResponse(404, "no such name");
      return get ? NameOf(*name) : ErrorResponse(405, "read a name with GET");
    }
    if (path.starts_with(Runs)) {
      // For "/api/runs/ID/replay" id is "ID" and rest "/replay"; any other rest falls through to
      // the 404 at the end, since the path starts with /api/.
      std::string_view rest = std::string_view(path).substr(Runs.size());
      const std::string id(rest.substr(0, rest.find('/')));
      rest.remove_prefix(id.size());
      if (!IsRunId(id)) return ErrorResponse(404, "no such run");
      if (rest.empty()) return get ? RunOf(id) : ErrorResponse(405, "read a run with GET");
      if (rest == "/replay") return get ? ReplayOf(id) : ErrorResponse(405, "read a replay with GET");
      if (rest == "/hide") return request.method == "POST" ? Hide(request, id) : ErrorResponse(405, "hide a run with POST");
    }
    if (path == "/play") {
      ApiResponse moved = ErrorResponse(301, "the game's page is at /play/");
      moved.headers.emplace_back("Location", "/play/");
      return moved;
    }
    if (path.starts_with(Play)) {
      const std::shared_ptr<const PageFiles> page = Page();
      if (!page) return ErrorResponse(404, "this board serves no game page");
      if (!get) return ErrorResponse(405, "read the game's page with GET");
      const auto file = PercentDecoded(std::string_view(path).substr(Play.size()), false);
      return file ? ServePage(*page, request, *file) : ErrorResponse(404, "the page has no such file");
    }
    // Paths outside /api/ go to the HTML pages, told whether a game page is there to link to.
    if (!path.starts_with("/api/")) return HandlePage(store_, request, Page() != nullptr);
    return ErrorResponse(404, "no such page");
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "talvera-board: %s %s: %s\n", request.method.c_str(), request.target.c_str(), failure.what());
  } catch (...) {
    std::fprintf(stderr, "talvera-board: %s %s: an unknown failure\n", request.method.c_str(), request.target.c_str());
  }
  return ErrorResponse(500, "the board failed; try again later");
}

ApiResponse Api::Submit(const ApiRequest& request, const std::string& query) {
  // These checks come before the rate limit, so a request refused for its encoding, size or name
  // takes nothing from the client's bucket.
  if (!request.contentEncoding.empty() && request.contentEncoding != "identity") {
    return ErrorResponse(415, "send the replay file as it is, without Content-Encoding");
  }
  if (request.body.size() > MostReplayBytes) return ErrorResponse(413, "a replay file is far smaller");
  const auto name = QueryValue(query, "name");
  if (!name || !IsBoardName(*name)) {
    return ErrorResponse(400, "the name must be 1 to 9 characters of the game's name alphabet");
  }
  if (!rate_.Take(request.client, NowMilliseconds())) {
    ApiResponse response = ErrorResponse(429, "too many submissions from this address; wait a minute");
    response.headers.emplace_back("Retry-After", "60");
    return response;
  }
  Submission submission;
  submission.admission = Admit(request.body);
  // An admitted replay is named by the hash of its canonical form, so two files of the same game
  // that differ only in bytes get one id; a file not admitted is named by its raw bytes.
  if (submission.admission.replay) {
    // The game as the game writes it: the same game is the same run, in
    // whatever bytes it came.
    submission.replay = CanonicalReplay(*submission.admission.replay);
    submission.id = RunId(submission.replay);
  } else {
    submission.id = RunId(request.body);
  }
  submission.name = *name;
  // The client is kept as its group, the same key the rate limiter counts by.
  submission.client = AddressGroup(request.client);
  const std::string key = Bearer(request.authorization);
  if (!key.empty()) submission.keyHash = SecretHash(key);
  // A new key is made for every submission, but it is sent back only when the store answers that
  // this submission claimed the name.
  const std::string newKey = NewPlayerKey();
  submission.newKeyHash = SecretHash(newKey);
  submission.now = NowMilliseconds();
  const SubmitAnswer answer =
      store_.Submit(submission, QueueBounds{options_.mostWaiting, options_.mostWaitingPerClient});
  switch (answer.result) {
    case SubmitResult::WrongKey:
      // No key sent gives 401 asking for one; a key sent but wrong gives 403.
      return key.empty() ? ErrorResponse(401, "this name is taken: send its key as Authorization: Bearer KEY")
                         : ErrorResponse(403, "this is not the name's key");
    case SubmitResult::QueueFull: {
      ApiResponse response = ErrorResponse(503, "the board has too many runs to check; try again soon");
      response.headers.emplace_back("Retry-After", "30");
      return response;
    }
    case SubmitResult::ShareFull: {
      ApiResponse response =
          ErrorResponse(429, "this address or name has as many runs waiting to be checked as one may; send more "
                             "once they are checked");
      response.headers.emplace_back("Retry-After", "30");
      return response;
    }
    case SubmitResult::Known:
      // A known run under another name is a 409; a known run under the same name, or with no name,
      // is answered with 202 as a new one is.
      if (!answer.run.name.empty() && answer.run.name != submission.name) {
        ApiResponse response = Answer(409, Json{{"error", "this game is already on the board as " + answer.run.name},
                                                {"id", answer.run.id},
                                                {"name", answer.run.name}});
        return response;
      }
      break;
    case SubmitResult::Stored:
      break;
  }
  Json body{{"id", answer.run.id}, {"status", StatusText(answer.run.status)}};
  if (!answer.run.reason.empty()) body["reason"] = answer.run.reason;
  if (answer.claimedName) body["key"] = newKey;
  return Answer(202, body);
}

ApiResponse Api::RunOf(const std::string& id) {
  const auto run = store_.Run(id);
  if (!run) return ErrorResponse(404, "no such run");
  Json json = RunJson(*run);
  if (run->status == RunStatus::Verified) {
    Json splits = Json::array();
    for (const StageSplit& split : store_.SplitsOf(id)) {
      splits.push_back(Json{{"stage", split.stage},     {"points", split.points}, {"frames", split.frames},
                            {"retries", split.retries}, {"cleared", split.cleared}});
    }
    json["splits"] = splits;  // empty while the run waits to be checked again for them
  }
  return Answer(200, json);
}

ApiResponse Api::ReplayOf(const std::string& id) {
  const auto replay = store_.Replay(id);
  if (!replay) return ErrorResponse(404, "no such run");
  ApiResponse response;
  response.contentType = "text/plain; charset=utf-8";
  response.body = *replay;
  // A run is its file: the same id is the same bytes for ever.
  response.headers.emplace_back("ETag", "\"" + id + "\"");
  response.headers.emplace_back("Cache-Control", "public, max-age=31536000, immutable");
  return response;
}

std::optional<BoardRequest> BoardRequestOf(std::string_view query, BoardKind kind, int stage, std::int64_t now,
                                           std::int64_t mostRows, std::string* why) {
  // fail writes the reason only where the caller gave somewhere for it, and yields none.
  const auto fail = [why](const char* reason) -> std::optional<BoardRequest> {
    if (why != nullptr) *why = reason;
    return std::nullopt;
  };
  BoardRequest request;
  request.board = WhichBoard{kind, stage, Period::All, now};
  const auto period = QueryValue(query, "period");
  // No period, or "all", keeps All; any other word fails.
  if (period && *period == "day") {
    request.board.period = Period::Day;
  } else if (period && *period == "week") {
    request.board.period = Period::Week;
  } else if (period && *period != "all") {
    return fail("period is day, week or all");
  }
  const auto offset = Number(query, "offset", 0, 0, MostBoardOffset);
  const auto limit = Number(query, "limit", mostRows, 1, mostRows);
  const auto afterText = QueryValue(query, "after");
  if (afterText) request.after = BoardKeyOf(*afterText);
  // after and offset together fail even when both are well-formed, and so does an after that
  // BoardKeyOf cannot read.
  if (!offset || !limit || (afterText && !request.after) || (afterText && QueryValue(query, "offset"))) {
    return fail("offset from 0 or after a row's \"next\", and limit from 1 to 100");
  }
  request.offset = *offset;
  request.limit = *limit;
  return request;
}

BoardPage ReadBoard(Store& store, const BoardRequest& request) {
  // A key from a row's "next" is read from that row on; offset counts only without one.
  return request.after ? store.BoardAfter(request.board, *request.after, request.limit)
                       : store.Board(request.board, request.offset, request.limit);
}

std::optional<std::pair<int, BoardKind>> StageBoardOf(std::string_view number, std::string_view query) {
  int stage = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), stage);
  // from_chars must use the whole text and give 1 to StageCount: "3" is stage 3, while "3a", "+3"
  // and "" fail.
  if (error != std::errc() || end != number.data() + number.size() || stage < 1 || stage > StageCount) {
    return std::nullopt;
  }
  const auto by = QueryValue(query, "by");
  // No by, or by=points, is the points board; any value but points or time names none.
  if (!by || *by == "points") return std::pair{stage, BoardKind::StagePoints};
  if (*by == "time") return std::pair{stage, BoardKind::StageTime};
  return std::nullopt;
}

ApiResponse Api::BoardOf(const std::string& query, BoardKind kind, int stage) {
  std::string why;
  const auto request = BoardRequestOf(query, kind, stage, NowMilliseconds(), 100, &why);
  if (!request) return ErrorResponse(400, why);
  const BoardPage page = ReadBoard(store_, *request);
  Json runs = Json::array();
  // Places count on from the page's first place, so after the loop `place` is the place of the row
  // after the last one shown.
  std::int64_t place = page.firstPlace;
  for (const BoardRow& row : page.rows) {
    const RunRecord& run = row.run;
    Json json{{"place", place++}, {"name", run.name}, {"id", run.id}, {"date", Date(run.submitted)}};
    if (kind == BoardKind::Game) {
      json["score"] = run.score;
      json["stage"] = run.stage;
    } else if (kind == BoardKind::StagePoints) {
      json["points"] = row.value;
    } else {
      // A time board's value is the negated frames, turned back positive here.
      json["frames"] = -row.value;
    }
    json["retries"] = row.retries;
    runs.push_back(std::move(json));
  }
  Json body{{"total", page.total}, {"runs", runs}};
  // Where the next page starts: as cheap to read as this one, however deep.
  if (!page.rows.empty() && place <= page.total) body["next"] = BoardKeyText(page.rows.back().Key());
  return Answer(200, body);
}

ApiResponse Api::NameOf(const std::string& name) {
  if (!IsStoredBoardName(name)) return ErrorResponse(404, "no such name");
  const std::vector<RunRecord> runs = store_.RunsOfName(name);
  // A name whose runs are all hidden still answers 200 with an empty list; only a name with no
  // runs at all is a 404.
  if (runs.empty()) return ErrorResponse(404, "no such name");
  Json list = Json::array();
  for (const RunRecord& run : runs) {
    if (!run.hidden) list.push_back(RunJson(run));
  }
  const auto place = store_.PlaceOf(name);
  return Answer(200, Json{{"name", name}, {"place", place ? Json(*place) : Json(nullptr)}, {"runs", list}});
}

ApiResponse Api::Hide(const ApiRequest& request, const std::string& id) {
  const std::string token = Bearer(request.authorization);
  if (token.empty()) return ErrorResponse(401, "hiding a run needs the admin token: Authorization: Bearer TOKEN");
  // With no admin hash kept, every token is refused; otherwise the token's hash is compared with
  // the kept one through SameSecretHash.
  if (options_.adminTokenHash.empty() || !SameSecretHash(SecretHash(token), options_.adminTokenHash)) {
    return ErrorResponse(403, "this is not the admin token");
  }
  if (!store_.Hide(id)) return ErrorResponse(404, "no such run");
  return Answer(200, Json{{"id", id}, {"hidden", true}});
}

}  // namespace board
