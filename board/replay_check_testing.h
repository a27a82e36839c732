// For the tests alone: the check's child with work of a test's own in place
// of the game, to show the walls it is shut in by (its descriptors, its
// privileges, its system calls, its CPU time). Nothing a submitted run
// carries reaches this: the board's workers call CheckInChild.
#pragma once

#include <sys/types.h>

#include <functional>

#include "board/replay_check.h"

namespace board::testing {

// Runs `inChild` in a check's child, shut in as for a replay, and takes its
// verdict back as a replay's; a verdict other than None or ClaimNotReached
// counts as a failed check. Meanwhile the parent calls `beside` (when given)
// with the child's process id, before it waits for the verdict.
Verdict CheckWorkInChild(const CheckLimits& limits, const std::function<Verdict()>& inChild,
                         const std::function<void(pid_t)>& beside);

}  // namespace board::testing
