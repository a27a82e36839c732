// The board's store, written once over the SQL seam (sql.h) for SQLite and
// PostgreSQL alike.
//
// Beside the runs it keeps, in the same transactions, what lets every read
// cost the same at any size: each name's best run (`best`), how many names
// the board lists (`totals`), and how many names stand at each score and in
// each band of 256 scores (`score_counts`, `band_counts`), so that a page
// deep in the board, or a name's place, is found by adding up a few hundred
// counts rather than by stepping over every name before it.
//
// The checks wait in `jobs`, each with a turn: a client's next check starts
// its turn where its last one ends (the turn as long as the game's frames),
// and never before the turn of the first check waiting, so that claims go
// round the clients that wait rather than down one line.
#include "board/sql_store.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "board/sql.h"
#include "shell/replay_file.h"
#include "shell/replay.h"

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

constexpr int SchemaVersion = 2;
constexpr int BandShift = 8;  // 256 scores a band

constexpr const char* RunColumns =
    "runs.id, runs.name, runs.status, runs.reason, runs.score, runs.stage, runs.retries, runs.frames, "
    "runs.submitted, runs.hidden, runs.claim_score, runs.claim_stage, runs.claim_retries, runs.played";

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

std::string Select(std::string_view rest) { return std::string("SELECT ") + RunColumns + " " + std::string(rest); }

std::int64_t Band(std::int64_t score) { return score >> BandShift; }

// The board's order of each name's best, from a key on: the rest of the
// key's score, then the scores below it.
constexpr const char* SameScoreFrom =
    " FROM best JOIN runs ON runs.id = best.run_id WHERE best.score = $1"
    " AND (best.retries, best.submitted, best.run_id) %s ($2, $3, $4)"
    " ORDER BY best.retries, best.submitted, best.run_id LIMIT $5";
