// The board's store, written once over the SQL seam (sql.h) for SQLite and
// PostgreSQL alike.
//
// Every board (the whole game's, each stage's by points and by time; for all
// time, a day, a week) is rows of one table, `ranked`: each name's best run
// on that board, kept in the same transaction as the run that changed it.
// Beside them, how many names each board lists (`ranked_totals`) and how
// many stand at each value and in each band of 256 values (`ranked_counts`,
// `ranked_bands`), so that a page deep in a board, or a name's place, is
// found by adding up a few hundred counts rather than by stepping over every
// name before it.
//
// The checks wait in `jobs`, each with a turn: a client's next check starts
// its turn where its last one ends (the turn as long as the game's frames),
// and never before the turn of the first check waiting, so that claims go
// round the clients that wait rather than down one line. Checks made again
// only to learn a verified run's splits wait behind every new run's check.
#include "board/sql_store.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "board/sql.h"
#include "shell/replay.h"
#include "shell/replay_file.h"

namespace board {

namespace sql {

std::int64_t Row::Integer(std::size_t column) const {
  const Cell& cell = cells_.at(column);
  if (cell.null) return 0;
  if (cell.integer) return cell.number;
  std::int64_t value = 0;
  std::from_chars(cell.text.data(), cell.text.data() + cell.text.size(), value);
  return value;
}

bool Row::Bool(std::size_t column) const {
  const Cell& cell = cells_.at(column);
  if (cell.null) return false;
  if (cell.integer) return cell.number != 0;
  return cell.text == "t" || cell.text == "true" || cell.text == "1";
}

}  // namespace sql

namespace {

using sql::Blob;
using sql::Row;
using sql::Transaction;

static_assert(static_cast<int>(RunStatus::Rejected) == 2, "the index runs_rejected and the sweep name the rejected status");
static_assert(static_cast<int>(RunStatus::Verified) == 1, "the boards' queries name the verified status");

constexpr int SchemaVersion = 2;
constexpr int BandShift = 8;  // 256 values a band
constexpr std::int64_t Forever = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t Day = 86'400'000;

constexpr const char* RunColumns =
    "runs.id, runs.name, runs.status, runs.reason, runs.score, runs.stage, runs.retries, runs.frames, "
    "runs.submitted, runs.hidden, runs.claim_score, runs.claim_stage, runs.claim_retries, runs.played";
constexpr size_t RunColumnCount = 14;

RunRecord RunFrom(const Row& row) {
  RunRecord run;
  run.id = row.Text(0);
  run.name = row.Text(1);
  run.status = static_cast<RunStatus>(row.Integer(2));
  run.reason = row.Text(3);
  run.score = row.Int32(4);
  run.stage = row.Int32(5);
  run.retries = row.Int32(6);
  run.frames = row.Int32(7);
  run.submitted = row.Integer(8);
  run.hidden = row.Bool(9);
  run.claim = ReplayClaim{row.Int32(10), row.Int32(11), row.Int32(12)};
  run.played = row.Bool(13);
  return run;
}

BoardRow BoardRowFrom(const Row& row) {
  return BoardRow{RunFrom(row), row.Integer(RunColumnCount), row.Int32(RunColumnCount + 1)};
}

std::string Select(std::string_view rest) { return std::string("SELECT ") + RunColumns + " " + std::string(rest); }

std::int64_t Band(std::int64_t value) { return value >> BandShift; }

// A board's number in `ranked`: its kind, stage, period and the day or week.
std::int64_t BoardNumber(BoardKind kind, int stage, Period period, std::int64_t span) {
  const std::int64_t head = (static_cast<std::int64_t>(kind) * 16 + stage) * 4 + static_cast<std::int64_t>(period);
  return head * (std::int64_t{1} << 32) + span;
}
std::int64_t SpanOf(Period period, std::int64_t at) {
  return period == Period::Day ? DayOf(at) : period == Period::Week ? WeekOf(at) : 0;
}
std::int64_t BoardNumber(const WhichBoard& board) {
  return BoardNumber(board.kind, board.stage, board.period, SpanOf(board.period, board.at));
}
// The verification times a board of `period` holds, from and before.
std::pair<std::int64_t, std::int64_t> TimesOf(Period period, std::int64_t span) {
  if (period == Period::Day) return {span * Day, (span + 1) * Day};
  if (period == Period::Week) return {(span * 7 - 3) * Day, (span * 7 + 4) * Day};
  return {std::numeric_limits<std::int64_t>::min(), Forever};
}

// A board's rows in its order, from a key on: the rest of the key's value,
// then the values below it.
constexpr const char* RankedRows = ", ranked.value, ranked.retries FROM ranked JOIN runs ON runs.id = ranked.run_id";
constexpr const char* SameValueFrom =
    " WHERE ranked.board = $1 AND ranked.value = $2 AND (ranked.retries, ranked.submitted, ranked.run_id) %s ($3, $4, $5)"
    " ORDER BY ranked.retries, ranked.submitted, ranked.run_id LIMIT $6";
constexpr const char* LowerValues =
    " WHERE ranked.board = $1 AND ranked.value < $2"
    " ORDER BY ranked.value DESC, ranked.retries, ranked.submitted, ranked.run_id LIMIT $3";

// A name's candidates for a board, best first, as (value, retries,
// submitted, id): its visible verified runs in the board's period.
constexpr const char* GameCandidates =
    "SELECT CAST($1 AS BIGINT), name, id, score, retries, submitted FROM runs WHERE name = $2 AND status = 1 AND NOT hidden"
    " AND verified_at >= $3 AND verified_at < $4 ORDER BY score DESC, retries, submitted, id LIMIT 1";
constexpr const char* StageCandidates =
    "SELECT CAST($1 AS BIGINT), runs.name, runs.id, %s, splits.retries, runs.submitted FROM splits JOIN runs ON runs.id = splits.run_id"
    " WHERE runs.name = $2 AND runs.status = 1 AND NOT runs.hidden AND runs.verified_at >= $3"
    " AND runs.verified_at < $4 AND splits.stage = $5%s ORDER BY 4 DESC, 5, 6, 3 LIMIT 1";

class SqlStore final : public Store {
 public:
  explicit SqlStore(std::unique_ptr<sql::Database> database) : db_(std::move(database)) { MoveOn(); }

