/*
 * Builds the runner's JSON text from a GameState with JsonWriter. TraceLine writes one object per
 * turn: the frame number, the play fields, that turn's sound calls and the wait count. StateJson
 * writes the play fields plus everything else the state holds, including the integer tables and
 * the fixed-size text records. Both call PlayFields, so they share its keys and their order, and
 * both return the writer's text once the outer object is closed.
 */
#include "tools/headless/game_json.h"

#include "tools/headless/json_writer.h"

namespace {

// Each element is cast to std::int64_t, so whatever integer type the array holds, the int64 Value
// overload writes it as a plain number.
template <typename Array>
void IntArray(JsonWriter& json, std::string_view key, const Array& values) {
  json.Key(key).BeginArray();
  for (auto value : values) json.Value(static_cast<std::int64_t>(value));
  json.EndArray();
}

// Nested under the "StoryState" key. The writer's key-then-value handling puts no comma between
// the key and the opening brace.
void StoryStateJson(JsonWriter& json, const StoryStateRecord& story) {
  json.Key("StoryState").BeginObject();
  json.Field("sequence", story.sequence).Field("page", story.page).Field("alpha", story.alpha).Field("hold", story.hold);
  json.EndObject();
}

// The fields both the trace and the state carry.
void PlayFields(JsonWriter& json, const GameState& game) {
  // JsonWriter keeps keys in the order they are written, so reordering these calls reorders the
  // output of both the trace lines and the state file.
  json.Field("Scene", game.Scene)
      .Field("StageNumber", game.StageNumber)
      .Field("Score", game.Score)
      .Field("RetryCount", game.RetryCount)
      .Field("StageFrames", game.StageFrames)
      .Field("EndCounter", game.EndCounter)
      .Field("FadeAlphaA", game.FadeAlphaA)
      .Field("FadeAlphaB", game.FadeAlphaB)
      .Field("NewEntryFlag", game.NewEntryFlag)
      .Field("BallX", game.BallX)
      .Field("BallY", game.BallY)
      .Field("BallState", game.BallState)
      .Field("BallVX", game.BallVX)
      .Field("BallVY", game.BallVY)
      .Field("BallSpeed", game.BallSpeed)
      .Field("LaunchAngle", game.LaunchAngle)
      .Field("PaddleX", game.PaddleX)
      .Field("PaddleVelocity", game.PaddleVelocity)
      .Field("PaddleWidth", game.PaddleWidth)
      .Field("PaddleLevel", game.PaddleLevel)
      .Field("MenuCursor", game.MenuCursor)
      .Field("ConfigCursor", game.ConfigCursor)
      .Field("StageMusicPlaying", game.StageMusicPlaying)
      .Field("PlanetGrowthCounter", game.PlanetGrowthCounter)
      .Field("SunScale", game.SunScale)
      .Field("BonusShown", game.BonusShown)
      .Field("HitsThisFrame", game.HitsThisFrame);
  // Written last, so the story state closes the shared block as a nested object in both outputs.
  StoryStateJson(json, game.StoryState);
}

}  // namespace

std::string TraceLine(const GameState& game, int frame, const std::vector<SoundCall>& sounds, int waits) {
  JsonWriter json;
  json.BeginObject();
  json.Field("frame", frame);
  PlayFields(json, game);
  json.Key("sounds").BeginArray();
  for (const SoundCall& call : sounds) {
    json.BeginObject().Field("operation", call.operation).Field("path", call.path);
    // The argument's key depends on the operation. A "volume" call gives
    // {"operation":"volume","path":…,"volume":argument}, and any other operation puts the same
    // argument under "type".
    json.Field(call.operation == "volume" ? "volume" : "type", call.argument);
    json.EndObject();
  }
  json.EndArray();
  // The wait count follows the sounds array, after that array has been closed.
  json.Field("waits", waits);
  json.EndObject();
  return json.Text();
}

std::string StateJson(const GameState& game) {
  JsonWriter json;
  json.BeginObject();
  PlayFields(json, game);
  // These fields and the tables below appear only in the full state, not in the per-turn trace
  // lines.
  json.Field("PaddleY", game.PaddleY)
      .Field("PaddleMaxX", game.PaddleMaxX)
      .Field("PaddleMaxSpeed", game.PaddleMaxSpeed)
      .Field("PaddleImage", game.PaddleImage)
      .Field("BallFrame", game.BallFrame)
      .Field("BallFrameTimer", game.BallFrameTimer)
      .Field("BonusTime", game.BonusTime)
      .Field("BonusCell", game.BonusCell)
      .Field("SunFlipCounter", game.SunFlipCounter)
      .Field("RankTopY", game.RankTopY)
      .Field("DataStream", game.DataStream)
      .Field("PendingRankIndex", game.PendingRankIndex);
  IntArray(json, "KeyCounters", game.KeyCounters);
  IntArray(json, "StageGrid", game.StageGrid);
  IntArray(json, "PlanetTable", game.PlanetTable);
  IntArray(json, "StageMusic", game.StageMusic);
  IntArray(json, "BgmVolumePercent", game.BgmVolumePercent);
  IntArray(json, "SeVolumePercent", game.SeVolumePercent);

  json.Key("MenuItems").BeginArray();
  for (const MenuItem& item : game.MenuItems) {
    json.BeginObject().Field("x", item.x).Field("y", item.y);
    // Bounded by sizeof the array, so a label that fills it with no zero byte still stops at its
    // end. Bytes from 0x80 up are escaped.
    json.Key("label").FieldText(item.label, sizeof item.label);
    json.EndObject();
  }
  json.EndArray();

  json.Key("RankTable").BeginArray();
  for (const RankEntry& entry : game.RankTable) {
    json.BeginObject().Field("x", entry.x).Field("y", entry.y);
    json.Key("name").FieldText(entry.name, sizeof entry.name);
    json.Field("score", entry.score).Field("stage", entry.stage).EndObject();
  }
  json.EndArray();

  json.Key("ConfigTable").BeginArray();
  for (const ConfigItem& item : game.ConfigTable) {
    json.BeginObject().Field("x", item.x).Field("y", item.y);
    json.Key("label").FieldText(item.label, sizeof item.label);
    json.Field("level", item.level).EndObject();
  }
  json.EndArray();

  // Uses the buffer's size, not a terminator alone, for the same bound as the record labels.
  json.Key("NameBuffer").FieldText(game.NameBuffer.data(), game.NameBuffer.size());
  json.Key("NameEntryState").BeginObject();
  json.Field("glyph", game.NameEntryState.glyph)
      .Field("position", game.NameEntryState.position)
      .Field("cursorX", game.NameEntryState.cursorX)
      .Field("cursorY", game.NameEntryState.cursorY);
  json.EndObject();
  // Closes the outer object opened at the start of StateJson.
  json.EndObject();
  return json.Text();
}
