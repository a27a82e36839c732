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
                          const std::string& encoding = "", const std::string& client = "192.0.2.1") {
    return api.Handle(board::ApiRequest{method, target, body, authorization, encoding, client});
  }
  // The replay as the board keeps it, and names it.
  static std::string Canonical(const std::string& text) { return board::CanonicalReplay(*board::Admit(text).replay); }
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
  // The id is of the game alone, as the game writes it: not of the name, not of the bytes as sent.
  EXPECT_EQ(id, board::RunId(Canonical(replay)));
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
  EXPECT_EQ(file.body, Canonical(replay));
  EXPECT_EQ(file.headers.at(0), (std::pair<std::string, std::string>{"ETag", "\"" + id + "\""}));

  // Another file under the name: only with the name's key.
  std::string other = replay;
  other.insert(other.find("claim score ") + 12, "1");
  EXPECT_EQ(Call(api, "POST", "/api/runs?name=r.v%22k", other).status, 401);
  EXPECT_EQ(Call(api, "POST", "/api/runs?name=r.v%22k", other, "Bearer " + std::string(64, '0')).status, 403);
  const auto keyed = Call(api, "POST", "/api/runs?name=r.v%22k", other, "Bearer " + key);
  EXPECT_EQ(keyed.status, 202) << keyed.body;
  CheckAll();
  // A rejected run shows what the game reached, and its claim only as a claim.
  const Json forged = Body(Call(api, "GET", "/api/runs/" + Body(keyed)["id"].get<std::string>()));
  EXPECT_EQ(forged["status"], "rejected");
  EXPECT_EQ(forged["reason"], board::RejectionText(board::Rejection::ClaimNotReached));
  EXPECT_FALSE(forged.contains("score"));
  EXPECT_EQ(forged["reached"]["score"], run["score"]);
  EXPECT_EQ(forged["claim"]["score"], std::stoi("1" + std::to_string(run["score"].get<int>())));
  const auto forgedPage = Call(api, "GET", "/runs/" + Body(keyed)["id"].get<std::string>());
  EXPECT_NE(forgedPage.body.find("claimed, unproven"), std::string::npos);
  EXPECT_EQ(forgedPage.body.find("<dt>score</dt>"), std::string::npos);
}

// One game is one run, in whatever bytes it comes: sent again under its
// own name it is the same run, under another it is said to be there
// already, and a hidden game stays hidden.
TEST_F(BoardApi, TheSameGameInOtherBytesIsTheSameRun) {
  board::ApiOptions options;
  options.adminTokenHash = board::SecretHash("the operator's token");
  board::Api api(*store, options);
  const auto first = Call(api, "POST", "/api/runs?name=ann", replay);
  ASSERT_EQ(first.status, 202);
  const std::string id = Body(first)["id"];
  std::string crlf;
  for (char ch : replay) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  const auto again = Call(api, "POST", "/api/runs?name=ann", crlf, "Bearer " + Body(first)["key"].get<std::string>());
  EXPECT_EQ(again.status, 202);
  EXPECT_EQ(Body(again)["id"], id);
  const auto other = Call(api, "POST", "/api/runs?name=bob", crlf);
  EXPECT_EQ(other.status, 409);
  EXPECT_EQ(Body(other)["error"], "this game is already on the board as ann");
  EXPECT_EQ(Call(api, "GET", "/api/names/bob").status, 404);  // bob was not claimed

  CheckAll();
  ASSERT_EQ(Call(api, "POST", "/api/runs/" + id + "/hide", "", "Bearer the operator's token").status, 200);
  EXPECT_EQ(Call(api, "POST", "/api/runs?name=cy", replay.substr(0, replay.size() - 1)).status, 409);
  EXPECT_EQ(Body(Call(api, "GET", "/api/board"))["total"], 0);
}

