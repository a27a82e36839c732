// The board's stores, SQLite in a real file and PostgreSQL in a real server
// (tests/with_postgres.sh starts one; the ctest board_postgres runs these
// with it): submissions, names and their keys, the checks' leases and turns,
// the board and its pages, the sweep, and a store of the first version moved
// on in place, the same on both.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>
#include <pqxx/pqxx>
#include <string>
#include <thread>
#include <vector>

#include "board/store.h"
#include "tests/board/board_fixture.h"
#include "tests/test_support.h"

namespace {

using board::RunStatus;
using board::SubmitResult;

constexpr board::QueueBounds Plenty{10000, 10000};
const board::WhichBoard Game{};

// A run whose file passed its own checks, claiming `score`.
board::Submission Playable(const std::string& id, const std::string& name, int score, int retries,
                           std::int64_t now, const std::string& key = "", const std::string& client = "192.0.2.1",
                           int frames = 5000) {
  Replay replay;
  replay.frames = frames;
  replay.end = ReplayEnd::Result;
  replay.claim = ReplayClaim{score, 3, retries};
  board::Submission submission;
  submission.id = id;
  submission.name = name;
  submission.replay = "replay of " + id;
  submission.keyHash = key;
  submission.newKeyHash = "hash-of-new-key-for-" + id;
  submission.client = client;
  submission.admission.replay = replay;
  submission.now = now;
  return submission;
}

board::Submission Refused(const std::string& id, const std::string& name, std::int64_t now) {
  board::Submission submission = Playable(id, name, 0, 0, now);
  submission.admission = board::Admission{std::nullopt, board::Rejection::Damaged, ""};
  submission.replay = "not a replay " + id;
  return submission;
}

board::Verdict Reached(int score, int retries) { return board::Verdict{board::Rejection::None, {score, 3, retries}}; }

const char* PostgresUrl() { return std::getenv("TALVERA_TEST_POSTGRES"); }

// "sqlite" or "postgres".
class BoardStore : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (Postgres()) {
      if (PostgresUrl() == nullptr) GTEST_SKIP() << "no PostgreSQL: run under tests/with_postgres.sh";
      // Each test on empty tables.
      pqxx::connection connection(PostgresUrl());
      pqxx::work work(connection);
      work.exec("DROP TABLE IF EXISTS board_version, refusals, ranked_counts, ranked_bands, ranked_totals, ranked, splits, "
                "totals, best, jobs, runs, names");
      work.commit();
    }
    store = Open();
  }
  bool Postgres() const { return std::string(GetParam()) == "postgres"; }
  std::unique_ptr<board::Store> Open() {
    return Postgres() ? board::OpenPostgresStore(PostgresUrl(), 4) : board::OpenSqliteStore("board.sqlite", 4);
  }
  std::unique_ptr<board::Store> Reopened() {
    store.reset();
    return Open();
  }

  ScratchFolder folder;
  std::unique_ptr<board::Store> store;

  // Submits and verifies at once, as a worker would.
  void Ranked(const std::string& id, const std::string& name, int score, int retries, std::int64_t now) {
    const auto answer = store->Submit(Playable(id, name, score, retries, now, KeyOf(name)), Plenty);
    ASSERT_EQ(answer.result, SubmitResult::Stored) << id;
    if (answer.claimedName) keys_[name] = "hash-of-new-key-for-" + id;
    store->FinishJob(id, Reached(score, retries), now);
  }
  std::string KeyOf(const std::string& name) {
    if (keys_for_test.count(name) != 0) return keys_for_test[name];
    return keys_.count(name) != 0 ? keys_[name] : "";
  }
  std::map<std::string, std::string> keys_for_test;

  // The ids of the whole board, page by page.
  std::vector<std::string> WholeBoard() {
    std::vector<std::string> ids;
    for (const auto& row : store->Board(Game, 0, 100000).rows) ids.push_back(row.run.id);
    return ids;
  }

 private:
  std::map<std::string, std::string> keys_;
};

TEST_P(BoardStore, ANameIsClaimedByItsFirstRunAndTheSameGameIsTheSameRun) {
  const auto first = store->Submit(Playable("r1", "ann", 500, 0, 1000), Plenty);
  EXPECT_EQ(first.result, SubmitResult::Stored);
  EXPECT_TRUE(first.claimedName);
  EXPECT_EQ(first.run.status, RunStatus::Queued);
  EXPECT_EQ(first.run.claim.score, 500);

  // The same game again, under any name, with or without a key: the run as it stands.
  const auto again = store->Submit(Playable("r1", "bob", 900, 0, 2000), Plenty);
  EXPECT_EQ(again.result, SubmitResult::Known);
  EXPECT_EQ(again.run.name, "ann");
  EXPECT_EQ(store->Waiting(), 1);

  // Another run under the name needs the name's key.
  EXPECT_EQ(store->Submit(Playable("r2", "ann", 600, 0, 3000), Plenty).result, SubmitResult::WrongKey);
  EXPECT_EQ(store->Submit(Playable("r2", "ann", 600, 0, 3000, "hash-of-new-key-for-r2"), Plenty).result,
            SubmitResult::WrongKey);
  const auto keyed = store->Submit(Playable("r2", "ann", 600, 0, 3000, "hash-of-new-key-for-r1"), Plenty);
  EXPECT_EQ(keyed.result, SubmitResult::Stored);
  EXPECT_FALSE(keyed.claimedName);
  EXPECT_FALSE(store->Run("r3"));
  EXPECT_EQ(store->Replay("r2"), "replay of r2");
}