  SubmitAnswer Submit(const Submission& submission, const QueueBounds& bounds) override {
    SubmitAnswer answer;
    db_->Write([&](Transaction& t) {
      answer = SubmitIn(t, submission, bounds);
      return answer.result == SubmitResult::Stored;
    });
    return answer;
  }

  std::optional<Job> ClaimJob(std::int64_t now, std::int64_t leaseMilliseconds) override {
    std::optional<Job> job;
    db_->Write([&](Transaction& t) {
      const auto claimed = t.Query(
          "UPDATE jobs SET lease_until = $1, attempts = attempts + 1 WHERE seq = ("
          " SELECT seq FROM jobs WHERE lease_until <= $2 ORDER BY refill, turn, seq LIMIT 1" +
              std::string(db_->SkipLocked()) + ") RETURNING run_id, attempts - 1",
          {now + leaseMilliseconds, now});
      if (claimed.empty()) return false;
      Job found{claimed[0].Text(0), "", static_cast<int>(claimed[0].Integer(1))};
      const auto file = t.Query("SELECT replay FROM runs WHERE id = $1", {std::string_view(found.runId)});
      if (!file.empty()) found.replay = file[0].Text(0);
      job = std::move(found);
      return true;
    });
    return job;
  }

  bool ExtendLease(const std::string& runId, std::int64_t until) override {
    bool held = false;
    db_->Write([&](Transaction& t) {
      held = t.Execute("UPDATE jobs SET lease_until = $1 WHERE run_id = $2", {until, std::string_view(runId)}) > 0;
      return true;
    });
    return held;
  }

