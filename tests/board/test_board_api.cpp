// The board's JSON API over a real store, apart from HTTP: what each request
// is answered, every failure a status and a one-line error.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "board/api.h"
#include "board/store.h"
#include "board/worker.h"
#include "tests/board/board_fixture.h"
#include "tests/test_support.h"

namespace {

using Json = nlohmann::json;

class BoardApi : public ::testing::Test {
 protected:
  ScratchFolder folder;
  std::string replay = ShortGameReplay();
  std::unique_ptr<board::Store> store = board::OpenSqliteStore("board.sqlite");

  board::ApiResponse Call(board::Api& api, const std::string& method, const std::string& target,
                          const std::string& body = "", const std::string& authorization = "",
                          const std::string& encoding = "") {
    return api.Handle(board::ApiRequest{method, target, body, authorization, encoding, "192.0.2.1"});
  }
  static Json Body(const board::ApiResponse& response) { return Json::parse(response.body); }
  void CheckAll() {
    const std::atomic<bool> stop{false};
    board::RunWorker(*store, board::WorkerOptions{}, stop, true);
  }
};

TEST_F(BoardApi, ARunIsTakenCheckedAndRankedAndItsNameKeptByItsKey) {
  board::Api api(*store, board::ApiOptions{});
  const auto first = Call(api, "POST", "/api/runs?name=r.v%22k", replay);
  ASSERT_EQ(first.status, 202) << first.body;
  const Json taken = Body(first);
  const std::string id = taken["id"];
  EXPECT_EQ(id.size(), 64u);
  EXPECT_EQ(taken["status"], "queued");
  const std::string key = taken["key"];
  EXPECT_EQ(key.size(), 64u);

  // The same file again: the same run, and no key this time.
  const auto again = Call(api, "POST", "/api/runs?name=r.v%22k", replay);
  EXPECT_EQ(again.status, 202);
  EXPECT_EQ(Body(again)["id"], id);
  EXPECT_FALSE(Body(again).contains("key"));

  EXPECT_TRUE(Body(Call(api, "GET", "/api/names/r.v%22k"))["place"].is_null());  // not yet on the board
  CheckAll();
  const Json run = Body(Call(api, "GET", "/api/runs/" + id));
  EXPECT_EQ(run["status"], "verified");
  EXPECT_EQ(run["name"], "r.v\"k");
  EXPECT_GT(run["score"].get<int>(), 0);
  const Json page = Body(Call(api, "GET", "/api/board?offset=0&limit=10"));
  EXPECT_EQ(page["total"], 1);
  EXPECT_EQ(page["runs"][0]["place"], 1);
  EXPECT_EQ(page["runs"][0]["id"], id);
  const Json name = Body(Call(api, "GET", "/api/names/r.v%22k"));
  EXPECT_EQ(name["runs"].size(), 1u);
  EXPECT_EQ(name["place"], 1);

  const auto file = Call(api, "GET", "/api/runs/" + id + "/replay");
  EXPECT_EQ(file.status, 200);
  EXPECT_EQ(file.body, replay);
  EXPECT_EQ(file.headers.at(0), (std::pair<std::string, std::string>{"ETag", "\"" + id + "\""}));

  // Another file under the name: only with the name's key.
  std::string other = replay;
  other.insert(other.find("claim score ") + 12, "1");
  EXPECT_EQ(Call(api, "POST", "/api/runs?name=r.v%22k", other).status, 401);
  EXPECT_EQ(Call(api, "POST", "/api/runs?name=r.v%22k", other, "Bearer " + std::string(64, '0')).status, 403);
  const auto keyed = Call(api, "POST", "/api/runs?name=r.v%22k", other, "Bearer " + key);
  EXPECT_EQ(keyed.status, 202) << keyed.body;
  CheckAll();
  const Json forged = Body(Call(api, "GET", "/api/runs/" + Body(keyed)["id"].get<std::string>()));
  EXPECT_EQ(forged["status"], "rejected");
  EXPECT_EQ(forged["reason"], board::RejectionText(board::Rejection::ClaimNotReached));
}

TEST_F(BoardApi, EveryRefusalIsAStatusAndOneLine) {
  board::ApiOptions options;
  options.mostWaiting = 1;
  options.submissionsPerMinute = 3;
  board::Api api(*store, options);
  std::string second = replay;
  second.insert(second.find("claim score ") + 12, "2");
  const struct {
    std::string method, target, body, encoding;
    int status;
  } cases[] = {
      {"POST", "/api/runs", replay, "", 400},                       // no name
      {"POST", "/api/runs?name=", replay, "", 400},
      {"POST", "/api/runs?name=ABC", replay, "", 400},              // not in the alphabet
      {"POST", "/api/runs?name=abcdefghij", replay, "", 400},
      {"POST", "/api/runs?name=a%2", replay, "", 400},              // a broken escape
      {"POST", "/api/runs?name=ann", replay, "gzip", 415},
      {"POST", "/api/runs?name=ann", std::string(board::MostReplayBytes + 1, 'x'), "", 413},
      {"POST", "/api/runs?name=ann", replay, "", 202},
      {"POST", "/api/runs?name=bob", second, "", 503},              // one check waits already
      {"POST", "/api/runs?name=cy", "not a replay", "", 202},        // rejected at once, no check
      {"POST", "/api/runs?name=dee", replay + "x", "", 429},        // the fourth this minute
      {"GET", "/api/runs", "", "", 405},
      {"GET", "/api/runs/" + std::string(64, 'a'), "", "", 404},
      {"GET", "/api/runs/../../etc/passwd", "", "", 404},
      {"GET", "/api/runs/" + std::string(64, 'A'), "", "", 404},
      {"GET", "/api/board?limit=0", "", "", 400},
      {"GET", "/api/board?limit=101", "", "", 400},
      {"GET", "/api/board?offset=-1", "", "", 400},
      {"GET", "/api/board?offset=1x", "", "", 400},
      {"GET", "/api/names/nobody", "", "", 404},
      {"DELETE", "/api/board", "", "", 405},
      {"GET", "/api/passwd", "", "", 404},
  };
  for (const auto& c : cases) {
    const auto response = Call(api, c.method, c.target, c.body, "", c.encoding);
    EXPECT_EQ(response.status, c.status) << c.method << ' ' << c.target << ": " << response.body;
    const Json body = Body(response);
    if (c.status >= 400) {
      ASSERT_TRUE(body.contains("error")) << response.body;
      EXPECT_EQ(body["error"].get<std::string>().find('\n'), std::string::npos);
    }
    if (c.status == 503 || c.status == 429) {
      ASSERT_FALSE(response.headers.empty());
      EXPECT_EQ(response.headers[0].first, "Retry-After");
    }
  }
}

TEST_F(BoardApi, OnlyTheAdminTokenHidesARunAndAHiddenRunLeavesTheBoard) {
  board::ApiOptions options;
  options.adminTokenHash = board::SecretHash("the operator's token");
  board::Api api(*store, options);
  const std::string id = Body(Call(api, "POST", "/api/runs?name=ann", replay))["id"];
  CheckAll();
  ASSERT_EQ(Body(Call(api, "GET", "/api/board"))["total"], 1);
  EXPECT_EQ(Call(api, "POST", "/api/runs/" + id + "/hide").status, 401);
  EXPECT_EQ(Call(api, "POST", "/api/runs/" + id + "/hide", "", "Bearer the operator's").status, 403);
  EXPECT_EQ(Call(api, "POST", "/api/runs/" + std::string(64, 'b') + "/hide", "", "Bearer the operator's token").status,
            404);
  EXPECT_EQ(Call(api, "POST", "/api/runs/" + id + "/hide", "", "Bearer the operator's token").status, 200);
  EXPECT_EQ(Body(Call(api, "GET", "/api/board"))["total"], 0);
  EXPECT_TRUE(Body(Call(api, "GET", "/api/runs/" + id))["hidden"]);

  // A board started without a token hides nothing.
  board::Api closed(*store, board::ApiOptions{});
  EXPECT_EQ(Call(closed, "POST", "/api/runs/" + id + "/hide", "", "Bearer ").status, 401);
  EXPECT_EQ(Call(closed, "POST", "/api/runs/" + id + "/hide", "", "Bearer x").status, 403);
}

TEST_F(BoardApi, ThePagesEscapeWhatTheyShowAndLoadOnlyThemselves) {
  board::Api api(*store, board::ApiOptions{});
  const std::string id = Body(Call(api, "POST", "/api/runs?name=a%22b%2Fc", replay))["id"];
  const auto waiting = Call(api, "GET", "/runs/" + id);
  EXPECT_EQ(waiting.status, 200);
  EXPECT_NE(waiting.body.find("http-equiv=\"refresh\""), std::string::npos);  // looks again while it waits
  CheckAll();

  const auto page = Call(api, "GET", "/");
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
  EXPECT_NE(page.body.find("<a href=\"/names/a%22b%2Fc\">a&quot;b/c</a>"), std::string::npos) << page.body;
  EXPECT_EQ(page.body.find("a\"b"), std::string::npos);
  bool policy = false;
  for (const auto& [name, value] : page.headers) {
    policy = policy || (name == "Content-Security-Policy" && value.find("default-src 'none'") != std::string::npos &&
                        value.find("script-src 'self'") != std::string::npos);
  }
  EXPECT_TRUE(policy);

  const auto run = Call(api, "GET", "/runs/" + id);
  EXPECT_NE(run.body.find("status-verified"), std::string::npos);
  EXPECT_EQ(run.body.find("http-equiv=\"refresh\""), std::string::npos);
  const auto name = Call(api, "GET", "/names/a%22b%2Fc");
  EXPECT_EQ(name.status, 200);
  EXPECT_NE(name.body.find("Place 1 on the board."), std::string::npos) << name.body;
  EXPECT_EQ(Call(api, "GET", "/names/nobody").status, 404);
  EXPECT_EQ(Call(api, "GET", "/runs/" + std::string(64, '0')).status, 404);
  EXPECT_EQ(Call(api, "GET", "/board.js").contentType, "text/javascript; charset=utf-8");
  EXPECT_EQ(Call(api, "POST", "/").status, 404);
}

}  // namespace
