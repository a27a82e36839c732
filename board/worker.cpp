#include "board/worker.h"

#include <chrono>
#include <string_view>
#include <thread>

#include "board/run_check.h"

namespace board {

std::int64_t NowMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void CheckJob(Store& store, const Job& job, const WorkerOptions& options) {
  Verdict verdict;
  if (job.attempts >= options.mostAttempts) {
    // Each claim before this one ended without an outcome: whatever the run
    // does to a worker, it does not get another.
    verdict.rejection = Rejection::CheckFailed;
  } else {
    // The file passed these checks when it was submitted; they are made
    // again so that only what the store holds is trusted.
    const Admission admission = Admit(job.replay);
    verdict = admission.replay ? CheckInChild(*admission.replay, options.limits)
                               : Verdict{admission.rejection, {}};
  }
  store.FinishJob(job.runId, verdict, NowMilliseconds());
}

long RunWorker(Store& store, const WorkerOptions& options, const std::atomic<bool>& stop, bool untilIdle) {
  long finished = 0;
  while (!stop.load()) {
    const std::optional<Job> job = store.ClaimJob(NowMilliseconds(), options.leaseMilliseconds);
    if (!job) {
      if (untilIdle) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(options.idleMilliseconds));
      continue;
    }
    CheckJob(store, *job, options);
    ++finished;
  }
  return finished;
}

}  // namespace board