// A file refused by its own checks claims no name and leaves only its
// hash and reason; sent again it is the same record.
TEST_P(BoardStore, AFileRefusedBeforePlayKeepsNothingButItsReason) {
  const auto answer = store->Submit(Refused("x1", "ann", 1000), board::QueueBounds{0, 0});  // no room, none needed
  EXPECT_EQ(answer.result, SubmitResult::Stored);
  EXPECT_FALSE(answer.claimedName);
  EXPECT_EQ(answer.run.status, RunStatus::Rejected);
  EXPECT_EQ(answer.run.reason, board::RejectionText(board::Rejection::Damaged));
  EXPECT_EQ(store->Submit(Refused("x1", "bob", 2000), Plenty).result, SubmitResult::Known);
  const auto record = store->Run("x1");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->status, RunStatus::Rejected);
  EXPECT_EQ(record->name, "");
  EXPECT_EQ(record->submitted, 1000);
  EXPECT_FALSE(store->Replay("x1"));
  EXPECT_TRUE(store->RunsOfName("ann").empty());
  EXPECT_EQ(store->Waiting(), 0);
  // ann is still free: a run claims it without a key.
  EXPECT_TRUE(store->Submit(Playable("r1", "ann", 500, 0, 3000), Plenty).claimedName);
}

TEST_P(BoardStore, TheQueuesBoundsKeepNothingPastThem) {
  ASSERT_EQ(store->Submit(Playable("r1", "ann", 500, 0, 1000), board::QueueBounds{1, 1}).result, SubmitResult::Stored);
  EXPECT_EQ(store->Submit(Playable("r2", "bob", 500, 0, 1000), board::QueueBounds{1, 1}).result,
            SubmitResult::QueueFull);
  EXPECT_FALSE(store->Run("r2"));
  // bob was not claimed by the refused run: another claims it.
  EXPECT_TRUE(store->Submit(Playable("r3", "bob", 500, 0, 1000, "", "192.0.2.9"), board::QueueBounds{2, 1}).claimedName);

  // One client's share: its next is refused while others' pass.
  const board::QueueBounds share{100, 2};
  ASSERT_EQ(store->Submit(Playable("c1", "cy", 1, 0, 1000, "", "client-a"), share).result, SubmitResult::Stored);
  ASSERT_EQ(store->Submit(Playable("d1", "dee", 1, 0, 1000, "", "client-a"), share).result, SubmitResult::Stored);
  EXPECT_EQ(store->Submit(Playable("e1", "eve", 1, 0, 1000, "", "client-a"), share).result, SubmitResult::ShareFull);
  EXPECT_FALSE(store->Run("e1"));
  EXPECT_TRUE(store->Submit(Playable("e2", "eve", 1, 0, 1000, "", "client-b"), share).claimedName);
  // One name's share, from whatever client.
  ASSERT_EQ(store->Submit(Playable("e3", "eve", 1, 0, 1000, "hash-of-new-key-for-e2", "client-c"), share).result,
            SubmitResult::Stored);
  EXPECT_EQ(store->Submit(Playable("e4", "eve", 1, 0, 1000, "hash-of-new-key-for-e2", "client-d"), share).result,
            SubmitResult::ShareFull);
  // A check done gives its place back.
  const auto job = store->ClaimJob(2000, 1000);
  ASSERT_TRUE(job);
  store->FinishJob(job->runId, Reached(500, 0), 2000);
  EXPECT_EQ(store->Submit(Playable("e4", "eve", 1, 0, 1000, "hash-of-new-key-for-e2", "client-d"), share).result,
            job->runId == "e2" || job->runId == "e3" ? SubmitResult::Stored : SubmitResult::ShareFull);
}

