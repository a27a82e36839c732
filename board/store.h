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
#include <vector>

#include "board/replay_check.h"
#include "board/run_check.h"

namespace board {

// The numbers are kept in the databases.
enum class RunStatus { Queued = 0, Verified = 1, Rejected = 2 };
std::string_view StatusText(RunStatus status);

struct RunRecord {
  std::string id;
  std::string name;
  RunStatus status = RunStatus::Queued;
  std::string reason;  // why it was rejected
  std::int32_t score = 0, stage = 0, retries = 0, frames = 0;  // the claim; once verified, what was reached
  std::int64_t submitted = 0;  // milliseconds since 1970
  bool hidden = false;
};

struct Submission {
  std::string id;           // RunId of the replay
  std::string name;         // a board name
  std::string replay;       // the file
  std::string keyHash;      // the hash of the key the submitter gave; empty for none
  std::string newKeyHash;   // the hash of a new key, should this submission claim the name
  Admission admission;      // what the file's own checks found
  std::int64_t now = 0;
};

enum class SubmitResult {
  Stored,      // stored, with its check queued (or rejected at once by its own checks)
  Known,       // this file was submitted before: the run as it stands
  WrongKey,    // the name is claimed and the key is not its own
  QueueFull,   // too many checks wait: try again later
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
// rejected with the reason otherwise; the file's claim until it is checked.
RunRecord RunOfSubmission(const Submission& submission);
// Two SHA-256 hashes compared in a time that does not tell where they differ.
bool SameSecretHash(const std::string& kept, const std::string& given);

struct BoardPage {
  std::int64_t total = 0;  // names with a verified run on the board, kept as they come and go
  std::vector<RunRecord> runs;  // each name's best, best first
};

class Store {
 public:
  virtual ~Store() = default;
  virtual SubmitAnswer Submit(const Submission& submission, std::int64_t mostWaiting) = 0;
  // The oldest check nobody holds, leased until now + leaseMilliseconds.
  virtual std::optional<Job> ClaimJob(std::int64_t now, std::int64_t leaseMilliseconds) = 0;
  // The check's outcome; a second finish of the same run changes nothing.
  virtual void FinishJob(const std::string& runId, const Verdict& verdict, std::int64_t now) = 0;
  virtual std::optional<RunRecord> Run(const std::string& id) = 0;
  virtual std::optional<std::string> Replay(const std::string& id) = 0;
  virtual std::vector<RunRecord> RunsOfName(const std::string& name) = 0;
  virtual BoardPage Board(std::int64_t offset, std::int64_t limit) = 0;
  // The place of the name's best run on the board, from 1; none while it has none.
  virtual std::optional<std::int64_t> PlaceOf(const std::string& name) = 0;
  virtual bool Hide(const std::string& id) = 0;
  virtual std::int64_t Waiting() = 0;
  // Removes the rejected runs submitted before `before` (their files with
  // them) and tells how many went. A rejection is kept a while so that its
  // sender can read why; the same file sent again afterwards is a new run.
  virtual std::int64_t ForgetRejected(std::int64_t before) = 0;
};

// What a store throws when its database fails; its text is for the log,
// never for a client.
struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The board in an SQLite file, made when missing. One connection, used by
// one thread at a time.
std::unique_ptr<Store> OpenSqliteStore(const std::string& path);
// The board in a PostgreSQL database ("postgresql://USER@HOST:PORT/DATABASE"),
// its tables made when missing. Up to `connections` connections, opened as
// threads need them, so that requests on several threads run side by side.
std::unique_ptr<Store> OpenPostgresStore(const std::string& url, int connections = 1);

}  // namespace board