constexpr const char* LowerScores =
    " FROM best JOIN runs ON runs.id = best.run_id WHERE best.score < $1"
    " ORDER BY best.score DESC, best.retries, best.submitted, best.run_id LIMIT $2";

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
          " SELECT seq FROM jobs WHERE lease_until <= $2 ORDER BY turn, seq LIMIT 1" +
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

  void FinishJob(const std::string& runId, const Verdict& verdict, std::int64_t /*now*/) override {
    db_->Write([&](Transaction& t) {
      const bool verified = verdict.rejection == Rejection::None;
      const bool played = verified || verdict.rejection == Rejection::ClaimNotReached;
      // Only a queued run changes: a check finished twice, or late after
      // another worker took it over, leaves the first outcome.
      const auto finished = t.Query(
          "UPDATE runs SET status = $1, reason = $2, played = $3, score = CASE WHEN $3 THEN $4 ELSE score END,"
          " stage = CASE WHEN $3 THEN $5 ELSE stage END, retries = CASE WHEN $3 THEN $6 ELSE retries END"
          " WHERE id = $7 AND status = $8 RETURNING name",
          {static_cast<std::int64_t>(verified ? RunStatus::Verified : RunStatus::Rejected),
           RejectionText(verdict.rejection), played, std::int64_t{verdict.reached.score},
           std::int64_t{verdict.reached.stage}, std::int64_t{verdict.reached.retries}, std::string_view(runId),
           static_cast<std::int64_t>(RunStatus::Queued)});
      t.Execute("DELETE FROM jobs WHERE run_id = $1", {std::string_view(runId)});
      if (verified && !finished.empty()) KeepBestOf(t, finished[0].Text(0));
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

  BoardPage Board(std::int64_t offset, std::int64_t limit) override {
    BoardPage page;
    page.firstPlace = offset + 1;
    db_->Read([&](Transaction& t) {
      page.total = Total(t);
      if (offset >= page.total) return;
      const auto key = KeyAt(t, offset);
      if (key) page.runs = PageFrom(t, *key, true, limit);
    });
    return page;
  }

  BoardPage BoardAfter(const BoardKey& after, std::int64_t limit) override {
    BoardPage page;
    db_->Read([&](Transaction& t) {
      page.total = Total(t);
      page.runs = PageFrom(t, after, false, limit);
      page.firstPlace = page.runs.empty() ? page.total + 1 : Ahead(t, KeyOfRun(page.runs.front())) + 1;
    });
    return page;
  }

  std::optional<std::int64_t> PlaceOf(const std::string& name) override {
    std::optional<std::int64_t> place;
    db_->Read([&](Transaction& t) {
      const auto mine =
          t.Query("SELECT score, retries, submitted, run_id FROM best WHERE name = $1", {std::string_view(name)});
      if (mine.empty()) return;
      place = Ahead(t, BoardKey{mine[0].Int32(0), mine[0].Int32(1), mine[0].Integer(2), mine[0].Text(3)}) + 1;
    });
    return place;
  }

  bool Hide(const std::string& id) override {
    bool found = false;
    db_->Write([&](Transaction& t) {
      const auto hidden = t.Query("UPDATE runs SET hidden = TRUE WHERE id = $1 RETURNING name", {std::string_view(id)});
      found = !hidden.empty();
      if (found) KeepBestOf(t, hidden[0].Text(0));
      return found;
    });
    return found;
  }

  std::int64_t Waiting() override {
    std::int64_t waiting = 0;
    db_->Read([&](Transaction& t) { waiting = t.Query("SELECT COUNT(*) FROM jobs")[0].Integer(0); });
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
    if (t.Query("SELECT COUNT(*) FROM jobs")[0].Integer(0) >= bounds.most) {
      answer.result = SubmitResult::QueueFull;
    } else if (t.Query("SELECT COUNT(*) FROM jobs WHERE client = $1", {client})[0].Integer(0) >= bounds.mostPerClient ||
               t.Query("SELECT COUNT(*) FROM jobs WHERE name = $1", {name})[0].Integer(0) >= bounds.mostPerClient) {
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
    const std::int64_t first = t.Query("SELECT MIN(turn) FROM jobs")[0].Integer(0);
    const std::int64_t after = t.Query("SELECT MAX(turn + cost) FROM jobs WHERE client = $1", {client})[0].Integer(0);
    t.Execute("INSERT INTO jobs (run_id, client, name, turn, cost) VALUES ($1, $2, $3, $4, $5)",
              {id, client, name, std::max(first, after), std::int64_t{run.frames}});
    return answer;
  }

  static std::int64_t Total(Transaction& t) {
    const auto rows = t.Query("SELECT names FROM totals");
    return rows.empty() ? 0 : rows[0].Integer(0);
  }

  static BoardKey KeyOfRun(const RunRecord& run) { return BoardKey{run.score, run.retries, run.submitted, run.id}; }

  // The key of the name at `offset` (from 0) on the board: the band it falls
  // in, then its score, then its place among the names of that score, each
  // found by adding up counts from the top (a few hundred numbers at most).
  static std::optional<BoardKey> KeyAt(Transaction& t, std::int64_t offset) {
    const auto keyOf = [](const Row& row, std::int64_t score) {
      return BoardKey{static_cast<std::int32_t>(score), row.Int32(0), row.Integer(1), row.Text(2)};
    };
    if (offset == 0) {
      const auto first = t.Query("SELECT retries, submitted, run_id, score FROM best"
                                 " ORDER BY score DESC, retries, submitted, run_id LIMIT 1");
      if (first.empty()) return std::nullopt;
      return keyOf(first[0], first[0].Integer(3));
    }
    std::int64_t left = offset;
    const auto within = [&left](const std::vector<Row>& counts) -> std::optional<std::int64_t> {
      for (const Row& count : counts) {
        if (left < count.Integer(1)) return count.Integer(0);
        left -= count.Integer(1);
      }
      return std::nullopt;
    };
    const auto band = within(t.Query("SELECT band, names FROM band_counts ORDER BY band DESC"));
    if (!band) return std::nullopt;
    const std::int64_t lowest = *band << BandShift;
    const auto score = within(t.Query("SELECT score, names FROM score_counts WHERE score BETWEEN $1 AND $2"
                                      " ORDER BY score DESC",
                                      {lowest, lowest + (1 << BandShift) - 1}));
    if (!score) return std::nullopt;
    const auto row = t.Query(
        "SELECT retries, submitted, run_id FROM best WHERE score = $1 ORDER BY retries, submitted, run_id"
        " LIMIT 1 OFFSET $2",
        {*score, left});
    if (row.empty()) return std::nullopt;
    return keyOf(row[0], *score);
  }

  // Up to `limit` names from `key` on (`key` itself too when `inclusive`).
  static std::vector<RunRecord> PageFrom(Transaction& t, const BoardKey& key, bool inclusive, std::int64_t limit) {
    char same[512];
    std::snprintf(same, sizeof same, SameScoreFrom, inclusive ? ">=" : ">");
    std::vector<RunRecord> runs;
    for (const Row& row : t.Query(Select(same), {std::int64_t{key.score}, std::int64_t{key.retries}, key.submitted,
                                                 std::string_view(key.runId), limit})) {
      runs.push_back(RunFrom(row));
    }
    const auto left = limit - static_cast<std::int64_t>(runs.size());
    if (left > 0) {
      for (const Row& row : t.Query(Select(LowerScores), {std::int64_t{key.score}, left})) runs.push_back(RunFrom(row));
    }
    return runs;
  }

  // How many names the board lists ahead of `key`.
  static std::int64_t Ahead(Transaction& t, const BoardKey& key) {
    const std::int64_t band = Band(key.score);
    return t.Query("SELECT COALESCE(SUM(names), 0) FROM band_counts WHERE band > $1", {band})[0].Integer(0) +
           t.Query("SELECT COALESCE(SUM(names), 0) FROM score_counts WHERE score > $1 AND score <= $2",
                   {std::int64_t{key.score}, ((band + 1) << BandShift) - 1})[0]
               .Integer(0) +
           t.Query("SELECT COUNT(*) FROM best WHERE score = $1 AND (retries, submitted, run_id) < ($2, $3, $4)",
                   {std::int64_t{key.score}, std::int64_t{key.retries}, key.submitted, std::string_view(key.runId)})[0]
               .Integer(0);
  }

  static void Count(Transaction& t, std::int64_t score, std::int64_t change) {
    for (const auto& [table, column, value] :
         {std::tuple{"score_counts", "score", score}, std::tuple{"band_counts", "band", Band(score)}}) {
      const std::string upsert = std::string("INSERT INTO ") + table + " (" + column + ", names) VALUES ($1, $2)" +
                                 " ON CONFLICT (" + column + ") DO UPDATE SET names = " + table +
                                 ".names + excluded.names";
      t.Execute(upsert, {value, change});
      t.Execute(std::string("DELETE FROM ") + table + " WHERE " + column + " = $1 AND names = 0", {value});
    }
  }

  // The name's best run, after one of its runs changed, with the counts
  // that follow it.
  static void KeepBestOf(Transaction& t, const std::string& name) {
    const auto left = t.Query("DELETE FROM best WHERE name = $1 RETURNING score", {std::string_view(name)});
    for (const Row& row : left) Count(t, row.Integer(0), -1);
    const auto came = t.Query(
        "INSERT INTO best (name, run_id, score, retries, submitted)"
        " SELECT name, id, score, retries, submitted FROM runs WHERE name = $1 AND status = $2 AND NOT hidden"
        " ORDER BY score DESC, retries, submitted, id LIMIT 1 RETURNING score",
        {std::string_view(name), static_cast<std::int64_t>(RunStatus::Verified)});
    for (const Row& row : came) Count(t, row.Integer(0), +1);
    if (came.size() != left.size()) {
      t.Execute("UPDATE totals SET names = names + $1",
                {static_cast<std::int64_t>(came.size()) - static_cast<std::int64_t>(left.size())});
    }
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
        MoveOnToGames(t);
      }
      if (version != SchemaVersion) db_->SetSchemaVersion(t, SchemaVersion);
      return true;
    });
  }

  // Version 2 names a game by its canonical replay: every run learns its
  // game, and where one game stood under several names the one that stands
  // is kept (a hidden one first, so that a hidden game stays hidden; then a
  // verified one; then the earliest) and the others are set aside as copies.
  // Their ids stay theirs: every run is still found where it was.
  static void MoveOnToGames(Transaction& t) {
    t.Execute("UPDATE runs SET claim_score = score, claim_stage = stage, claim_retries = retries,"
              " played = (status = 1)");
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
    std::map<std::int64_t, std::int64_t> bands;
    for (const Row& row : t.Query("SELECT score, COUNT(*) FROM best GROUP BY score")) {
      t.Execute("INSERT INTO score_counts (score, names) VALUES ($1, $2)", {row.Integer(0), row.Integer(1)});
      bands[Band(row.Integer(0))] += row.Integer(1);
    }
    for (const auto& [band, names] : bands) {
      t.Execute("INSERT INTO band_counts (band, names) VALUES ($1, $2)", {band, names});
    }
    const auto copies = t.Query(
        "SELECT id, name FROM (SELECT id, name, ROW_NUMBER() OVER (PARTITION BY game ORDER BY"
        " CASE WHEN hidden THEN 0 ELSE 1 END, CASE status WHEN 1 THEN 0 WHEN 0 THEN 1 ELSE 2 END, submitted, id)"
        " AS rank FROM runs) AS games WHERE rank > 1");
    std::set<std::string> names;
    for (const Row& copy : copies) {
      t.Execute("UPDATE runs SET game = NULL, status = $1, reason = $2 WHERE id = $3",
                {static_cast<std::int64_t>(RunStatus::Rejected), RejectionText(Rejection::Copy),
                 std::string_view(copy.Text(0))});
      t.Execute("DELETE FROM jobs WHERE run_id = $1", {std::string_view(copy.Text(0))});
      names.insert(copy.Text(1));
    }
    for (const std::string& name : names) KeepBestOf(t, name);
    t.Script("CREATE UNIQUE INDEX runs_game ON runs(game)");
    if (!copies.empty()) {
      std::fprintf(stderr, "talvera-board: %zu runs were copies of a game sent earlier and are set aside\n",
                   copies.size());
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

std::unique_ptr<Store> OpenSqlStore(std::unique_ptr<sql::Database> database) {
  return std::make_unique<SqlStore>(std::move(database));
}

}  // namespace board