// Claims go round the clients that wait, each check's turn as long as its
// game: a client that sent many long games does not hold back the next
// client's one short game.
TEST_P(BoardStore, ChecksTakeTurnsByClientAndByLength) {
  for (int i = 0; i < 5; ++i) {
    const std::string id = "flood" + std::to_string(i);
    ASSERT_EQ(store->Submit(Playable(id, "f" + std::to_string(i), 1, 0, 1000, "", "flooder", 400000), Plenty).result,
              SubmitResult::Stored);
  }
  ASSERT_EQ(store->Submit(Playable("p1", "pat", 1, 0, 1000, "", "player", 100000), Plenty).result, SubmitResult::Stored);
  ASSERT_EQ(store->Submit(Playable("p2", "pat", 1, 0, 1000, "hash-of-new-key-for-p1", "player", 100000), Plenty).result,
            SubmitResult::Stored);
  ASSERT_EQ(store->Submit(Playable("q1", "quin", 1, 0, 1000, "", "third", 100000), Plenty).result,
            SubmitResult::Stored);
  std::vector<std::string> order;
  while (const auto job = store->ClaimJob(5000, 1000)) {
    order.push_back(job->runId);
    store->FinishJob(job->runId, Reached(1, 0), 5000);
  }
  const std::vector<std::string> expected = {"flood0", "p1", "q1", "p2", "flood1", "flood2", "flood3", "flood4"};
  EXPECT_EQ(order, expected);
  // A newcomer while the flood waits goes before the rest of it.
  for (int i = 5; i < 8; ++i) {
    ASSERT_EQ(store->Submit(Playable("flood" + std::to_string(i), "f" + std::to_string(i), 1, 0, 1000, "", "flooder",
                                     400000), Plenty).result, SubmitResult::Stored);
  }
  ASSERT_TRUE(store->ClaimJob(6000, 1000));  // flood5, now being checked
  ASSERT_EQ(store->Submit(Playable("late", "lee", 1, 0, 1000, "", "latecomer", 100000), Plenty).result,
            SubmitResult::Stored);
  EXPECT_EQ(store->ClaimJob(6000, 1000)->runId, "late");
}

TEST_P(BoardStore, AChecksLeaseRunsOutUnlessItsWorkerKeepsItAndItsFirstOutcomeStands) {
  ASSERT_EQ(store->Submit(Playable("r1", "ann", 500, 0, 1000), Plenty).result, SubmitResult::Stored);
  ASSERT_EQ(store->Submit(Playable("r2", "bob", 700, 0, 1001), Plenty).result, SubmitResult::Stored);

  const auto first = store->ClaimJob(5000, 1000);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->runId, "r1");
  EXPECT_EQ(first->replay, "replay of r1");
  EXPECT_EQ(first->attempts, 0);
  const auto second = store->ClaimJob(5000, 1000);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->runId, "r2");
  EXPECT_FALSE(store->ClaimJob(5999, 1000));  // both held

  // r2's worker lives and keeps its lease; r1's died, and another takes it.
  EXPECT_TRUE(store->ExtendLease("r2", 9000));
  const auto retaken = store->ClaimJob(6000, 1000);
  ASSERT_TRUE(retaken);
  EXPECT_EQ(retaken->runId, "r1");
  EXPECT_EQ(retaken->attempts, 1);
  EXPECT_FALSE(store->ClaimJob(6999, 1000));  // r2 kept past its first lease

  store->FinishJob("r1", Reached(480, 1), 6100);
  EXPECT_FALSE(store->ExtendLease("r1", 20000));  // no longer waiting
  // The first worker comes back late with another outcome: nothing changes.
  store->FinishJob("r1", board::Verdict{board::Rejection::ClaimNotReached, {0, 0, 0}}, 6200);
  const auto run = store->Run("r1");
  ASSERT_TRUE(run);
  EXPECT_EQ(run->status, RunStatus::Verified);
  EXPECT_EQ(run->score, 480);
  EXPECT_EQ(run->retries, 1);
  EXPECT_EQ(store->Waiting(), 1);
  EXPECT_EQ(store->ClaimJob(100000, 1000)->runId, "r2");  // its keeper is gone too
}

// A rejected run keeps its claim apart from what the game reached, and
// only a check that played the game to its end tells what it reached.
TEST_P(BoardStore, ARejectedRunKeepsItsClaimApartFromWhatItReached) {
  ASSERT_EQ(store->Submit(Playable("r1", "ann", 2147483647, 0, 1000), Plenty).result, SubmitResult::Stored);
  ASSERT_EQ(store->Submit(Playable("r2", "bob", 700, 0, 1001), Plenty).result, SubmitResult::Stored);
  store->FinishJob("r1", board::Verdict{board::Rejection::ClaimNotReached, {300, 1, 2}}, 2000);
  store->FinishJob("r2", board::Verdict{board::Rejection::TooLong, {}}, 2000);
  const auto played = store->Run("r1");
  EXPECT_EQ(played->status, RunStatus::Rejected);
  EXPECT_TRUE(played->played);
  EXPECT_EQ(played->claim, (ReplayClaim{2147483647, 3, 0}));
  EXPECT_EQ((ReplayClaim{played->score, played->stage, played->retries}), (ReplayClaim{300, 1, 2}));
  const auto stopped = store->Run("r2");
  EXPECT_FALSE(stopped->played);
  EXPECT_EQ(stopped->claim.score, 700);
  EXPECT_EQ(store->Board(Game, 0, 10).total, 0);
}

