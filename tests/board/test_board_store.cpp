// The board's stores, SQLite in a real file and PostgreSQL in a real server
// (tests/with_postgres.sh starts one; the ctest board_postgres runs these
// with it): submissions, names and their keys, the checks' leases, and the
// board itself, the same on both.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <pqxx/pqxx>
#include <string>

#include "board/store.h"
#include "tests/test_support.h"

namespace {

using board::RunStatus;
using board::SubmitResult;

// A run whose file passed its own checks, claiming `score`.
board::Submission Playable(const std::string& id, const std::string& name, int score, int retries,
                           std::int64_t now, const std::string& key = "") {
  Replay replay;
  replay.frames = 5000;
  replay.end = ReplayEnd::Result;
  replay.claim = ReplayClaim{score, 3, retries};
  board::Submission submission;
  submission.id = id;
  submission.name = name;
  submission.replay = "replay of " + id;
  submission.keyHash = key;
  submission.newKeyHash = "hash-of-new-key-for-" + id;
  submission.admission.replay = replay;
  submission.now = now;
  return submission;
}

board::Verdict Reached(int score, int retries) { return board::Verdict{board::Rejection::None, {score, 3, retries}}; }

// "sqlite" or "postgres".
class BoardStore : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (Postgres()) {
      const char* url = std::getenv("TALVERA_TEST_POSTGRES");
      if (url == nullptr) GTEST_SKIP() << "no PostgreSQL: run under tests/with_postgres.sh";
      {
        // Each test on empty tables.
        pqxx::connection connection(url);
        pqxx::work work(connection);
        work.exec("DROP TABLE IF EXISTS totals, best, jobs, runs, names");
        work.commit();
      }
      store = board::OpenPostgresStore(url);
    } else {
      store = board::OpenSqliteStore("board.sqlite");
    }
  }
  bool Postgres() const { return std::string(GetParam()) == "postgres"; }
  std::unique_ptr<board::Store> Reopened() {
    store.reset();
    return Postgres() ? board::OpenPostgresStore(std::getenv("TALVERA_TEST_POSTGRES"))
                      : board::OpenSqliteStore("board.sqlite");
  }

  ScratchFolder folder;
  std::unique_ptr<board::Store> store;
  static constexpr std::int64_t Plenty = 10000;

  // Submits and verifies at once, as a worker would.
  void Ranked(const std::string& id, const std::string& name, int score, int retries, std::int64_t now) {
    const auto answer = store->Submit(Playable(id, name, score, retries, now, KeyOf(name)), Plenty);
    ASSERT_EQ(answer.result, SubmitResult::Stored) << id;
    if (answer.claimedName) keys_[name] = "hash-of-new-key-for-" + id;
    store->FinishJob(id, Reached(score, retries), now);
  }
  std::string KeyOf(const std::string& name) { return keys_.count(name) != 0 ? keys_[name] : ""; }

 private:
  std::map<std::string, std::string> keys_;
};