  void FinishJob(const std::string& runId, const Verdict& verdict, std::int64_t now) override {
    db_->Write([&](Transaction& t) {
      const std::string_view id = runId;
      const auto job = t.Query("DELETE FROM jobs WHERE run_id = $1 RETURNING refill", {id});
      if (!job.empty() && job[0].Bool(0)) {
        // Checked again for its splits alone: the run stands as it was.
        if (verdict.rejection == Rejection::None) KeepSplits(t, runId, verdict.splits, now);
        return true;
      }
      const bool verified = verdict.rejection == Rejection::None;
      const bool played = verified || verdict.rejection == Rejection::ClaimNotReached;
      // Only a queued run changes: a check finished twice, or late after
      // another worker took it over, leaves the first outcome.
      const auto finished = t.Query(
          "UPDATE runs SET status = $1, reason = $2, played = $3, score = CASE WHEN $3 THEN $4 ELSE score END,"
          " stage = CASE WHEN $3 THEN $5 ELSE stage END, retries = CASE WHEN $3 THEN $6 ELSE retries END,"
          " verified_at = $9 WHERE id = $7 AND status = $8 RETURNING name",
          {static_cast<std::int64_t>(verified ? RunStatus::Verified : RunStatus::Rejected),
           RejectionText(verdict.rejection), played, std::int64_t{verdict.reached.score},
           std::int64_t{verdict.reached.stage}, std::int64_t{verdict.reached.retries}, id,
           static_cast<std::int64_t>(RunStatus::Queued), verified ? sql::Value(now) : sql::Value(nullptr)});
      if (verified && !finished.empty()) KeepSplits(t, runId, verdict.splits, now);
      return true;
    });
  }

  std::optional<RunRecord> Run(const std::string& id) override {
    std::optional<RunRecord> run;
    db_->Read([&](Transaction& t) {
      const auto rows = t.Query(Select("FROM runs WHERE id = $1"), {std::string_view(id)});
      if (!rows.empty()) {
        run = RunFrom(rows[0]);
        return;
      }
      const auto refused = t.Query("SELECT reason, submitted FROM refusals WHERE id = $1", {std::string_view(id)});
      if (!refused.empty()) run = Refused(id, refused[0].Text(0), refused[0].Integer(1));
    });
    return run;
  }

  std::optional<std::string> Replay(const std::string& id) override {
    std::optional<std::string> replay;
    db_->Read([&](Transaction& t) {
      const auto rows = t.Query("SELECT replay FROM runs WHERE id = $1", {std::string_view(id)});
      if (!rows.empty()) replay = rows[0].Text(0);
    });
    return replay;
  }

  std::vector<RunRecord> RunsOfName(const std::string& name) override {
    std::vector<RunRecord> runs;
    db_->Read([&](Transaction& t) {
      for (const Row& row :
           t.Query(Select("FROM runs WHERE name = $1 ORDER BY submitted DESC, id LIMIT 1000"), {std::string_view(name)})) {
        runs.push_back(RunFrom(row));
      }
    });
    return runs;
  }

  std::vector<StageSplit> SplitsOf(const std::string& runId) override {
    std::vector<StageSplit> splits;
    db_->Read([&](Transaction& t) {
      for (const Row& row : t.Query("SELECT stage, points, frames, retries, cleared FROM splits WHERE run_id = $1"
                                    " ORDER BY stage",
                                    {std::string_view(runId)})) {
        splits.push_back(StageSplit{row.Int32(0), row.Int32(1), row.Int32(2), row.Int32(3), row.Bool(4)});
      }
    });
    return splits;
  }

  BoardPage Board(const WhichBoard& which, std::int64_t offset, std::int64_t limit) override {
    BoardPage page;
    page.firstPlace = offset + 1;
    const std::int64_t board = BoardNumber(which);
    db_->Read([&](Transaction& t) {
      page.total = Total(t, board);
      if (offset >= page.total) return;
      const auto key = KeyAt(t, board, offset);
      if (key) page.rows = PageFrom(t, board, *key, true, limit);
    });
    return page;
  }

  BoardPage BoardAfter(const WhichBoard& which, const BoardKey& after, std::int64_t limit) override {
    BoardPage page;
    const std::int64_t board = BoardNumber(which);
    db_->Read([&](Transaction& t) {
      page.total = Total(t, board);
      page.rows = PageFrom(t, board, after, false, limit);
      page.firstPlace = page.rows.empty() ? page.total + 1 : Ahead(t, board, page.rows.front().Key()) + 1;
    });
    return page;
  }

