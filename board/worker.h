// A verifying worker: claims the oldest check nobody holds, plays the run
// again in a child process, and stores the outcome. Many workers, in many
// processes or on many machines, share one store; each holds a check only
// for its lease, so a worker that dies gives its check back.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "board/replay_check.h"
#include "board/store.h"

namespace board {

// How a check is made: CheckInChild, calling `whileWaiting` now and then
// while the game is played; a test may put a check of its own in its place.
using Checker = std::function<Verdict(const Replay& replay, const CheckLimits& limits,
                                      const std::function<void()>& whileWaiting)>;

struct WorkerOptions {
  // How long a claim holds a check. A worker renews it while its check runs,
  // so it runs out only when the worker is gone.
  std::int64_t leaseMilliseconds = 60'000;
  int mostAttempts = 3;                     // claims of one check before it is given up
  int idleMilliseconds = 200;               // the wait when no check is waiting
  CheckLimits limits{};
  Checker check;  // none: CheckInChild, renewing the lease a third of the way through it
};

// Milliseconds since 1970, the board's clock.
std::int64_t NowMilliseconds();

// Makes the one check `job` asks for and stores its outcome.
void CheckJob(Store& store, const Job& job, const WorkerOptions& options);

// Checks until `stop` is set, or, with `untilIdle`, until no check waits.
// Returns how many checks it finished. Call it from a process with one
// thread: each check runs in a child of this process.
long RunWorker(Store& store, const WorkerOptions& options, const std::atomic<bool>& stop, bool untilIdle);

}  // namespace board
