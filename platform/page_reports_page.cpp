// The game's reports to the browser page, each a hook the page may set on
// Module; a hook the page has not set is skipped.
#include <emscripten.h>

#include "platform/devices.h"

EM_JS(void, talvera_report_replay_turn, (int scene, int stage, int score, int retries, int paddle, int ballX,
                                         int ballY), {
  if (Module["onReplayTurn"]) Module["onReplayTurn"]([scene, stage, score, retries, paddle, ballX, ballY]);
});

EM_JS(void, talvera_report_replay_ended, (), {
  if (Module["onReplayEnded"]) Module["onReplayEnded"]();
});

EM_JS(int, talvera_report_replay_refused, (const char* message), {
  if (!Module["onReplayRefused"]) return 0;
  Module["onReplayRefused"](UTF8ToString(message));
  return 1;
});

EM_JS(void, talvera_report_ranking_name, (const char* name), {
  if (Module["onRankingName"]) Module["onRankingName"](UTF8ToString(name));
});

namespace platform {

void ReportReplayTurn(const TurnReport& turn) {
  talvera_report_replay_turn(turn.scene, turn.stage, turn.score, turn.retries, turn.paddleX, turn.ballX,
                             turn.ballY);
}
void ReportReplayEnded() { talvera_report_replay_ended(); }
bool ReportReplayRefused(const char* message) { return talvera_report_replay_refused(message) != 0; }
void ReportRankingName(const char* name) { talvera_report_ranking_name(name); }

}  // namespace platform