  std::optional<std::int64_t> PlaceOf(const std::string& name) override {
    std::optional<std::int64_t> place;
    const std::int64_t board = BoardNumber(WhichBoard{});
    db_->Read([&](Transaction& t) {
      const auto mine = t.Query("SELECT value, retries, submitted, run_id FROM ranked WHERE board = $1 AND name = $2",
                                {board, std::string_view(name)});
      if (mine.empty()) return;
      place = Ahead(t, board, BoardKey{mine[0].Integer(0), mine[0].Int32(1), mine[0].Integer(2), mine[0].Text(3)}) + 1;
    });
    return place;
  }

  bool Hide(const std::string& id) override {
    bool found = false;
    db_->Write([&](Transaction& t) {
      const auto hidden = t.Query("UPDATE runs SET hidden = TRUE WHERE id = $1 RETURNING name, verified_at",
                                  {std::string_view(id)});
      found = !hidden.empty();
      if (found && !hidden[0].IsNull(1)) KeepBoardsOf(t, id, hidden[0].Text(0), hidden[0].Integer(1));
      return found;
    });
    return found;
  }

  std::int64_t Waiting() override {
    std::int64_t waiting = 0;
    db_->Read([&](Transaction& t) { waiting = NewChecks(t); });
    return waiting;
  }

  std::int64_t ForgetRejected(std::int64_t before) override {
    std::int64_t forgotten = 0;
    // A thousand at a time, so that submissions wait for no long sweep.
    for (std::int64_t gone = Batch; gone == Batch;) {
      db_->Write([&](Transaction& t) {
        const auto deleted = t.Query(
            "DELETE FROM runs WHERE id IN (SELECT id FROM runs WHERE status = 2 AND submitted < $1 LIMIT $2)"
            " RETURNING name",
            {before, Batch});
        gone = static_cast<std::int64_t>(deleted.size());
        // A name that no run holds any more is free again, its key with it.
        std::set<std::string> names;
        for (const Row& row : deleted) names.insert(row.Text(0));
        for (const std::string& name : names) {
          t.Execute("DELETE FROM names WHERE name = $1 AND NOT EXISTS (SELECT 1 FROM runs WHERE runs.name = $1)",
                    {std::string_view(name)});
        }
        return true;
      });
      forgotten += gone;
    }
    for (std::int64_t gone = Batch; gone == Batch;) {
      db_->Write([&](Transaction& t) {
        gone = t.Execute("DELETE FROM refusals WHERE id IN (SELECT id FROM refusals WHERE submitted < $1 LIMIT $2)",
                         {before, Batch});
        return true;
      });
      forgotten += gone;
    }
    return forgotten;
  }

 private:
  static constexpr std::int64_t Batch = 1000;

  static RunRecord Refused(const std::string& id, const std::string& reason, std::int64_t submitted) {
    RunRecord run;
    run.id = id;
    run.status = RunStatus::Rejected;
    run.reason = reason;
    run.submitted = submitted;
    return run;
  }

  // The checks of new runs waiting (the checks made again for splits alone
  // are not counted against any bound).
  static std::int64_t NewChecks(Transaction& t) {
    return t.Query("SELECT COUNT(*) FROM jobs WHERE refill = FALSE")[0].Integer(0);
  }

