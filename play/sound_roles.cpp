/*
 * Maps sound roles to the handles loaded into GameState, and plays or stops them. The
 * StageMusicPlaying flag lets StartStageTrack run at every launch without restarting the music,
 * and lets StopStageTrack stop only a track that was started. The result tracks are chosen by
 * GameWon at the time of the call, so a start and its stop must see the same outcome.
 */
#include "play/sound_roles.h"

#include "play/stages.h"

namespace {

SoundHandle EffectHandle(const GameState& game, Effect effect) {
  switch (effect) {
    case Effect::Bounce: return game.BounceSound;
    case Effect::Damage: return game.DamageSound;
    case Effect::Break: return game.BreakSound;
    case Effect::Cursor: return game.CursorSound;
    case Effect::Bonus: return game.BonusSound;
  }
  // Reached only by a value outside the five roles; 0 is also the handle StageTrack uses for no
  // track.
  return 0;
}

// The track of the current stage, or 0 (nothing) outside stages 1 to 11.
SoundHandle StageTrack(const GameState& game) {
  const StageRow* row = CurrentStage(game);
  return row != nullptr ? game.StageMusic[static_cast<size_t>(row->track)] : 0;
}

SoundHandle ResultTrackFor(const GameState& game) {
  return GameWon(game) ? game.FinalResultTrack : game.ResultTrack;
}

}  // namespace

void PlayEffect(const GameState& game, Effect effect) { PlaySoundHandle(EffectHandle(game, effect), 1, 1); }

void StartStageTrack(GameState& game) {
  const SoundHandle track = StageTrack(game);
  if (game.StageMusicPlaying != 0 || track == 0) return;
  // A track that failed to load (-1) still counts as started.
  PlaySoundHandle(track, 3, 1);
  game.StageMusicPlaying = 1;
}

void StopStageTrack(GameState& game) {
  const SoundHandle track = StageTrack(game);
  if (track == 0 || game.StageMusicPlaying != 1) return;
  StopSoundHandle(track);
  game.StageMusicPlaying = 0;
}

void StartResultTrack(const GameState& game) { PlaySoundHandle(ResultTrackFor(game), 3, 1); }

void StopResultTrack(const GameState& game) { StopSoundHandle(ResultTrackFor(game)); }

void StartSettingsTrack(const GameState& game) { PlaySoundHandle(game.SettingsTrack, 3, 1); }

void StopSettingsTrack(const GameState& game) { StopSoundHandle(game.SettingsTrack); }
