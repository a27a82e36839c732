// What the board's tests share.
#pragma once

#include <string>

// The replay file of one short real game, played with the rules only: started
// from the title, the ball launched and lost, and the game quit at the
// prompt, so that it ends in its result (a few hundred points).
std::string ShortGameReplay();