  SubmitAnswer SubmitIn(Transaction& t, const Submission& submission, const QueueBounds& bounds) {
    SubmitAnswer answer;
    const std::string_view id = submission.id;
    if (!submission.admission.replay) {
      // Refused before play: a record of the hash and the reason, no name
      // claimed and no file kept.
      answer.run = RunOfSubmission(submission);
      answer.run.name.clear();
      const std::string reason = answer.run.reason;
      if (t.Query("INSERT INTO refusals (id, reason, submitted) VALUES ($1, $2, $3) ON CONFLICT (id) DO NOTHING"
                  " RETURNING id",
                  {id, std::string_view(reason), submission.now})
              .empty()) {
        const auto kept = t.Query("SELECT reason, submitted FROM refusals WHERE id = $1", {id});
        answer.result = SubmitResult::Known;
        if (!kept.empty()) answer.run = Refused(submission.id, kept[0].Text(0), kept[0].Integer(1));
      }
      return answer;
    }
    if (auto known = t.Query(Select("FROM runs WHERE game = $1"), {id}); !known.empty()) {
      answer.result = SubmitResult::Known;
      answer.run = RunFrom(known[0]);
      return answer;
    }
    const std::string_view name = submission.name;
    answer.claimedName = !t.Query("INSERT INTO names (name, key_hash, claimed) VALUES ($1, $2, $3)"
                                  " ON CONFLICT (name) DO NOTHING RETURNING name",
                                  {name, std::string_view(submission.newKeyHash), submission.now})
                              .empty();
    if (!answer.claimedName) {
      const auto owner = t.Query("SELECT key_hash FROM names WHERE name = $1", {name});
      if (owner.empty() || submission.keyHash.empty() || !SameSecretHash(owner[0].Text(0), submission.keyHash)) {
        answer.result = SubmitResult::WrongKey;
        return answer;  // rolled back
      }
    }
    // Nothing is kept past a bound, the name's claim included.
    const std::string_view client = submission.client;
    if (NewChecks(t) >= bounds.most) {
      answer.result = SubmitResult::QueueFull;
    } else if (t.Query("SELECT COUNT(*) FROM jobs WHERE client = $1 AND refill = FALSE", {client})[0].Integer(0) >=
                   bounds.mostPerClient ||
               t.Query("SELECT COUNT(*) FROM jobs WHERE name = $1 AND refill = FALSE", {name})[0].Integer(0) >=
                   bounds.mostPerClient) {
      answer.result = SubmitResult::ShareFull;
    }
    if (answer.result != SubmitResult::Stored) {
      answer.claimedName = false;
      return answer;
    }
    answer.run = RunOfSubmission(submission);
    const RunRecord& run = answer.run;
    if (t.Query("INSERT INTO runs (id, game, name, replay, status, reason, score, stage, retries, frames, submitted,"
                " claim_score, claim_stage, claim_retries, played)"
                " VALUES ($1, $1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $6, $7, $8, FALSE) ON CONFLICT DO NOTHING"
                " RETURNING id",
                {id, name, Blob{submission.replay}, static_cast<std::int64_t>(run.status), std::string_view(run.reason),
                 std::int64_t{run.claim.score}, std::int64_t{run.claim.stage}, std::int64_t{run.claim.retries},
                 std::int64_t{run.frames}, run.submitted})
            .empty()) {
      // The same game came in at the same moment through another server:
      // that one stored it.
      answer.result = SubmitResult::Known;
      answer.claimedName = false;
      return answer;
    }
    // Its turn: after the client's checks already waiting, and never before
    // the first check waiting now.
    const std::int64_t first = t.Query("SELECT MIN(turn) FROM jobs WHERE refill = FALSE")[0].Integer(0);
    const std::int64_t after =
        t.Query("SELECT MAX(turn + cost) FROM jobs WHERE client = $1 AND refill = FALSE", {client})[0].Integer(0);
    t.Execute("INSERT INTO jobs (run_id, client, name, turn, cost) VALUES ($1, $2, $3, $4, $5)",
              {id, client, name, std::max(first, after), std::int64_t{run.frames}});
    return answer;
  }

  // A verified run's splits, kept, and the boards they and the run stand on.
  static void KeepSplits(Transaction& t, const std::string& runId, const std::vector<StageSplit>& splits,
                         std::int64_t /*now*/) {
    const std::string_view id = runId;
    t.Execute("DELETE FROM splits WHERE run_id = $1", {id});
    for (const StageSplit& split : splits) {
      t.Execute("INSERT INTO splits (run_id, stage, points, frames, retries, cleared) VALUES ($1, $2, $3, $4, $5, $6)",
                {id, std::int64_t{split.stage}, std::int64_t{split.points}, std::int64_t{split.frames},
                 std::int64_t{split.retries}, split.cleared});
    }
    const auto run = t.Query("UPDATE runs SET splits_known = TRUE WHERE id = $1 AND status = 1 RETURNING name,"
                             " verified_at",
                             {id});
    if (!run.empty()) KeepBoardsOf(t, runId, run[0].Text(0), run[0].Integer(1));
  }