// A file that is no replay claims no name, is not kept, and is not checked;
// its hash and reason can be read for a while.
TEST_F(BoardApi, AFileThatIsNoReplayIsARecordOnly) {
  board::Api api(*store, board::ApiOptions{});
  const auto refused = Call(api, "POST", "/api/runs?name=ann", "not a replay");
  ASSERT_EQ(refused.status, 202);
  EXPECT_EQ(Body(refused)["status"], "rejected");
  EXPECT_FALSE(Body(refused).contains("key"));
  const std::string id = Body(refused)["id"];
  const Json run = Body(Call(api, "GET", "/api/runs/" + id));
  EXPECT_EQ(run["status"], "rejected");
  EXPECT_TRUE(run["name"].is_null());
  EXPECT_FALSE(run.contains("score"));
  EXPECT_FALSE(run.contains("claim"));
  EXPECT_EQ(Call(api, "GET", "/api/runs/" + id + "/replay").status, 404);
  EXPECT_EQ(Call(api, "GET", "/api/names/ann").status, 404);
  const auto page = Call(api, "GET", "/runs/" + id);
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.body.find("watch"), std::string::npos);
  EXPECT_EQ(page.body.find("/replay"), std::string::npos);
  EXPECT_EQ(store->Waiting(), 0);
  // ann is anyone's still.
  EXPECT_TRUE(Body(Call(api, "POST", "/api/runs?name=ann", replay, "", "", "192.0.2.2")).contains("key"));
}

