#include "board/api.h"

#include <openssl/rand.h>

#include <charconv>
#include <cstdio>
#include <ctime>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "board/page_files.h"
#include "board/pages.h"
#include "board/request_text.h"
#include "board/run_check.h"
#include "board/worker.h"

namespace board {

using Json = nlohmann::json;

bool RateLimiter::Take(const std::string& client, std::int64_t now) {
  const std::lock_guard<std::mutex> hold(lock_);
  const std::int64_t minute = now / 60'000;
  if (minute != minute_) {
    minute_ = minute;
    used_.clear();
  }
  int& used = used_[client];
  if (used >= perMinute_) return false;
  ++used;
  return true;
}

std::string SecretHash(const std::string& secret) { return RunId(secret); }

std::string NewPlayerKey() {
  unsigned char bytes[32];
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
  if (!authorization.starts_with(Scheme)) return "";
  return std::string(authorization.substr(Scheme.size()));
}

Json RunJson(const RunRecord& run) {
  return Json{{"id", run.id},           {"name", run.name},   {"status", StatusText(run.status)},
              {"reason", run.reason},   {"score", run.score}, {"stage", run.stage},
              {"retries", run.retries}, {"frames", run.frames}, {"submitted", Date(run.submitted)},
              {"hidden", run.hidden}};
}

}  // namespace

ApiResponse ErrorResponse(int status, std::string_view message) { return Answer(status, Json{{"error", message}}); }

ApiResponse Api::Handle(const ApiRequest& request) {
  try {
    const size_t question = request.target.find('?');
    const std::string path = request.target.substr(0, question);
    const std::string query = question == std::string::npos ? "" : request.target.substr(question + 1);
    constexpr std::string_view Runs = "/api/runs/";
    constexpr std::string_view Names = "/api/names/";
    constexpr std::string_view Play = "/play/";
    const bool get = request.method == "GET";
    if (path == "/api/runs") {
      return request.method == "POST" ? Submit(request, query) : ErrorResponse(405, "submit a run with POST");
    }
    if (path == "/api/board") return get ? BoardOf(query) : ErrorResponse(405, "read the board with GET");
    if (path.starts_with(Names)) {
      const auto name = PercentDecoded(std::string_view(path).substr(Names.size()), false);
      if (!name) return ErrorResponse(404, "no such name");
      return get ? NameOf(*name) : ErrorResponse(405, "read a name with GET");
    }
    if (path.starts_with(Runs)) {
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
      if (!options_.page) return ErrorResponse(404, "this board serves no game page");
      if (!get) return ErrorResponse(405, "read the game's page with GET");
      const auto file = PercentDecoded(std::string_view(path).substr(Play.size()), false);
      return file ? ServePage(*options_.page, request, *file) : ErrorResponse(404, "the page has no such file");
    }
    if (!path.starts_with("/api/")) return HandlePage(store_, request, options_.page != nullptr);
    return ErrorResponse(404, "no such page");
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "talvera-board: %s %s: %s\n", request.method.c_str(), request.target.c_str(), failure.what());
  } catch (...) {
    std::fprintf(stderr, "talvera-board: %s %s: an unknown failure\n", request.method.c_str(), request.target.c_str());
  }
  return ErrorResponse(500, "the board failed; try again later");
}

ApiResponse Api::Submit(const ApiRequest& request, const std::string& query) {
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
  submission.id = RunId(request.body);
  submission.name = *name;
  submission.replay = request.body;
  const std::string key = Bearer(request.authorization);
  if (!key.empty()) submission.keyHash = SecretHash(key);
  const std::string newKey = NewPlayerKey();
  submission.newKeyHash = SecretHash(newKey);
  submission.admission = Admit(request.body);
  submission.now = NowMilliseconds();
  const SubmitAnswer answer = store_.Submit(submission, options_.mostWaiting);
  switch (answer.result) {
    case SubmitResult::WrongKey:
      return key.empty() ? ErrorResponse(401, "this name is taken: send its key as Authorization: Bearer KEY")
                         : ErrorResponse(403, "this is not the name's key");
    case SubmitResult::QueueFull: {
      ApiResponse response = ErrorResponse(503, "the board has too many runs to check; try again soon");
      response.headers.emplace_back("Retry-After", "30");
      return response;
    }
    case SubmitResult::Stored:
    case SubmitResult::Known:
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
  return Answer(200, RunJson(*run));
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

ApiResponse Api::BoardOf(const std::string& query) {
  const auto offset = Number(query, "offset", 0, 0, 100'000'000);
  const auto limit = Number(query, "limit", 100, 1, 100);
  if (!offset || !limit) return ErrorResponse(400, "offset from 0, limit from 1 to 100");
  const BoardPage page = store_.Board(*offset, *limit);
  Json runs = Json::array();
  std::int64_t place = *offset;
  for (const RunRecord& run : page.runs) {
    runs.push_back(Json{{"place", ++place},     {"name", run.name},       {"score", run.score},
                        {"stage", run.stage},   {"retries", run.retries}, {"id", run.id},
                        {"date", Date(run.submitted)}});
  }
  return Answer(200, Json{{"total", page.total}, {"runs", runs}});
}

ApiResponse Api::NameOf(const std::string& name) {
  if (!IsBoardName(name)) return ErrorResponse(404, "no such name");
  const std::vector<RunRecord> runs = store_.RunsOfName(name);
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
  if (options_.adminTokenHash.empty() || !SameSecretHash(SecretHash(token), options_.adminTokenHash)) {
    return ErrorResponse(403, "this is not the admin token");
  }
  if (!store_.Hide(id)) return ErrorResponse(404, "no such run");
  return Answer(200, Json{{"id", id}, {"hidden", true}});
}

}  // namespace board
