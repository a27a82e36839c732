// Where the board keeps its runs, the names and their keys, and the checks
// still to be made. One interface, kept by SQLite on one machine (and by
// PostgreSQL when the board outgrows one): a submission is answered only
// after it and its check are stored together, a check is claimed with a
// lease that runs out if its worker dies, and finishing a check twice changes
// nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "board/replay_check.h"
#include "board/run_check.h"

namespace board {

// The numbers are kept in the databases.
enum class RunStatus { Queued = 0, Verified = 1, Rejected = 2 };
std::string_view StatusText(RunStatus status);

struct RunRecord {
  std::string id;
  std::string name;    // empty for a file refused before play, which claims no name
  RunStatus status = RunStatus::Queued;
  std::string reason;  // why it was rejected
  ReplayClaim claim;   // what the file claims, proven only when verified
  // Played to its end by a check: score, stage and retries are what the game
  // reached (always so for a verified run, where they equal the claim).
  bool played = false;
  std::int32_t score = 0, stage = 0, retries = 0;
  std::int32_t frames = 0;  // turns the file holds
  std::int64_t submitted = 0;  // milliseconds since 1970
  bool hidden = false;
};

struct Submission {
  std::string id;           // RunId of the canonical replay; of the bytes for a file that is none
  std::string name;         // a board name
  std::string replay;       // the canonical replay (what is kept), or the bytes as they came
  std::string keyHash;      // the hash of the key the submitter gave; empty for none
  std::string newKeyHash;   // the hash of a new key, should this submission claim the name
  std::string client;       // who sent it, as its queue share counts it (an address's group)
  Admission admission;      // what the file's own checks found
  std::int64_t now = 0;
};

// How many checks may wait: in all, and for one client or one name.
struct QueueBounds {
  std::int64_t most = 10'000;
  std::int64_t mostPerClient = 100;
};

enum class SubmitResult {
  Stored,      // stored, with its check queued (or refused at once by its own checks, kept as a small record)
  Known,       // this game (or this refused file) came before: the run as it stands
  WrongKey,    // the name is claimed and the key is not its own
  QueueFull,   // too many checks wait: try again later
  ShareFull,   // this client, or this name, has its share of the waiting checks
};
struct SubmitAnswer {
  SubmitResult result = SubmitResult::Stored;
  bool claimedName = false;  // the name was new: the submitter's new key is now its own
  RunRecord run;
};

struct Job {
  std::string runId;
  std::string replay;
  int attempts = 0;  // claims before this one
};

// The run a submission makes: queued when its file passed its own checks,
// rejected with the reason otherwise.
RunRecord RunOfSubmission(const Submission& submission);
// Two SHA-256 hashes compared in a time that does not tell where they differ.
bool SameSecretHash(const std::string& kept, const std::string& given);

// The boards: the whole game's, ranked by score; and each stage's, ranked
// by the points made in it or by the fastest clear; each for all time, for
// a day (UTC) or for a week (from Monday), by when their runs were verified.
// Each lists every name's best run on it.
enum class BoardKind { Game = 0, StagePoints = 1, StageTime = 2 };
enum class Period { All = 0, Day = 1, Week = 2 };
struct WhichBoard {
  BoardKind kind = BoardKind::Game;
  int stage = 0;  // 1 to 11 on a stage's boards
  Period period = Period::All;
  std::int64_t at = 0;  // milliseconds since 1970 in the day or week meant
  bool operator==(const WhichBoard&) const = default;
};
// The day and the week a moment falls in, as the boards count them.
std::int64_t DayOf(std::int64_t milliseconds);
std::int64_t WeekOf(std::int64_t milliseconds);

// A place on a board, as boards order names: the highest value (the score,
// the points, or minus the turns of a clear), then the fewest retries, then
// the earliest, then the run's id.
struct BoardKey {
  std::int64_t value = 0;
  std::int32_t retries = 0;
  std::int64_t submitted = 0;
  std::string runId;
};
// "VALUE.RETRIES.SUBMITTED.ID", as a page's "after=" carries it.
std::string BoardKeyText(const BoardKey& key);
std::optional<BoardKey> BoardKeyOf(std::string_view text);

struct BoardRow {
  RunRecord run;
  std::int64_t value = 0;     // what the board ranks it by (for a stage's time, minus the turns)
  std::int32_t retries = 0;   // the game's, or the stage's
  BoardKey Key() const { return BoardKey{value, retries, run.submitted, run.id}; }
};

struct BoardPage {
  std::int64_t total = 0;  // names on the board, kept as they come and go
  std::int64_t firstPlace = 1;  // the place of rows[0]
  std::vector<BoardRow> rows;  // each name's best, best first
};

class Store {
 public:
  virtual ~Store() = default;
  virtual SubmitAnswer Submit(const Submission& submission, const QueueBounds& bounds) = 0;
  // The check nobody holds that is next in turn, leased until now + leaseMilliseconds.
  // Turns go round the clients that have checks waiting, each check's turn
  // as long as its game, so that one client's many or long games do not
  // hold back another's.
  virtual std::optional<Job> ClaimJob(std::int64_t now, std::int64_t leaseMilliseconds) = 0;
  // A check still being made keeps its lease; false when the run is no longer waiting.
  virtual bool ExtendLease(const std::string& runId, std::int64_t until) = 0;
  // The check's outcome; a second finish of the same run changes nothing. A
  // verified run's splits go on the stages' boards; a run verified before
  // splits were kept is checked again for them, after the new runs' checks.
  virtual void FinishJob(const std::string& runId, const Verdict& verdict, std::int64_t now) = 0;
  // A run by its id (a refused file's record too).
  virtual std::optional<RunRecord> Run(const std::string& id) = 0;
  virtual std::optional<std::string> Replay(const std::string& id) = 0;
  virtual std::vector<RunRecord> RunsOfName(const std::string& name) = 0;
  // What the check of a verified run found of each stage it played; empty
  // for a run whose splits are not known (yet).
  virtual std::vector<StageSplit> SplitsOf(const std::string& runId) = 0;
  // A board from its `offset`-th name, found through counts kept by value
  // rather than by stepping over the names before it.
  virtual BoardPage Board(const WhichBoard& board, std::int64_t offset, std::int64_t limit) = 0;
  // A board after the name at `after`.
  virtual BoardPage BoardAfter(const WhichBoard& board, const BoardKey& after, std::int64_t limit) = 0;
  // The place of the name's best run on the whole game's board of all time,
  // from 1; none while it has none.
  virtual std::optional<std::int64_t> PlaceOf(const std::string& name) = 0;
  virtual bool Hide(const std::string& id) = 0;
  virtual std::int64_t Waiting() = 0;
  // Removes the rejected runs and refusal records made before `before`
  // (their files with them), then the names no run holds any more, and tells
  // how many runs and records went. A rejection is kept a while so that its
  // sender can read why; the same file sent again afterwards is a new run.
  virtual std::int64_t ForgetRejected(std::int64_t before) = 0;
};

// Where the board's hourly sweep draws its line: rejections older than `days`.
std::int64_t RejectedCutoff(std::int64_t now, std::int64_t days);

// What a store throws when its database fails; its text is for the log,
// never for a client.
struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The board in an SQLite file, made when missing (or moved on to this
// version's tables). Up to `connections` connections, opened as threads need
// them: readers run side by side while one writes (":memory:" keeps one).
std::unique_ptr<Store> OpenSqliteStore(const std::string& path, int connections = 1);
// The board in a PostgreSQL database ("postgresql://USER@HOST:PORT/DATABASE"),
// its tables made when missing. Up to `connections` connections, opened as
// threads need them, so that requests on several threads run side by side.
std::unique_ptr<Store> OpenPostgresStore(const std::string& url, int connections = 1);

}  // namespace board
