// The sounds by role: five effects played once in the background, and the
// music tracks with the rules by which they start and stop.
#pragma once

#include "state/game_state.h"

enum class Effect { Bounce, Damage, Break, Cursor, Bonus };

void PlayEffect(const GameState& game, Effect effect);

// The current stage's track: started at a stage's first launch, kept through
// retries, stopped at a quit or a clear.
void StartStageTrack(GameState& game);
void StopStageTrack(GameState& game);

// The result track, or the final one after the Sun (StageNumber 12).
void StartResultTrack(const GameState& game);
void StopResultTrack(const GameState& game);

void StartSettingsTrack(const GameState& game);
void StopSettingsTrack(const GameState& game);