TEST_P(BoardStore, TheBoardRanksEachNamesBestRunAndHiddenRunsLeaveIt) {
  Ranked("a1", "ann", 500, 2, 1000);
  Ranked("a2", "ann", 500, 1, 2000);  // as many points, fewer retries: ann's best
  Ranked("b1", "bob", 900, 0, 3000);
  Ranked("c1", "cy", 500, 1, 1500);   // ties with ann's best, and earlier
  ASSERT_EQ(store->Submit(Playable("d1", "dee", 9999, 0, 500), Plenty).result, SubmitResult::Stored);  // unverified

  auto page = store->Board(Game, 0, 100);
  EXPECT_EQ(page.total, 3);
  EXPECT_EQ(WholeBoard(), (std::vector<std::string>{"b1", "c1", "a2"}));
  EXPECT_EQ(store->Board(Game, 1, 1).rows.at(0).run.id, "c1");
  EXPECT_EQ(store->Board(Game, 1, 1).firstPlace, 2);
  EXPECT_TRUE(store->Board(Game, 3, 10).rows.empty());
  EXPECT_EQ(store->RunsOfName("ann").size(), 2u);

  EXPECT_TRUE(store->Hide("b1"));
  EXPECT_FALSE(store->Hide("zz"));
  EXPECT_TRUE(store->Hide("a2"));
  EXPECT_EQ(WholeBoard(), (std::vector<std::string>{"c1", "a1"}));  // ann's next best stands in
  store = Reopened();
  EXPECT_EQ(store->Board(Game, 0, 1).total, 2);
}

board::Verdict WithSplits(int score, std::vector<board::StageSplit> splits) {
  board::Verdict verdict{board::Rejection::None, {score, 0, 0}, std::move(splits)};
  for (const auto& split : verdict.splits) verdict.reached.stage += split.cleared ? 1 : 0;
  return verdict;
}

std::vector<std::string> NamesOn(board::Store& store, const board::WhichBoard& which) {
  std::vector<std::string> names;
  for (const auto& row : store.Board(which, 0, 100).rows) {
    names.push_back(row.run.name + ":" + std::to_string(row.value) + "/" + std::to_string(row.retries));
  }
  return names;
}

// Each stage has a board by points and one by the fastest clear, each name's
// best split there from any of its runs; and every board has its day and
// its week, by when the runs were verified.
TEST_P(BoardStore, EachStageAndEachPeriodHasItsBoard) {
  constexpr std::int64_t Day = 86'400'000;
  const std::int64_t monday = 20'438 * Day;  // 2025-12-15, a Monday
  using board::StageSplit;
  const auto verify = [&](const std::string& id, const std::string& name, std::int64_t at,
                          std::vector<StageSplit> splits) {
    int score = 0;
    for (const auto& split : splits) score += split.points;
    const auto answer = store->Submit(Playable(id, name, score, 0, at, KeyOf(name)), Plenty);
    ASSERT_EQ(answer.result, SubmitResult::Stored) << id;
    if (answer.claimedName) keys_for_test[name] = "hash-of-new-key-for-" + id;
    store->FinishJob(id, WithSplits(score, std::move(splits)), at);
  };
  keys_for_test.clear();
  verify("a1", "ann", monday + 1000, {{1, 300, 900, 0, true}, {2, 200, 0, 1, false}});
  verify("b1", "bob", monday + 2 * Day, {{1, 400, 1200, 2, true}, {2, 500, 700, 0, true}, {3, 10, 0, 0, false}});
  verify("c1", "cy", monday + 7 * Day, {{1, 300, 800, 0, true}});  // the next week
  verify("a2", "ann", monday + 7 * Day + 5, {{1, 100, 600, 3, true}});  // ann's fastest clear, fewer points

  using Which = board::WhichBoard;
  using board::BoardKind;
  using board::Period;
  const std::int64_t later = monday + 7 * Day + 10;
  EXPECT_EQ(NamesOn(*store, Which{BoardKind::StagePoints, 1, Period::All, later}),
            (std::vector<std::string>{"bob:400/2", "ann:300/0", "cy:300/0"}));
  EXPECT_EQ(NamesOn(*store, Which{BoardKind::StageTime, 1, Period::All, later}),
            (std::vector<std::string>{"ann:-600/3", "cy:-800/0", "bob:-1200/2"}));
  // A stage not cleared is on its points board, not its time board.
  EXPECT_EQ(NamesOn(*store, Which{BoardKind::StagePoints, 2, Period::All, later}),
            (std::vector<std::string>{"bob:500/0", "ann:200/1"}));
  EXPECT_EQ(NamesOn(*store, Which{BoardKind::StageTime, 2, Period::All, later}), (std::vector<std::string>{"bob:-700/0"}));
  EXPECT_EQ(NamesOn(*store, Which{BoardKind::StageTime, 3, Period::All, later}), std::vector<std::string>{});
  // The days and the weeks.
  EXPECT_EQ(NamesOn(*store, Which{BoardKind::Game, 0, Period::Week, monday}),
            (std::vector<std::string>{"bob:910/0", "ann:500/0"}));
  EXPECT_EQ(NamesOn(*store, Which{BoardKind::Game, 0, Period::Week, later}),
            (std::vector<std::string>{"cy:300/0", "ann:100/0"}));
  EXPECT_EQ(NamesOn(*store, Which{BoardKind::Game, 0, Period::Day, monday + 2 * Day + 7}),
            (std::vector<std::string>{"bob:910/0"}));
  EXPECT_EQ(NamesOn(*store, Which{BoardKind::StagePoints, 1, Period::Day, later}),
            (std::vector<std::string>{"cy:300/0", "ann:100/3"}));
  EXPECT_EQ(NamesOn(*store, Which{BoardKind::Game, 0, Period::All, later}),
            (std::vector<std::string>{"bob:910/0", "ann:500/0", "cy:300/0"}));
  EXPECT_EQ(store->SplitsOf("b1").size(), 3u);
  EXPECT_EQ(store->SplitsOf("b1")[1], (StageSplit{2, 500, 700, 0, true}));

  // A hidden run leaves every board it stood on; the name's next best stands in.
  ASSERT_TRUE(store->Hide("a2"));
  EXPECT_EQ(NamesOn(*store, Which{BoardKind::StageTime, 1, Period::All, later}),
            (std::vector<std::string>{"cy:-800/0", "ann:-900/0", "bob:-1200/2"}));
  EXPECT_EQ(NamesOn(*store, Which{BoardKind::Game, 0, Period::Week, later}), (std::vector<std::string>{"cy:300/0"}));
  EXPECT_EQ(store->Board(Which{BoardKind::StagePoints, 1, Period::Day, later}, 0, 10).total, 1);
}