  // Every board the run (of `name`, verified at `verifiedAt`) may stand on:
  // its name's best there, after the run changed.
  static void KeepBoardsOf(Transaction& t, const std::string& runId, const std::string& name,
                           std::int64_t verifiedAt) {
    std::vector<std::pair<int, bool>> stages;  // played, cleared
    for (const Row& row : t.Query("SELECT stage, cleared FROM splits WHERE run_id = $1", {std::string_view(runId)})) {
      stages.emplace_back(row.Int32(0), row.Bool(1));
    }
    for (const Period period : {Period::All, Period::Day, Period::Week}) {
      const std::int64_t span = SpanOf(period, verifiedAt);
      KeepBest(t, name, BoardKind::Game, 0, period, span);
      for (const auto& [stage, cleared] : stages) {
        KeepBest(t, name, BoardKind::StagePoints, stage, period, span);
        if (cleared) KeepBest(t, name, BoardKind::StageTime, stage, period, span);
      }
    }
  }

  // The name's best on one board, with the counts that follow it.
  static void KeepBest(Transaction& t, const std::string& name, BoardKind kind, int stage, Period period,
                       std::int64_t span) {
    const std::int64_t board = BoardNumber(kind, stage, period, span);
    const auto [from, before] = TimesOf(period, span);
    const std::string_view who = name;
    const auto left =
        t.Query("DELETE FROM ranked WHERE board = $1 AND name = $2 RETURNING value", {board, who});
    for (const Row& row : left) Count(t, board, row.Integer(0), -1);
    std::string candidates = GameCandidates;
    if (kind != BoardKind::Game) {
      char text[1024];
      std::snprintf(text, sizeof text, StageCandidates,
                    kind == BoardKind::StagePoints ? "splits.points" : "-splits.frames",
                    kind == BoardKind::StageTime ? " AND splits.cleared" : "");
      candidates = text;
    }
    const std::string insert =
        "INSERT INTO ranked (board, name, run_id, value, retries, submitted) " + candidates + " RETURNING value";
    const auto came = kind == BoardKind::Game
                          ? t.Query(insert, {board, who, from, before})
                          : t.Query(insert, {board, who, from, before, std::int64_t{stage}});
    for (const Row& row : came) Count(t, board, row.Integer(0), +1);
    if (came.size() != left.size()) {
      const std::int64_t change = static_cast<std::int64_t>(came.size()) - static_cast<std::int64_t>(left.size());
      t.Execute("INSERT INTO ranked_totals (board, names) VALUES ($1, $2)"
                " ON CONFLICT (board) DO UPDATE SET names = ranked_totals.names + excluded.names",
                {board, change});
    }
  }

  static void Count(Transaction& t, std::int64_t board, std::int64_t value, std::int64_t change) {
    for (const auto& [table, column, key] :
         {std::tuple{"ranked_counts", "value", value}, std::tuple{"ranked_bands", "band", Band(value)}}) {
      const std::string upsert = std::string("INSERT INTO ") + table + " (board, " + column + ", names)" +
                                 " VALUES ($1, $2, $3) ON CONFLICT (board, " + column + ") DO UPDATE SET names = " +
                                 table + ".names + excluded.names";
      t.Execute(upsert, {board, key, change});
      t.Execute(std::string("DELETE FROM ") + table + " WHERE board = $1 AND " + column + " = $2 AND names = 0",
                {board, key});
    }
  }

  static std::int64_t Total(Transaction& t, std::int64_t board) {
    const auto rows = t.Query("SELECT names FROM ranked_totals WHERE board = $1", {board});
    return rows.empty() ? 0 : rows[0].Integer(0);
  }