TEST_P(BoardStore, ANameIsClaimedByItsFirstRunAndTheSameFileIsTheSameRun) {
  const auto first = store->Submit(Playable("r1", "ann", 500, 0, 1000), Plenty);
  EXPECT_EQ(first.result, SubmitResult::Stored);
  EXPECT_TRUE(first.claimedName);
  EXPECT_EQ(first.run.status, RunStatus::Queued);
  EXPECT_EQ(first.run.score, 500);

  // The same file again, with or without a key: the run as it stands.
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

TEST_P(BoardStore, AFullQueueKeepsNothingAndAFileThatFailedItsChecksWaitsForNoCheck) {
  ASSERT_EQ(store->Submit(Playable("r1", "ann", 500, 0, 1000), 1).result, SubmitResult::Stored);
  EXPECT_EQ(store->Submit(Playable("r2", "bob", 500, 0, 1000), 1).result, SubmitResult::QueueFull);
  EXPECT_FALSE(store->Run("r2"));
  // bob was not claimed by the refused run: another claims it.
  EXPECT_TRUE(store->Submit(Playable("r3", "bob", 500, 0, 1000), 2).claimedName);

  board::Submission aided = Playable("r4", "cy", 0, 0, 1000);
  aided.admission = board::Admission{std::nullopt, board::Rejection::Aided, ""};
  const auto answer = store->Submit(aided, 0);  // no room for checks, and it needs none
  EXPECT_EQ(answer.result, SubmitResult::Stored);
  EXPECT_EQ(answer.run.status, RunStatus::Rejected);
  EXPECT_EQ(answer.run.reason, board::RejectionText(board::Rejection::Aided));
  EXPECT_EQ(store->Waiting(), 2);
}

TEST_P(BoardStore, AChecksLeaseRunsOutAndItsFirstOutcomeStands) {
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

  // r1's worker died: its lease runs out and another worker takes it.
  const auto retaken = store->ClaimJob(6000, 1000);
  ASSERT_TRUE(retaken);
  EXPECT_EQ(retaken->runId, "r1");
  EXPECT_EQ(retaken->attempts, 1);

  store->FinishJob("r1", Reached(480, 1), 6100);
  // The first worker comes back late with another outcome: nothing changes.
  store->FinishJob("r1", board::Verdict{board::Rejection::ClaimNotReached, {0, 0, 0}}, 6200);
  const auto run = store->Run("r1");
  ASSERT_TRUE(run);
  EXPECT_EQ(run->status, RunStatus::Verified);
  EXPECT_EQ(run->score, 480);
  EXPECT_EQ(run->retries, 1);
  EXPECT_EQ(store->Waiting(), 1);

  store->FinishJob("r2", board::Verdict{board::Rejection::ClaimNotReached, {300, 1, 0}}, 6300);
  EXPECT_EQ(store->Run("r2")->status, RunStatus::Rejected);
  EXPECT_EQ(store->Run("r2")->score, 700);  // the claim stays on a rejected run
  EXPECT_FALSE(store->ClaimJob(100000, 1000));
}

TEST_P(BoardStore, TheBoardRanksEachNamesBestRunAndHiddenRunsLeaveIt) {
  Ranked("a1", "ann", 500, 2, 1000);
  Ranked("a2", "ann", 500, 1, 2000);  // as many points, fewer retries: ann's best
  Ranked("b1", "bob", 900, 0, 3000);
  Ranked("c1", "cy", 500, 1, 1500);   // ties with ann's best, and earlier
  ASSERT_EQ(store->Submit(Playable("d1", "dee", 9999, 0, 500), Plenty).result, SubmitResult::Stored);  // unverified

  auto page = store->Board(0, 100);
  EXPECT_EQ(page.total, 3);
  ASSERT_EQ(page.runs.size(), 3u);
  EXPECT_EQ(page.runs[0].id, "b1");
  EXPECT_EQ(page.runs[1].id, "c1");
  EXPECT_EQ(page.runs[2].id, "a2");
  EXPECT_EQ(store->Board(1, 1).runs.at(0).id, "c1");
  EXPECT_EQ(store->RunsOfName("ann").size(), 2u);

  EXPECT_TRUE(store->Hide("b1"));
  EXPECT_FALSE(store->Hide("zz"));
  EXPECT_TRUE(store->Hide("a2"));
  page = store->Board(0, 100);
  EXPECT_EQ(page.total, 2);
  ASSERT_EQ(page.runs.size(), 2u);
  EXPECT_EQ(page.runs[0].id, "c1");
  EXPECT_EQ(page.runs[1].id, "a1");  // ann's next best stands in
  store = Reopened();
  EXPECT_EQ(store->Board(0, 1).total, 2);
}

// A name's place is where the board lists its best, ties broken as the
// board breaks them, and none while it has no visible verified run.
TEST_P(BoardStore, ANamesPlaceIsWhereTheBoardListsIt) {
  Ranked("a1", "ann", 500, 2, 1000);
  Ranked("b1", "bob", 900, 0, 3000);
  Ranked("c1", "cy", 500, 1, 1500);
  Ranked("d1", "dee", 500, 1, 1500);  // ties cy but for the id
  Ranked("e1", "eve", 500, 1, 1400);  // ties cy's score and retries, earlier
  Ranked("f1", "fay", 20, 9, 100);
  Ranked("f2", "fay", 600, 3, 200);  // fay's best moves up
  ASSERT_EQ(store->Submit(Playable("g1", "gus", 9999, 0, 500), Plenty).result, SubmitResult::Stored);  // unverified

  const auto page = store->Board(0, 100);
  ASSERT_EQ(page.runs.size(), 6u);
  for (size_t i = 0; i < page.runs.size(); ++i) {
    EXPECT_EQ(store->PlaceOf(page.runs[i].name), static_cast<std::int64_t>(i + 1)) << page.runs[i].name;
  }
  EXPECT_EQ(store->PlaceOf("fay"), 2);
  EXPECT_EQ(store->PlaceOf("dee"), 5);
  EXPECT_EQ(store->PlaceOf("gus"), std::nullopt);
  EXPECT_EQ(store->PlaceOf("nobody"), std::nullopt);
  EXPECT_TRUE(store->Hide("b1"));
  EXPECT_EQ(store->PlaceOf("bob"), std::nullopt);
  EXPECT_EQ(store->PlaceOf("fay"), 1);
  EXPECT_EQ(store->Board(0, 1).total, 5);
}

// Old rejections are forgotten, files and all; nothing else is, and a
// forgotten file sent again is a run once more.
TEST_P(BoardStore, OldRejectionsAreForgottenAndNothingElse) {
  board::Submission damaged = Playable("old-damaged", "ann", 0, 0, 1000);
  damaged.admission = board::Admission{std::nullopt, board::Rejection::Damaged, ""};
  ASSERT_EQ(store->Submit(damaged, Plenty).result, SubmitResult::Stored);
  const std::string annKey = damaged.newKeyHash;
  ASSERT_EQ(store->Submit(Playable("old-forged", "ann", 900, 0, 1100, annKey), Plenty).result, SubmitResult::Stored);
  store->FinishJob("old-forged", board::Verdict{board::Rejection::ClaimNotReached, {}}, 1200);
  ASSERT_EQ(store->Submit(Playable("old-queued", "ann", 100, 0, 1300, annKey), Plenty).result, SubmitResult::Stored);
  ASSERT_EQ(store->Submit(Playable("old-good", "ann", 200, 0, 1400, annKey), Plenty).result, SubmitResult::Stored);
  store->FinishJob("old-good", Reached(200, 0), 1500);
  board::Submission recent = Playable("new-damaged", "ann", 0, 0, 5000, annKey);
  recent.admission = damaged.admission;
  ASSERT_EQ(store->Submit(recent, Plenty).result, SubmitResult::Stored);

  EXPECT_EQ(store->ForgetRejected(3000), 2);
  EXPECT_FALSE(store->Run("old-damaged"));
  EXPECT_FALSE(store->Replay("old-forged"));
  EXPECT_EQ(store->Run("old-queued")->status, RunStatus::Queued);
  EXPECT_EQ(store->Waiting(), 1);
  EXPECT_EQ(store->Run("old-good")->status, RunStatus::Verified);
  EXPECT_EQ(store->PlaceOf("ann"), 1);
  EXPECT_EQ(store->Run("new-damaged")->status, RunStatus::Rejected);
  EXPECT_EQ(store->ForgetRejected(3000), 0);

  damaged.keyHash = annKey;
  damaged.now = 6000;
  EXPECT_EQ(store->Submit(damaged, Plenty).result, SubmitResult::Stored);
  EXPECT_EQ(store->Run("old-damaged")->submitted, 6000);
}

TEST_P(BoardStore, WhatWasAnsweredIsThereAfterTheStoreIsOpenedAgain) {
  ASSERT_EQ(store->Submit(Playable("r1", "ann", 500, 0, 1000), Plenty).result, SubmitResult::Stored);
  store = Reopened();
  EXPECT_EQ(store->Waiting(), 1);
  EXPECT_EQ(store->Run("r1")->name, "ann");
  EXPECT_THROW(board::OpenSqliteStore("no/such/folder/board.sqlite"), board::StoreError);
  EXPECT_THROW(board::OpenPostgresStore("postgresql://nobody@127.0.0.1:1/none"), board::StoreError);
}

// A file that is not text (a damaged submission is kept as it came) goes in
// and comes out the same.
TEST_P(BoardStore, AnyBytesAreKeptAsTheyCame) {
  board::Submission submission = Playable("r1", "ann", 0, 0, 1000);
  static constexpr char Bytes[] = "\0\xff\x80 not a replay\0";
  submission.replay = std::string(Bytes, sizeof Bytes - 1);  // the zero bytes too, not the terminator
  submission.admission = board::Admission{std::nullopt, board::Rejection::Damaged, ""};
  ASSERT_EQ(store->Submit(submission, Plenty).result, SubmitResult::Stored);
  EXPECT_EQ(store->Replay("r1"), submission.replay);
}

INSTANTIATE_TEST_SUITE_P(Stores, BoardStore, ::testing::Values("sqlite", "postgres"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           return std::string(param.param) == "sqlite" ? "Sqlite" : "Postgres";
                         });

}  // namespace
