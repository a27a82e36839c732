// The machine's own screen, speakers and controls: a window on a desktop, the
// canvas of a browser page, and the sound output. They are a library of their
// own (talvera_devices), which only the game program links; the runner, the
// tests and the tools play with the headless backend alone.
#pragma once

namespace platform {

// Makes MediaBackend::Devices open this build's devices: the window in a
// desktop build, the page in a web build. Called before StartMedia; without
// it StartMedia refuses the devices.
void UseDevices();

// What the game tells the browser page around it, through the page's hooks
// (Module.onTurn and the others); a desktop window has nobody to tell, and
// these do nothing there.

// A watched replay's turn, for the page's trace (it lists the turns only when
// asked to): the same fields the runner's trace gives the same turn.
struct TurnReport {
  int scene, stage, score, retries, paddleX, ballX, ballY;
};
void ReportReplayTurn(const TurnReport& turn);
// A watched replay has ended (played out, or ended with Escape).
void ReportReplayEnded();
// A replay the page asked to be watched could not be read (`message`, the
// reader's one line). True when a page took the message: the game then goes
// on to its title instead of ending.
bool ReportReplayRefused(const char* message);
// A game's score took a place in the ranking under `name`, as entered.
void ReportRankingName(const char* name);

}  // namespace platform