// Every page of the board, by offset or after a row, and every name's
// place, agree with the board read whole: across bands of scores, ties on
// score and on retries, names that move up and names hidden.
TEST_P(BoardStore, APageAnywhereAndANamesPlaceAgreeWithTheWholeBoard) {
  struct Entry {
    int score, retries;
  };
  std::vector<std::string> names;
  for (int i = 0; i < 240; ++i) {
    const std::string name = "n" + std::to_string(i);
    // Scores over several bands of 256, many of them shared, some negative.
    const int score = (i % 3 == 0) ? 1000 : ((i * 7919) % 2000) - 300;
    Ranked(name + "a", name, score, i % 4, 1000 + i % 5);
    names.push_back(name);
  }
  Ranked("n5b", "n5", 5000, 0, 9000);   // n5 moves to the top
  ASSERT_TRUE(store->Hide("n7a"));      // n7 leaves the board
  const auto whole = store->Board(Game, 0, 100000);
  ASSERT_EQ(whole.total, 239);
  ASSERT_EQ(whole.rows.size(), 239u);
  EXPECT_EQ(whole.rows.front().run.id, "n5b");
  for (size_t i = 1; i < whole.rows.size(); ++i) {
    const auto& a = whole.rows[i - 1].run;
    const auto& b = whole.rows[i].run;
    ASSERT_TRUE(std::tie(b.score, a.retries, a.submitted, a.id) < std::tie(a.score, b.retries, b.submitted, b.id))
        << "out of order at " << i;
  }
  const auto ids = [&](size_t from, size_t count) {
    std::vector<std::string> slice;
    for (size_t i = from; i < std::min(from + count, whole.rows.size()); ++i) slice.push_back(whole.rows[i].run.id);
    return slice;
  };
  const auto idsOf = [](const board::BoardPage& page) {
    std::vector<std::string> slice;
    for (const auto& row : page.rows) slice.push_back(row.run.id);
    return slice;
  };
  for (size_t offset : {0, 1, 37, 99, 100, 150, 238, 239, 1000}) {
    const auto page = store->Board(Game, static_cast<std::int64_t>(offset), 50);
    EXPECT_EQ(page.firstPlace, static_cast<std::int64_t>(offset) + 1);
    EXPECT_EQ(idsOf(page), ids(offset, 50)) << "offset " << offset;
    if (offset >= whole.rows.size()) continue;
    const auto after = store->BoardAfter(Game, whole.rows[offset].Key(), 30);
    EXPECT_EQ(idsOf(after), ids(offset + 1, 30)) << "after " << offset;
    if (!after.rows.empty()) {
      EXPECT_EQ(after.firstPlace, static_cast<std::int64_t>(offset) + 2);
    }
  }
  for (size_t i = 0; i < whole.rows.size(); ++i) {
    EXPECT_EQ(store->PlaceOf(whole.rows[i].run.name), static_cast<std::int64_t>(i + 1)) << whole.rows[i].run.name;
  }
  EXPECT_EQ(store->PlaceOf("n7"), std::nullopt);
  EXPECT_EQ(store->PlaceOf("nobody"), std::nullopt);
}

