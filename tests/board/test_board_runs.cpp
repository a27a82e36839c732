// What the world board asks of a run, and its check of the game played again.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "board/replay_check.h"
#include "board/run_check.h"
#include "board/store.h"
#include "board/worker.h"
#include "platform/inspect.h"
#include "platform/platform_options.h"
#include "shell/board_settings.h"
#include "shell/frame_loop.h"
#include "shell/replay.h"
#include "shell/replay_file.h"
#include "shell/startup.h"
#include "state/keys.h"
#include "tests/board/board_fixture.h"
#include "tests/test_support.h"

namespace {

TEST(BoardNames, TheNameEntrysAlphabetOneToNineLong) {
  const struct {
    const char* name;
    bool taken;
  } cases[] = {
      {"a", true},          {"r.v.k", true},      {"abcdefghi", true},  {"9!?.,_\":;", true},
      {"a b", true},        {"a b c", true},      {" a", false},        {"a  b", false},
      {"", false},          {"abcdefghij", false},
      {"A", false},         {"a ", false},        {" ", false},         {"a\tb", false},
      {"~", false},         {"\xc3\xa9", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsBoardName(c.name), c.taken) << '"' << c.name << '"';
  EXPECT_FALSE(IsBoardName(std::string_view("a\0b", 3)));  // a name cut short by a zero byte
  // Names taken before blanks were held to one inside are still found.
  for (const char* stored : {" a", "a  b", "a b"}) EXPECT_TRUE(board::IsStoredBoardName(stored)) << stored;
  EXPECT_FALSE(board::IsStoredBoardName("a "));
}

// The same game in other bytes is the same game: what the board names a run
// by is the replay as the game writes it, the bits no draw reads set one
// way; anything that changes the game or its claim makes another.
TEST(BoardRuns, OneGameInOtherBytesHasOneCanonicalReplay) {
  ScratchFolder folder;
  const std::string replay = ShortGameReplay();
  const auto canonical = [](const std::string& text) {
    const board::Admission admission = board::Admit(text);
    EXPECT_TRUE(admission.replay) << admission.detail << "\n" << text.substr(0, 120);
    return admission.replay ? board::CanonicalReplay(*admission.replay) : std::string();
  };
  const std::string one = canonical(replay);
  ASSERT_FALSE(one.empty());
  EXPECT_EQ(canonical(one), one);
  std::string crlf;
  for (char ch : replay) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  const size_t random = replay.find("\nrandom ") + 8;
  const size_t firstWordEnd = replay.find(' ', random);
  const std::string firstWord = replay.substr(random, firstWordEnd - random);
  std::string lowBits = replay;
  lowBits.replace(random, firstWord.size(), std::to_string(std::stoul(firstWord) ^ 0x7fffffffu));
  std::string leadingZero = replay;
  leadingZero.insert(replay.find(' ', firstWordEnd + 1) + 1, "00");
  std::string floatSpelling = replay;
  floatSpelling.replace(floatSpelling.find("BallVX 0p+0"), 11, "BallVX 0.000p-4");
  const std::string sameGame[] = {crlf, replay.substr(0, replay.size() - 1), lowBits, leadingZero, floatSpelling};
  for (const std::string& text : sameGame) EXPECT_EQ(canonical(text), one) << text.substr(0, 300);

  std::string otherClaim = replay;
  otherClaim.insert(otherClaim.find("claim score ") + 12, "1");
  std::string otherSeed = replay;
  otherSeed.replace(firstWordEnd + 1, 1, otherSeed[firstWordEnd + 1] == '1' ? "2" : "1");
  for (const std::string& text : {otherClaim, otherSeed}) EXPECT_NE(canonical(text), one);
}

TEST(BoardRuns, ARunIsNamedByTheSha256OfItsFile) {
  EXPECT_EQ(board::RunId("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(board::RunId(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class BoardCheck : public ::testing::Test {
 protected:
  ScratchFolder folder;
  std::string replay = ShortGameReplay();
  std::string FramesLine() const {
    const size_t at = replay.find("\nframes ");
    return replay.substr(at + 1, replay.find('\n', at + 1) - at - 1);
  }
};

TEST_F(BoardCheck, OnlyAWholeUnaidedGameOfThisVersionWithinTheBoundIsPlayed) {
  ASSERT_NE(FramesLine().find(" result"), std::string::npos) << replay;
  const std::string frames = FramesLine();
  const struct {
    std::string text;
    board::Rejection rejection;
  } cases[] = {
      {replay, board::Rejection::None},
      {Replaced(replay, "game 1.00", "game 0.99"), board::Rejection::OtherVersion},
      {Replaced(replay, "aids none", "aids clear-grid"), board::Rejection::Aided},
      {Replaced(replay, frames, Replaced(frames, "result", "stopped")), board::Rejection::Stopped},
      {Replaced(replay, frames, "frames " + std::to_string(board::MostBoardFrames + 1) + " result"),
       board::Rejection::TooLong},
      {replay.substr(0, replay.size() / 2), board::Rejection::Damaged},
      {"not a replay", board::Rejection::Damaged},
      {replay + std::string(board::MostReplayBytes, '#'), board::Rejection::Damaged},
  };
  for (const auto& c : cases) {
    const board::Admission admission = board::Admit(c.text);
    EXPECT_EQ(admission.rejection, c.rejection) << admission.detail << "\n" << c.text.substr(0, 200);
    EXPECT_EQ(admission.replay.has_value(), c.rejection == board::Rejection::None);
  }
  // Two frames more than the bound would cost no less: the bound itself is played.
  EXPECT_EQ(board::Admit(Replaced(replay, frames, "frames " + std::to_string(board::MostBoardFrames) + " result"))
                .rejection,
            board::Rejection::None);
}

TEST_F(BoardCheck, TheGamePlayedAgainInAChildReachesTheClaimOrIsFoundOut) {
  const board::Admission admission = board::Admit(replay);
  ASSERT_TRUE(admission.replay) << admission.detail;
  const ReplayClaim claim = admission.replay->claim;
  EXPECT_GT(claim.score, 0);

  const board::Verdict verdict = board::CheckInChild(*admission.replay, board::CheckLimits{});
  EXPECT_EQ(verdict.rejection, board::Rejection::None);
  EXPECT_EQ(verdict.reached, claim);

  Replay forged = *admission.replay;
  forged.claim.score += 10;
  const board::Verdict found = board::CheckInChild(forged, board::CheckLimits{});
  EXPECT_EQ(found.rejection, board::Rejection::ClaimNotReached);
  EXPECT_EQ(found.reached, claim);

  // In this process, as the child plays it.
  EXPECT_EQ(board::PlayAgain(*admission.replay).reached, claim);
}

TEST_F(BoardCheck, AWorkerChecksEveryWaitingRunAndGivesUpOneThatKeepsFailing) {
  auto store = board::OpenSqliteStore("board.sqlite");
  const auto submit = [&store](const std::string& text, const std::string& name) {
    board::Submission submission;
    submission.id = board::RunId(text);
    submission.name = name;
    submission.replay = text;
    submission.newKeyHash = "hash";
    submission.admission = board::Admit(text);
    submission.now = board::NowMilliseconds();
    EXPECT_EQ(store->Submit(submission, board::QueueBounds{100, 100}).result, board::SubmitResult::Stored) << name;
    return submission.id;
  };
  const size_t claimAt = replay.find("claim score ") + 12;
  std::string forged = replay;
  forged.insert(claimAt, "1");  // ten thousand points more, or so
  std::string poison = replay;
  poison.insert(claimAt, "2");
  // The oldest run was taken by three workers in turn, and each died with it.
  const std::string poisoned = submit(poison, "cy");
  for (int attempt = 0; attempt < 3; ++attempt) {
    const auto job = store->ClaimJob(board::NowMilliseconds(), 0);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->runId, poisoned);
    EXPECT_EQ(job->attempts, attempt);
  }
  const std::string good = submit(replay, "ann");
  const std::string bad = submit(forged, "bob");

  const std::atomic<bool> stop{false};
  EXPECT_EQ(board::RunWorker(*store, board::WorkerOptions{}, stop, true), 3);
  EXPECT_EQ(store->Run(good)->status, board::RunStatus::Verified);
  EXPECT_EQ(store->Run(bad)->status, board::RunStatus::Rejected);
  EXPECT_EQ(store->Run(bad)->reason, board::RejectionText(board::Rejection::ClaimNotReached));
  EXPECT_EQ(store->Run(poisoned)->reason, board::RejectionText(board::Rejection::CheckFailed));
  EXPECT_EQ(store->Waiting(), 0);
}

// A worker renews its lease while its check runs, so that only a dead
// worker's check is taken again: the child's check calls back while it
// waits, and the worker's call back keeps the claim.
TEST_F(BoardCheck, AWorkerKeepsItsLeaseWhileItsCheckRuns) {
  const board::Admission admission = board::Admit(replay);
  ASSERT_TRUE(admission.replay);
  int calls = 0;
  const board::Verdict verdict = board::CheckInChild(*admission.replay, board::CheckLimits{}, [&calls] { ++calls; },
                                                     std::chrono::milliseconds(1));
  EXPECT_EQ(verdict.rejection, board::Rejection::None);
  EXPECT_GT(calls, 0);  // a game takes far longer than a millisecond

  auto store = board::OpenSqliteStore("board.sqlite");
  board::Submission submission;
  submission.id = board::RunId(replay);
  submission.name = "ann";
  submission.replay = replay;
  submission.admission = admission;
  ASSERT_EQ(store->Submit(submission, board::QueueBounds{}).result, board::SubmitResult::Stored);
  constexpr std::int64_t Lease = 1000;
  const std::int64_t claimed = board::NowMilliseconds();
  const auto job = store->ClaimJob(claimed, Lease);
  ASSERT_TRUE(job);
  board::WorkerOptions options;
  options.leaseMilliseconds = Lease;
  bool heldPastFirstLease = false;
  options.check = [&](const Replay&, const board::CheckLimits&, const std::function<void()>& whileWaiting) {
    // Later than the claim, the worker renews; another worker looking when
    // the first lease has run out finds nothing to take.
    while (board::NowMilliseconds() <= claimed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    whileWaiting();
    heldPastFirstLease = !store->ClaimJob(claimed + Lease, Lease).has_value();
    return board::Verdict{board::Rejection::None, admission.replay->claim};
  };
  board::CheckJob(*store, *job, options);
  EXPECT_TRUE(heldPastFirstLease);
  EXPECT_EQ(store->Run(job->runId)->status, board::RunStatus::Verified);
}

// The check keeps what the game made of each stage it played: the stages in
// order from Pluto, each cleared but the one the game ended in, the points
// and retries adding up to the game's, a clear's turns counted from the
// stage's first launch; and the splits come back whole from the child.
TEST(BoardSplits, AWholeGamesStagesAddUpToTheGame) {
  ScratchFolder folder;
  const std::optional<Replay>& game = WholeGame();
  ASSERT_TRUE(game);
  const board::Verdict here = board::PlayAgain(*game);
  ASSERT_EQ(here.rejection, board::Rejection::None);
  ASSERT_EQ(here.splits.size(), static_cast<size_t>(std::min(game->claim.stage + 1, board::StageCount)));
  std::int32_t points = 0, retries = 0;
  for (size_t i = 0; i < here.splits.size(); ++i) {
    const board::StageSplit& split = here.splits[i];
    EXPECT_EQ(split.stage, static_cast<int>(i) + 1);
    EXPECT_EQ(split.cleared, split.stage <= game->claim.stage) << split.stage;
    EXPECT_EQ(split.frames > 0, split.cleared) << split.stage;
    EXPECT_GT(split.points, 0) << split.stage;
    points += split.points;
    retries += split.retries;
  }
  EXPECT_EQ(points, game->claim.score);
  EXPECT_EQ(retries, game->claim.retries);
  EXPECT_LT(here.splits[0].frames, game->frames / 4);
  const board::Verdict child = board::CheckInChild(*game, board::CheckLimits{});
  EXPECT_EQ(child.rejection, board::Rejection::None);
  EXPECT_EQ(child.splits, here.splits);

  // A short game: its one stage, not cleared, all its points.
  const board::Admission shortGame = board::Admit(ShortGameReplay());
  ASSERT_TRUE(shortGame.replay);
  const board::Verdict short_ = board::PlayAgain(*shortGame.replay);
  ASSERT_EQ(short_.splits.size(), 1u);
  EXPECT_EQ(short_.splits[0], (board::StageSplit{1, shortGame.replay->claim.score, 0, 0, false}));
}

}  // namespace
