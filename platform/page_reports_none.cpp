// A desktop window has no page around it to report to.
#include "platform/devices.h"

namespace platform {

void ReportReplayTurn(const TurnReport&) {}
void ReportReplayEnded() {}
bool ReportReplayRefused(const char*) { return false; }
void ReportRankingName(const char*) {}

}  // namespace platform