// Old rejections are forgotten, files and all, and the names they alone
// held; nothing else is, and a forgotten file sent again is a run once more.
TEST_P(BoardStore, OldRejectionsAreForgottenAndNothingElse) {
  ASSERT_EQ(store->Submit(Playable("old-forged", "ann", 900, 0, 1100), Plenty).result, SubmitResult::Stored);
  const std::string annKey = "hash-of-new-key-for-old-forged";
  store->FinishJob("old-forged", board::Verdict{board::Rejection::ClaimNotReached, {}}, 1200);
  ASSERT_EQ(store->Submit(Playable("old-queued", "ann", 100, 0, 1300, annKey), Plenty).result, SubmitResult::Stored);
  Ranked("old-good", "bob", 200, 0, 1400);
  Ranked("old-worse", "bob", 100, 0, 1401);  // verified, and not bob's best
  Ranked("old-hidden", "cy", 300, 0, 1402);
  ASSERT_TRUE(store->Hide("old-hidden"));
  ASSERT_EQ(store->Submit(Playable("lone", "dee", 900, 0, 1500), Plenty).result, SubmitResult::Stored);
  store->FinishJob("lone", board::Verdict{board::Rejection::ClaimNotReached, {}}, 1500);  // dee's only run
  ASSERT_EQ(store->Submit(Refused("old-refused", "eve", 1600), Plenty).result, SubmitResult::Stored);
  ASSERT_EQ(store->Submit(Playable("new-forged", "ann", 900, 0, 5000, annKey), Plenty).result, SubmitResult::Stored);
  store->FinishJob("new-forged", board::Verdict{board::Rejection::ClaimNotReached, {}}, 5000);
  ASSERT_EQ(store->Submit(Refused("new-refused", "eve", 5000), Plenty).result, SubmitResult::Stored);

  EXPECT_EQ(store->ForgetRejected(3000), 3);
  EXPECT_FALSE(store->Run("old-forged"));
  EXPECT_FALSE(store->Replay("old-forged"));
  EXPECT_FALSE(store->Run("lone"));
  EXPECT_FALSE(store->Run("old-refused"));
  EXPECT_EQ(store->Run("old-queued")->status, RunStatus::Queued);
  EXPECT_EQ(store->Waiting(), 1);
  EXPECT_EQ(store->Run("old-good")->status, RunStatus::Verified);
  EXPECT_EQ(store->Run("old-worse")->status, RunStatus::Verified);
  EXPECT_TRUE(store->Run("old-hidden")->hidden);
  EXPECT_EQ(store->PlaceOf("bob"), 1);
  EXPECT_EQ(store->Run("new-forged")->status, RunStatus::Rejected);
  EXPECT_TRUE(store->Run("new-refused"));
  EXPECT_EQ(store->ForgetRejected(3000), 0);
  // dee held nothing but the forgotten run: the name is free, its key gone.
  EXPECT_TRUE(store->Submit(Playable("dee-again", "dee", 10, 0, 6000), Plenty).claimedName);
  // ann still holds a run: her name stays hers.
  EXPECT_EQ(store->Submit(Playable("ann-thief", "ann", 10, 0, 6000), Plenty).result, SubmitResult::WrongKey);

  // The forgotten file sent again is a run again.
  ASSERT_EQ(store->Submit(Playable("old-forged", "ann", 900, 0, 6000, annKey), Plenty).result, SubmitResult::Stored);
  EXPECT_EQ(store->Run("old-forged")->submitted, 6000);
}

// The sweep goes on until every old rejection is gone, a thousand at a time.
TEST_P(BoardStore, TheSweepForgetsMoreThanOneBatch) {
  const board::QueueBounds wide{100000, 100000};
  for (int i = 0; i < 2500; ++i) {
    ASSERT_EQ(store->Submit(Refused("refused" + std::to_string(i), "ann", 100), wide).result, SubmitResult::Stored);
  }
  for (int i = 0; i < 1100; ++i) {
    const std::string id = "forged" + std::to_string(i);
    ASSERT_EQ(store->Submit(Playable(id, "n" + std::to_string(i), 900, 0, 100), wide).result, SubmitResult::Stored);
    store->FinishJob(id, board::Verdict{board::Rejection::ClaimNotReached, {}}, 100);
  }
  EXPECT_EQ(store->ForgetRejected(200), 3600);
  EXPECT_FALSE(store->Run("refused2499"));
  EXPECT_FALSE(store->Run("forged1099"));
}

TEST(BoardSweep, TheCutoffIsThatManyDaysBeforeNow) {
  constexpr std::int64_t Day = 24 * 3'600'000;
  EXPECT_EQ(board::RejectedCutoff(100 * Day, 30), 70 * Day);
  EXPECT_EQ(board::RejectedCutoff(100 * Day, 1), 99 * Day);
}

TEST_P(BoardStore, WhatWasAnsweredIsThereAfterTheStoreIsOpenedAgain) {
  ASSERT_EQ(store->Submit(Playable("r1", "ann", 500, 0, 1000), Plenty).result, SubmitResult::Stored);
  store = Reopened();
  EXPECT_EQ(store->Waiting(), 1);
  EXPECT_EQ(store->Run("r1")->name, "ann");
  EXPECT_THROW(board::OpenSqliteStore("no/such/folder/board.sqlite"), board::StoreError);
  EXPECT_THROW(board::OpenPostgresStore("postgresql://nobody@127.0.0.1:1/none"), board::StoreError);
}