  // The key of the name at `offset` (from 0) on a board: the band it falls
  // in, then its value, then its place among the names of that value, each
  // found by adding up counts from the top (a few hundred numbers at most).
  static std::optional<BoardKey> KeyAt(Transaction& t, std::int64_t board, std::int64_t offset) {
    if (offset == 0) {
      const auto first = t.Query("SELECT value, retries, submitted, run_id FROM ranked WHERE board = $1"
                                 " ORDER BY value DESC, retries, submitted, run_id LIMIT 1",
                                 {board});
      if (first.empty()) return std::nullopt;
      return BoardKey{first[0].Integer(0), first[0].Int32(1), first[0].Integer(2), first[0].Text(3)};
    }
    std::int64_t left = offset;
    const auto within = [&left](const std::vector<Row>& counts) -> std::optional<std::int64_t> {
      for (const Row& count : counts) {
        if (left < count.Integer(1)) return count.Integer(0);
        left -= count.Integer(1);
      }
      return std::nullopt;
    };
    const auto band = within(t.Query("SELECT band, names FROM ranked_bands WHERE board = $1 ORDER BY band DESC", {board}));
    if (!band) return std::nullopt;
    const std::int64_t lowest = *band * (std::int64_t{1} << BandShift);
    const auto value = within(t.Query("SELECT value, names FROM ranked_counts WHERE board = $1 AND value BETWEEN $2"
                                      " AND $3 ORDER BY value DESC",
                                      {board, lowest, lowest + (1 << BandShift) - 1}));
    if (!value) return std::nullopt;
    const auto row = t.Query(
        "SELECT retries, submitted, run_id FROM ranked WHERE board = $1 AND value = $2"
        " ORDER BY retries, submitted, run_id LIMIT 1 OFFSET $3",
        {board, *value, left});
    if (row.empty()) return std::nullopt;
    return BoardKey{*value, row[0].Int32(0), row[0].Integer(1), row[0].Text(2)};
  }

  // Up to `limit` names from `key` on (`key` itself too when `inclusive`).
  static std::vector<BoardRow> PageFrom(Transaction& t, std::int64_t board, const BoardKey& key, bool inclusive,
                                        std::int64_t limit) {
    char same[512];
    std::snprintf(same, sizeof same, SameValueFrom, inclusive ? ">=" : ">");
    std::vector<BoardRow> rows;
    for (const Row& row : t.Query(Select(std::string(RankedRows) + same),
                                  {board, key.value, std::int64_t{key.retries}, key.submitted,
                                   std::string_view(key.runId), limit})) {
      rows.push_back(BoardRowFrom(row));
    }
    const auto left = limit - static_cast<std::int64_t>(rows.size());
    if (left > 0) {
      for (const Row& row : t.Query(Select(std::string(RankedRows) + LowerValues), {board, key.value, left})) {
        rows.push_back(BoardRowFrom(row));
      }
    }
    return rows;
  }

  // How many names a board lists ahead of `key`.
  static std::int64_t Ahead(Transaction& t, std::int64_t board, const BoardKey& key) {
    const std::int64_t band = Band(key.value);
    return t.Query("SELECT COALESCE(SUM(names), 0) FROM ranked_bands WHERE board = $1 AND band > $2", {board, band})[0]
               .Integer(0) +
           t.Query("SELECT COALESCE(SUM(names), 0) FROM ranked_counts WHERE board = $1 AND value > $2 AND value <= $3",
                   {board, key.value, (band + 1) * (std::int64_t{1} << BandShift) - 1})[0]
               .Integer(0) +
           t.Query("SELECT COUNT(*) FROM ranked WHERE board = $1 AND value = $2"
                   " AND (retries, submitted, run_id) < ($3, $4, $5)",
                   {board, key.value, std::int64_t{key.retries}, key.submitted, std::string_view(key.runId)})[0]
               .Integer(0);
  }

  // Brings the database to this version's tables, step by step, in one
  // transaction: a board started on an older store moves it on in place.
  void MoveOn() {
    db_->Write([&](Transaction& t) {
      int version = db_->SchemaVersion(t);
      if (version > SchemaVersion) {
        throw StoreError("the board's database is of a newer version of the board (" + std::to_string(version) + ")");
      }
      if (version < 1) t.Script(db_->SchemaStep(1));
      if (version < 2) {
        t.Script(db_->SchemaStep(2));
        MoveOnToGamesAndBoards(t);
      }
      if (version != SchemaVersion) db_->SetSchemaVersion(t, SchemaVersion);
      return true;
    });
  }