// Pages by offset and after a row agree, and a page past the end is empty.
TEST_F(BoardApi, TheBoardIsReadByOffsetOrAfterARow) {
  board::ApiOptions options;
  options.submissionsPerMinute = 1000;
  board::Api api(*store, options);
  const size_t claim = replay.find("claim score ") + 12;
  for (int i = 0; i < 5; ++i) {
    std::string other = replay;
    if (i > 0) other.insert(claim, std::to_string(i));  // claims it does not reach: rejected
    ASSERT_EQ(Call(api, "POST", "/api/runs?name=n" + std::to_string(i), other).status, 202);
  }
  CheckAll();
  const Json whole = Body(Call(api, "GET", "/api/board?limit=100"));
  ASSERT_EQ(whole["total"], 1);
  EXPECT_FALSE(whole.contains("next"));
  const Json empty = Body(Call(api, "GET", "/api/board?offset=100000000000"));
  EXPECT_EQ(empty["total"], 1);
  EXPECT_TRUE(empty["runs"].empty());
  const struct {
    const char* query;
    int status;
  } cases[] = {{"after=1.0.2.", 400}, {"after=x", 400}, {"after=1.0.2.ab&offset=1", 400},
               {"after=2147483647.0.0.00", 200}, {"offset=1000000000001", 400}};
  for (const auto& c : cases) {
    EXPECT_EQ(Call(api, "GET", std::string("/api/board?") + c.query).status, c.status) << c.query;
  }
  const Json first = Body(Call(api, "GET", "/api/board?after=2147483647.0.0.00"));
  ASSERT_EQ(first["runs"].size(), 1u);
  EXPECT_EQ(first["runs"][0]["place"], 1);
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
  const auto namePage = Call(api, "GET", "/names/a%22b%2Fc");
  EXPECT_NE(namePage.body.find("<h2>The runs of <span class=\"name\">a&quot;b/c</span></h2>"), std::string::npos)
      << namePage.body;
  EXPECT_EQ(namePage.body.find("a\"b"), std::string::npos);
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

// The stages' boards and the periods through the API and the pages: a
// verified game stands on the board of the stage it played, today and this
// week as for all time, and its run shows its stages.
TEST_F(BoardApi, EachStagesBoardAndTodaysAreRead) {
  board::Api api(*store, board::ApiOptions{});
  const std::string id = Body(Call(api, "POST", "/api/runs?name=ann", replay))["id"];
  CheckAll();
  const Json run = Body(Call(api, "GET", "/api/runs/" + id));
  ASSERT_EQ(run["splits"].size(), 1u);
  EXPECT_EQ(run["splits"][0]["stage"], 1);
  EXPECT_EQ(run["splits"][0]["points"], run["score"]);
  EXPECT_EQ(run["splits"][0]["cleared"], false);
  const Json points = Body(Call(api, "GET", "/api/stages/1"));
  ASSERT_EQ(points["total"], 1);
  EXPECT_EQ(points["runs"][0]["name"], "ann");
  EXPECT_EQ(points["runs"][0]["points"], run["score"]);
  EXPECT_EQ(Body(Call(api, "GET", "/api/stages/1?by=time"))["total"], 0);  // not cleared
  EXPECT_EQ(Body(Call(api, "GET", "/api/stages/2"))["total"], 0);
  EXPECT_EQ(Body(Call(api, "GET", "/api/board?period=day"))["total"], 1);
  EXPECT_EQ(Body(Call(api, "GET", "/api/stages/1?by=points&period=week"))["total"], 1);
  const struct {
    const char* target;
    int status;
  } cases[] = {{"/api/stages/0", 404}, {"/api/stages/12", 404}, {"/api/stages/1?by=speed", 404},
               {"/api/stages/x", 404}, {"/api/board?period=month", 400}, {"/api/stages/11?by=time", 200},
               {"/stages/1?period=day", 200}, {"/stages/1?by=time", 200}, {"/stages/12", 404},
               {"/?period=week", 200}};
  for (const auto& c : cases) EXPECT_EQ(Call(api, "GET", c.target).status, c.status) << c.target;
  const auto page = Call(api, "GET", "/stages/1");
  EXPECT_NE(page.body.find("pluto"), std::string::npos);
  EXPECT_NE(page.body.find("/names/ann"), std::string::npos);
  EXPECT_NE(Call(api, "GET", "/runs/" + id).body.find("Its stages"), std::string::npos);
  const auto front = Call(api, "GET", "/");
  EXPECT_NE(front.body.find("Today's best"), std::string::npos);
  EXPECT_NE(front.body.find("/stages/11"), std::string::npos);
}

// The rate is a bucket of a minute's worth that fills evenly: what was
// spent comes back a submission at a time, however the clock's minutes
// fall, and each client (an IPv6 client by its /64) has its own.
TEST(BoardRate, ABucketThatFillsEvenlyForEachClient) {
  constexpr std::int64_t Start = 7 * 60'000 - 100;  // a tenth of a second before a minute's edge
  board::RateLimiter rate(60);
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(rate.Take("198.51.100.1", Start)) << i;
  const struct {
    const char* client;
    std::int64_t after;  // milliseconds after Start
    bool taken;
  } steps[] = {
      {"198.51.100.1", 0, false},     {"198.51.100.1", 150, false},  // the minute's edge gives nothing back
      {"198.51.100.1", 999, false},   {"198.51.100.1", 1000, true},  // a second gives one
      {"198.51.100.1", 1000, false},  {"198.51.100.2", 1000, true},  // another client is apart
      {"198.51.100.1", 61000, true},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(rate.Take(step.client, Start + step.after), step.taken) << step.client << " +" << step.after;
  }
  // A long rest fills the bucket and no more: a minute's worth, then nothing.
  int taken = 0;
  while (rate.Take("198.51.100.1", Start + 3'600'000)) ++taken;
  EXPECT_EQ(taken, 60);

  // An IPv6 client counts by its /64.
  board::RateLimiter one(1);
  EXPECT_TRUE(one.Take("2001:db8:1:2::1", 0));
  EXPECT_FALSE(one.Take("2001:db8:1:2:ffff::9", 0));
  EXPECT_TRUE(one.Take("2001:db8:1:3::1", 0));
  // Clients whose buckets filled again are forgotten.
  EXPECT_EQ(one.Remembered(), 2u);
  EXPECT_TRUE(one.Take("192.0.2.1", 10 * 60'000));
  EXPECT_EQ(one.Remembered(), 1u);
}

}  // namespace