// A replay that is not text goes in and comes out the same.
TEST_P(BoardStore, AnyBytesAreKeptAsTheyCame) {
  board::Submission submission = Playable("r1", "ann", 0, 0, 1000);
  static constexpr char Bytes[] = "\0\xff\x80 not text\0";
  submission.replay = std::string(Bytes, sizeof Bytes - 1);  // the zero bytes too, not the terminator
  ASSERT_EQ(store->Submit(submission, Plenty).result, SubmitResult::Stored);
  EXPECT_EQ(store->Replay("r1"), submission.replay);
}

// Workers on other connections claim past a check one of them holds,
// rather than waiting for it.
TEST_P(BoardStore, AClaimSkipsACheckAnotherConnectionHolds) {
  if (!Postgres()) GTEST_SKIP() << "SQLite's writers take turns: there is no row lock to skip";
  ASSERT_EQ(store->Submit(Playable("r1", "ann", 500, 0, 1000), Plenty).result, SubmitResult::Stored);
  ASSERT_EQ(store->Submit(Playable("r2", "bob", 500, 0, 1001), Plenty).result, SubmitResult::Stored);
  pqxx::connection other(PostgresUrl());
  pqxx::work holding(other);
  holding.exec("SELECT seq FROM jobs WHERE run_id = 'r1' FOR UPDATE");
  auto claim = std::async(std::launch::async, [&] { return store->ClaimJob(5000, 1000); });
  // A claim that waits for the lock would take r1 once it is let go: it is
  // let go only after a long wait without an answer, or after the answer.
  claim.wait_for(std::chrono::seconds(60));
  holding.abort();
  const auto job = claim.get();
  ASSERT_TRUE(job);
  EXPECT_EQ(job->runId, "r2");
}

