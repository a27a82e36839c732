#include "board/worker.h"

#include <algorithm>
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
    // The lease is renewed while the check runs, however slow the machine:
    // only a check whose worker died is taken again.
    const auto keepLease = [&] { store.ExtendLease(job.runId, NowMilliseconds() + options.leaseMilliseconds); };
    const std::chrono::milliseconds every(std::max<std::int64_t>(1, options.leaseMilliseconds / 3));
    if (!admission.replay) {
      verdict = Verdict{admission.rejection, {}};
    } else if (options.check) {
      verdict = options.check(*admission.replay, options.limits, keepLease);
    } else {
      verdict = CheckInChild(*admission.replay, options.limits, keepLease, every);
    }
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
