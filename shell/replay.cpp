#include "shell/replay.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <utility>

#include "platform/file_bytes.h"
#include "platform/random_state.h"
#include "platform/utf8_files.h"
#include "records/data_file.h"
#include "scenes/title.h"
#include "shell/replay_carry.h"
#include "shell/version.h"
#include "state/game_state.h"
#include "state/keys.h"
#include "text/text.h"

namespace {

constexpr int Places = 5;

ReplayCarry CarryOf(GameState& game) {
  ReplayCarry carry;
  for (const replay_carry::IntRow& field : replay_carry::Ints) carry.*field.inReplay = field.inGame(game);
  for (const replay_carry::FloatRow& field : replay_carry::Floats) carry.*field.inReplay = field.inGame(game);
  return carry;
}

void PutCarry(GameState& game, const ReplayCarry& carry) {
  for (const replay_carry::IntRow& field : replay_carry::Ints) field.inGame(game) = carry.*field.inReplay;
  for (const replay_carry::FloatRow& field : replay_carry::Floats) field.inGame(game) = carry.*field.inReplay;
  PlaceMenuItems(game);
}

// The keys whose state differs between two turns, as changes of `frame`.
void NoteChanges(std::vector<ReplayKeyChange>& keys, std::int32_t frame, const std::uint8_t* before,
                 const std::uint8_t* now) {
  for (int k = 0; k < 256; ++k) {
    const bool down = now[k] != 0;
    if (down != (before[k] != 0)) keys.push_back(ReplayKeyChange{frame, k, down});
  }
}

ReplayClaim ClaimOf(const GameState& game) { return ReplayClaim{game.Score, game.StageNumber - 1, game.RetryCount}; }

// The replays live with the data files (on Windows, maybe the player's
// profile rather than the program's folder).
bool Store(const std::string& name, const Replay& replay) {
  if (!MakeFolder(DataFilePath(ReplayFolder).c_str())) return false;
  const std::string text = ReplayText(replay);
  return WriteWholeFile(DataFilePath(name.c_str()).c_str(),
                        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void Finish(GameState& game, ReplayEnd end) {
  ReplaySession& session = game.Replay;
  session.recording = false;
  session.current.frames = session.frame;
  session.current.end = end;
  session.current.claim = ClaimOf(game);
  session.finished = std::move(session.current);
  session.current = Replay{};
  Store(LastReplayFile, *session.finished);
}

bool ViewerPressed(ReplaySession& session, const std::uint8_t* state, int key) {
  const bool pressed = state[key] != 0 && session.viewerKeys[static_cast<size_t>(key)] == 0;
  session.viewerKeys[static_cast<size_t>(key)] = state[key];
  return pressed;
}

void DrawMark(GameState& game) {
  const std::string_view mark = game.Replay.fast ? "replay x4" : "replay";
  DrawOverlayText(game, ScreenWidth - 8 - SmallTextAdvance * static_cast<int>(mark.size()), ScreenHeight - 18, mark);
}

}  // namespace

std::string RankReplayFile(int place) { return "replays/rank" + std::to_string(place + 1) + ".replay"; }

std::string CurrentGameVersion() { return GameVersion; }

ReplayFileReading ReadReplayFile(const std::string& path) {
  const auto bytes = platform::ReadFileBytes(path.c_str(), LargestReplayBytes);
  if (!bytes) {
    return ReplayFileReading{std::nullopt,
                             path + ": cannot be read (missing, not a regular file, unreadable or too large)"};
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  ReplayReading reading = ParseReplay(text, GameVersion);
  if (!reading.replay) return ReplayFileReading{std::nullopt, path + ": " + reading.error};
  return ReplayFileReading{std::move(reading.replay), {}};
}

void StartReplay(GameState& game, Replay replay, ReplayView view) {
  ReplaySession& session = game.Replay;
  session = ReplaySession{};
  session.recordingOn = false;
  session.view = view;
  game.Scene = TitleMenu;
  PutCarry(game, replay.carry);
  game.KeyCounters.fill(0);
  for (const ReplayHeldKey& key : replay.held) {
    game.KeyCounters[static_cast<size_t>(key.scanCode)] = key.count;
    session.playKeys[static_cast<size_t>(key.scanCode)] = 1;
  }
  // Only the settings that act on play; the volumes stay the watcher's.
  game.ConfigTable[ConfigType].level = replay.controlType;
  game.ConfigTable[ConfigSpeed].level = replay.speed;
  game.ConfigTable[ConfigInertia].level = replay.inertia;
  SetRandomSourceState(replay.randomState);
  session.playback = std::move(replay);
}

void InstallReplayHooks(GameState& game) {
  game.Hooks.gameStarts = ReplayGameStarts;
  game.Hooks.entersRanking = ReplayEntersRanking;
  game.Hooks.rankingStored = ReplayRankingStored;
}

void ReplayTakeKeys(GameState& game, std::uint8_t state[256]) {
  ReplaySession& session = game.Replay;
  if (session.view != ReplayView::None) {
    if (session.view == ReplayView::Window) {
      if (ViewerPressed(session, state, KeyEscape)) session.stopped = true;
      if (ViewerPressed(session, state, KeyTab)) session.fast = !session.fast;
    }
    session.frame += 1;
    if (session.playback.clearGrid && game.Scene == Play) game.StageGrid.fill(0);
    const auto& keys = session.playback.keys;
    for (; session.nextKey < keys.size() && keys[session.nextKey].frame == session.frame; ++session.nextKey) {
      session.playKeys[static_cast<size_t>(keys[session.nextKey].scanCode)] = keys[session.nextKey].down ? 1 : 0;
    }
    std::copy(session.playKeys.begin(), session.playKeys.end(), state);
    return;
  }
  if (!session.recordingOn) return;
  if (session.recording) {
    session.frame += 1;
    if (session.clearGridAid) session.current.clearGrid = true;
    std::uint8_t before[256];
    for (size_t k = 0; k < 256; ++k) before[k] = game.KeyCounters[k] > 0 ? 1 : 0;
    NoteChanges(session.current.keys, session.frame, before, state);
  } else if (game.Scene == TitleMenu) {
    // A game can start in this turn: keep what its replay needs from before it.
    session.turnCarry = CarryOf(game);
    session.turnCounters = game.KeyCounters;
    std::copy(state, state + 256, session.turnKeys.begin());
  }
}

void ReplayGameStarts(GameState& game) {
  ReplaySession& session = game.Replay;
  if (session.view != ReplayView::None) {
    session.started = session.frame == 1;
    SetRandomSourceState(session.playback.randomState);
    return;
  }
  if (!session.recordingOn) return;
  Replay& replay = session.current;
  replay = Replay{};
  replay.gameVersion = GameVersion;
  replay.controlType = game.ConfigTable[ConfigType].level;
  replay.speed = game.ConfigTable[ConfigSpeed].level;
  replay.inertia = game.ConfigTable[ConfigInertia].level;
  replay.clearGrid = session.clearGridAid;
  replay.randomState = RandomSourceState();
  replay.carry = session.turnCarry;
  std::uint8_t before[256];
  for (size_t k = 0; k < 256; ++k) {
    const std::int32_t count = session.turnCounters[k];
    before[k] = count > 0 ? 1 : 0;
    // Only whether a count is 1 or more acts on the game, so a key held for
    // hours before "start" is kept at the most a replay file counts.
    if (count > 0) replay.held.push_back(ReplayHeldKey{static_cast<int>(k), std::min(count, replay_carry::Far)});
  }
  session.frame = 1;
  NoteChanges(replay.keys, 1, before, session.turnKeys.data());
  session.recording = true;
}

bool ReplayTurnEnds(GameState& game) {
  ReplaySession& session = game.Replay;
  if (session.view == ReplayView::None) {
    if (session.recording && game.Scene == RankingFadeIn) Finish(game, ReplayEnd::Result);
    return true;
  }
  if (session.view == ReplayView::Window) DrawMark(game);
  // A game that did not begin in the first turn, or ended before its last
  // one, is not the recorded game: it goes no further.
  if (!session.started) session.stopped = true;
  if (game.Scene == RankingFadeIn && session.frame < session.playback.frames) session.stopped = true;
  return !session.stopped && session.frame < session.playback.frames;
}

bool ReplayShowsTurn(const GameState& game) {
  const ReplaySession& session = game.Replay;
  return !session.fast || session.frame % 4 == 0;
}

void ReplayProgramEnds(GameState& game) {
  if (game.Replay.recording) Finish(game, ReplayEnd::Stopped);
}

void ReplayEntersRanking(GameState& game, int place) {
  if (game.Replay.recordingOn) game.Replay.rankPlace = place;
}

void ReplayRankingStored(GameState& game) {
  ReplaySession& session = game.Replay;
  const int place = session.rankPlace;
  session.rankPlace = -1;
  if (place < 0 || place >= Places) return;
  // The entries from `place` down moved one place down and the fifth left
  // the shown table: so do their replays, from the bottom up so that no file
  // is overwritten before it has moved. A replay that cannot move (a folder
  // where it should go, a file that will not open) is lost rather than left
  // beside another entry: whatever stands at its target is removed, and what
  // stays at its source is replaced or removed by the step above.
  for (int from = Places - 2; from >= place; --from) {
    const std::string source = DataFilePath(RankReplayFile(from).c_str());
    const std::string target = DataFilePath(RankReplayFile(from + 1).c_str());
    bool moved = false;
    if (std::FILE* probe = platform::OpenFile(source.c_str(), "rb")) {
      std::fclose(probe);
      moved = MoveFile(source.c_str(), target.c_str());
    }
    if (!moved) RemoveFile(target.c_str());
  }
  const std::string newPlace = RankReplayFile(place);
  const RankEntry& entry = game.RankTable[static_cast<size_t>(place)];
  // Only the game whose score this is may stand beside it.
  const bool stored = session.finished && session.finished->claim.score == entry.score &&
                      Store(newPlace, *session.finished);
  if (!stored) RemoveFile(DataFilePath(newPlace.c_str()).c_str());
}

ReplayCheck CheckReplay(const GameState& game) {
  const ReplaySession& session = game.Replay;
  const Replay& replay = session.playback;
  ReplayCheck check;
  check.reached = ClaimOf(game);
  const bool ended = game.Scene == RankingFadeIn;
  check.matches = session.started && !session.stopped && session.frame == replay.frames &&
                  ended == (replay.end == ReplayEnd::Result) && check.reached == replay.claim;
  return check;
}

std::string ReplayCheckLine(const ReplayCheck& check) {
  return "score " + std::to_string(check.reached.score) + " stage " + std::to_string(check.reached.stage) +
         " retries " + std::to_string(check.reached.retries) + (check.matches ? " matches" : " does not match");
}