// A board of the first version, its files as the game wrote them and as
// other bytes of the same game, is moved on in place when a board of this
// version opens it: every run found at its id, one game one run (a hidden
// game stays hidden), its best and its place as before.
class FirstVersionStore : public BoardStore {
 protected:
  void SetUp() override {
    BoardStore::SetUp();
    if (IsSkipped()) return;
    store.reset();
    if (Postgres()) {
      Exec("DROP TABLE board_version, refusals, ranked_counts, ranked_bands, ranked_totals, ranked, splits, jobs, runs,"
           " names");
    } else {
      for (const char* file : {"board.sqlite", "board.sqlite-wal", "board.sqlite-shm"}) std::filesystem::remove(file);
    }
    const auto crlf = [](const std::string& text) {
      std::string out;
      for (char ch : text) out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
      return out;
    };
    const std::string game = ShortGameReplay();
    std::string other = game;
    other.insert(other.find("claim score ") + 12, "1");
    struct Row {
      const char *id, *name;
      std::string replay;
      int status, score;
      std::int64_t submitted;
      bool hidden;
    } rows[] = {
        {"aa01", "ann", game, 1, 400, 1000, false},                   // verified
        {"aa02", "bob", crlf(game), 1, 400, 2000, false},             // the same game, other bytes
        {"aa03", "cy", other, 2, 10400, 3000, false},                 // another claim: another game
        {"aa04", "dee", "not a replay", 2, 0, 4000, false},           // damaged, kept whole
        {"aa05", "eve", crlf(other), 2, 10400, 5000, true},           // aa03 again, hidden
    };
    Exec("CREATE TABLE names (name TEXT PRIMARY KEY, key_hash TEXT NOT NULL, claimed BIGINT NOT NULL);"
         "CREATE TABLE runs (id TEXT PRIMARY KEY, name TEXT NOT NULL REFERENCES names(name), replay " +
         std::string(Postgres() ? "BYTEA" : "BLOB") +
         " NOT NULL, status INTEGER NOT NULL, reason TEXT NOT NULL, score INTEGER NOT NULL, stage INTEGER NOT NULL,"
         " retries INTEGER NOT NULL, frames INTEGER NOT NULL, submitted BIGINT NOT NULL, hidden " +
         (Postgres() ? "BOOLEAN NOT NULL DEFAULT FALSE" : "INTEGER NOT NULL DEFAULT 0") +
         ");"
         "CREATE TABLE best (name TEXT PRIMARY KEY REFERENCES names(name), run_id TEXT NOT NULL REFERENCES runs(id),"
         " score INTEGER NOT NULL, retries INTEGER NOT NULL, submitted BIGINT NOT NULL);"
         "CREATE TABLE totals (one INTEGER PRIMARY KEY CHECK (one = 1), names BIGINT NOT NULL);"
         "INSERT INTO totals VALUES (1, 2);");
    for (const Row& row : rows) {
      Exec(std::string("INSERT INTO names VALUES ('") + row.name + "', 'h', 0);");
      InsertRun(row.id, row.name, row.replay, row.status, row.score, row.submitted, row.hidden);
    }
    Exec("INSERT INTO best VALUES ('ann', 'aa01', 400, 0, 1000), ('bob', 'aa02', 400, 0, 2000);");
    store = Open();
  }
  void Exec(const std::string& sql) {
    if (Postgres()) {
      pqxx::connection connection(PostgresUrl());
      pqxx::work work(connection);
      work.exec(sql);
      work.commit();
      return;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open("board.sqlite", &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  void InsertRun(const char* id, const char* name, const std::string& replay, int status, int score,
                 std::int64_t submitted, bool hidden) {
    const char* sql =
        "INSERT INTO runs (id, name, replay, status, reason, score, stage, retries, frames, submitted, hidden)"
        " VALUES ($1, $2, $3, $4, '', $5, 0, 0, 2450, $6, $7)";
    if (Postgres()) {
      pqxx::connection connection(PostgresUrl());
      pqxx::work work(connection);
      work.exec_params(sql, id, name, pqxx::binarystring(replay.data(), replay.size()), status, score, submitted,
                       hidden);
      work.commit();
      return;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open("board.sqlite", &db), SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &insert, nullptr), SQLITE_OK);
    sqlite3_bind_text(insert, 1, id, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, name, -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert, 3, replay.data(), static_cast<int>(replay.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 4, status);
    sqlite3_bind_int(insert, 5, score);
    sqlite3_bind_int64(insert, 6, submitted);
    sqlite3_bind_int(insert, 7, hidden ? 1 : 0);
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_finalize(insert);
    sqlite3_close(db);
  }
};

TEST_P(FirstVersionStore, IsMovedOnInPlaceOneGameOneRun) {
  for (const char* id : {"aa01", "aa02", "aa03", "aa04", "aa05"}) EXPECT_TRUE(store->Run(id)) << id;
  EXPECT_EQ(store->Run("aa01")->status, RunStatus::Verified);
  EXPECT_EQ(store->Run("aa01")->claim.score, 400);
  const auto copy = store->Run("aa02");
  EXPECT_EQ(copy->status, RunStatus::Rejected);
  EXPECT_EQ(copy->reason, board::RejectionText(board::Rejection::Copy));
  // The hidden game stands; the other copy of it is set aside.
  EXPECT_TRUE(store->Run("aa05")->hidden);
  EXPECT_EQ(store->Run("aa05")->reason, "");
  EXPECT_EQ(store->Run("aa03")->reason, board::RejectionText(board::Rejection::Copy));
  EXPECT_EQ(store->Run("aa04")->status, RunStatus::Rejected);
  const auto page = store->Board(Game, 0, 10);
  EXPECT_EQ(page.total, 1);
  ASSERT_EQ(page.rows.size(), 1u);
  EXPECT_EQ(page.rows[0].run.id, "aa01");
  EXPECT_EQ(store->PlaceOf("ann"), 1);
  EXPECT_EQ(store->PlaceOf("bob"), std::nullopt);
  // The same game in its canonical bytes is known as the run that stands.
  EXPECT_EQ(store->Submit(Playable(board::RunId(board::CanonicalReplay(*board::Admit(ShortGameReplay()).replay)),
                                   "fay", 400, 0, 9000), Plenty).run.id,
            "aa01");
  // The verified run is checked again for its stages, after any new run's
  // check, and its splits then put it on the stages' boards.
  EXPECT_EQ(store->Waiting(), 0);
  ASSERT_EQ(store->Submit(Playable("new1", "gus", 10, 0, 9100), Plenty).result, SubmitResult::Stored);
  EXPECT_EQ(store->ClaimJob(10000, 1000)->runId, "new1");
  const auto again = store->ClaimJob(10000, 1000);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->runId, "aa01");
  EXPECT_EQ(again->replay, ShortGameReplay());
  store->FinishJob("aa01", board::Verdict{board::Rejection::None, {400, 0, 0}, {{1, 400, 0, 0, false}}}, 10000);
  EXPECT_EQ(store->SplitsOf("aa01").size(), 1u);
  EXPECT_EQ(store->Board(board::WhichBoard{board::BoardKind::StagePoints, 1, board::Period::All, 10000}, 0, 10).total, 1);
  EXPECT_EQ(store->Run("aa01")->status, RunStatus::Verified);
  EXPECT_EQ(store->Board(board::WhichBoard{board::BoardKind::Game, 0, board::Period::Day, 1000}, 0, 10).total, 1);
  // Opened again, nothing moves twice.
  store = Reopened();
  EXPECT_EQ(store->Board(Game, 0, 10).total, 1);
  EXPECT_EQ(store->Run("aa02")->reason, board::RejectionText(board::Rejection::Copy));
}

const auto StoreName = [](const ::testing::TestParamInfo<const char*>& param) {
  return std::string(param.param) == "sqlite" ? "Sqlite" : "Postgres";
};
INSTANTIATE_TEST_SUITE_P(Stores, BoardStore, ::testing::Values("sqlite", "postgres"), StoreName);
INSTANTIATE_TEST_SUITE_P(Stores, FirstVersionStore, ::testing::Values("sqlite", "postgres"), StoreName);

}  // namespace