  // Version 2 names a game by its canonical replay: every run learns its
  // game, and where one game stood under several names the one that stands
  // is kept (a hidden one first, so that a hidden game stays hidden; then a
  // verified one; then the earliest) and the others are set aside as copies.
  // Their ids stay theirs: every run is still found where it was. The board
  // of the first version becomes the whole game's board of all time, the day
  // and the week, a run counted verified when it was sent; its runs are
  // checked again, after any new run's check, for the stages' boards.
  static void MoveOnToGamesAndBoards(Transaction& t) {
    t.Execute("UPDATE runs SET claim_score = score, claim_stage = stage, claim_retries = retries,"
              " played = (status = 1), verified_at = CASE WHEN status = 1 THEN submitted END");
    for (std::string last;;) {
      const auto rows =
          t.Query("SELECT id, replay FROM runs WHERE id > $1 ORDER BY id LIMIT 500", {std::string_view(last)});
      for (const Row& row : rows) {
        t.Execute("UPDATE runs SET game = $1 WHERE id = $2",
                  {std::string_view(GameOf(row.Text(1))), std::string_view(row.Text(0))});
      }
      if (rows.size() < 500) break;
      last = rows.back().Text(0);
    }
    t.Execute("UPDATE jobs SET name = (SELECT name FROM runs WHERE runs.id = jobs.run_id),"
              " cost = (SELECT frames FROM runs WHERE runs.id = jobs.run_id)");
    const auto copies = t.Query(
        "SELECT id FROM (SELECT id, ROW_NUMBER() OVER (PARTITION BY game ORDER BY"
        " CASE WHEN hidden THEN 0 ELSE 1 END, CASE status WHEN 1 THEN 0 WHEN 0 THEN 1 ELSE 2 END, submitted, id)"
        " AS rank FROM runs) AS games WHERE rank > 1");
    for (const Row& copy : copies) {
      t.Execute("UPDATE runs SET game = NULL, status = $1, reason = $2, verified_at = NULL WHERE id = $3",
                {static_cast<std::int64_t>(RunStatus::Rejected), RejectionText(Rejection::Copy),
                 std::string_view(copy.Text(0))});
      t.Execute("DELETE FROM jobs WHERE run_id = $1", {std::string_view(copy.Text(0))});
    }
    t.Script("CREATE UNIQUE INDEX runs_game ON runs(game); DROP TABLE best; DROP TABLE totals");
    const auto verified = t.Query("SELECT id, name, verified_at FROM runs WHERE status = 1 ORDER BY id");
    std::set<std::string> names;
    for (const Row& run : verified) {
      if (names.insert(run.Text(1)).second) {
        for (const Period period : {Period::All, Period::Day, Period::Week}) {
          KeepBest(t, run.Text(1), BoardKind::Game, 0, period, SpanOf(period, run.Integer(2)));
        }
      } else {
        KeepBest(t, run.Text(1), BoardKind::Game, 0, Period::Day, DayOf(run.Integer(2)));
        KeepBest(t, run.Text(1), BoardKind::Game, 0, Period::Week, WeekOf(run.Integer(2)));
      }
      t.Execute("INSERT INTO jobs (run_id, name, cost, refill) SELECT id, name, frames, TRUE FROM runs WHERE id = $1",
                {std::string_view(run.Text(0))});
    }
    if (!copies.empty()) {
      std::fprintf(stderr, "talvera-board: %zu runs were copies of a game sent earlier and are set aside\n",
                   copies.size());
    }
    if (!verified.empty()) {
      std::fprintf(stderr, "talvera-board: %zu verified runs wait to be checked again for their stages\n",
                   verified.size());
    }
  }

  // A stored file's game: the hash of its canonical replay, or of its bytes
  // when it is no replay of this version.
  static std::string GameOf(const std::string& bytes) {
    const ReplayReading reading = ParseReplay(bytes, CurrentGameVersion());
    return RunId(reading.replay ? CanonicalReplay(*reading.replay) : bytes);
  }

  std::unique_ptr<sql::Database> db_;
};

}  // namespace

std::int64_t BoardNumberOf(const WhichBoard& board) { return BoardNumber(board); }

std::unique_ptr<Store> OpenSqlStore(std::unique_ptr<sql::Database> database) {
  return std::make_unique<SqlStore>(std::move(database));
}

}  // namespace board
