/*
 * Runs the settings screen after its fade. The arrows move the cursor over five rows and step the
 * chosen row's level within its range; the volume rows change the sounds at once. Enter stores the
 * table, stops the settings track and returns to the title fade. Drawing reads the same table:
 * labels at each row's x and y, sliders for the four level rows with a knob placed by the level,
 * and the type shown by name.
 */
#include "scenes/config_screen.h"

#include <algorithm>

#include "play/sound_roles.h"
#include "records/settings_file.h"
#include "scenes/fade.h"
#include "state/keys.h"
#include "text/text.h"

namespace {

// Where the knob of a level stands, from x + 283 at the lowest level to
// x + 493 at the highest.
struct KnobScale {
  ConfigIndex item;
  int step;
};
// Each step times its range's width spans 210: bgm 30 × 7, se 21 × 10, speed 70 × 3, inertia 30 ×
// 7.
constexpr KnobScale KnobScales[] = {{ConfigBgm, 30}, {ConfigSe, 21}, {ConfigSpeed, 70}, {ConfigInertia, 30}};

void StepLevel(GameState& game, int delta) {
  const auto item = static_cast<ConfigIndex>(game.ConfigCursor);
  ConfigItem& config = game.ConfigTable[static_cast<size_t>(item)];
  const LevelRange range = ConfigLevelRanges[item];
  config.level += delta;
  // Checked before clamping: a press past either end leaves the level as it was but still sets
  // atLimit.
  const bool atLimit = config.level < range.lowest || config.level > range.highest;
  config.level = std::clamp(config.level, range.lowest, range.highest);
  if (item == ConfigBgm) {
    if (atLimit) {
      // Only the playing settings track is set again, to the level it keeps.
      SetSoundVolume(game.BgmVolumePercent[static_cast<size_t>(config.level)] * 255 / 100, game.SettingsTrack);
    } else {
      // Away from a limit, every music handle gets the new level's volume.
      ApplyBgmVolume(game);
    }
  } else if (item == ConfigSe) {
    if (!atLimit) ApplySeVolume(game);
    PlayEffect(game, Effect::Bounce);  // a sample of the new volume, also at the ends
  }
}

}  // namespace

void UpdateConfigFadeIn(GameState& game) {
  if (!StepFade(game, 2, 3)) return;
  StartSettingsTrack(game);
  ClearSharedCounters(game);
  game.ConfigCursor = 0;
  game.Scene = Config;
}

void DrawConfigFadeIn(GameState& game) { DrawFadePictures(game, game.ConfigImage, game.Config2Image); }

void UpdateConfig(GameState& game) {
  if (KeyPressed(game, KeyDown)) {
    // The cursor stops at 4 and at 0; a press against an end makes no cursor sound.
    if (++game.ConfigCursor == 5) {
      game.ConfigCursor = 4;
    } else {
      PlayEffect(game, Effect::Cursor);
    }
  }
  if (KeyPressed(game, KeyUp)) {
    if (--game.ConfigCursor == -1) {
      game.ConfigCursor = 0;
    } else {
      PlayEffect(game, Effect::Cursor);
    }
  }
  if (KeyPressed(game, KeyRight)) StepLevel(game, +1);
  if (KeyPressed(game, KeyLeft)) StepLevel(game, -1);
  if (KeyPressed(game, KeyEnter)) {
    // Stores only if the stream was marked for the settings; the result is not checked.
    WriteSettingsFile(game);
    StopSettingsTrack(game);
    game.Scene = TitleFadeIn;
  }
}

void DrawConfig(GameState& game) {
  DrawImage(0, 0, game.Config2Image, DrawOpaque);
  {
    AlphaBlend blend(160);
    DrawImage(-100, 50, game.LineImage, DrawOpaque);
  }
  DrawTextLarge(game, 230, 50, "config");
  {
    AlphaBlend blend(160);
    // The cursor is clamped so that a value outside 0 to 4 cannot index past the table.
    DrawImage(-100, game.ConfigTable[static_cast<size_t>(std::clamp(game.ConfigCursor, 0, 4))].y, game.LineImage,
              DrawOpaque);
  }
  for (const ConfigItem& item : game.ConfigTable) DrawTextLarge(game, item.x + 30, item.y, item.label);

  const ConfigIndex sliders[4] = {ConfigBgm, ConfigSe, ConfigSpeed, ConfigInertia};
  for (size_t i = 0; i < 4; ++i) {
    const ConfigItem& item = game.ConfigTable[static_cast<size_t>(sliders[i])];
    DrawImage(item.x + 280, item.y, game.SliderImages[i], DrawOpaque);
  }
  // Example: speed level 7 with lowest level 5 puts the knob at x + 283 + 70 × 2 = x + 423.
  const auto drawKnob = [&game](const KnobScale& scale) {
    const ConfigItem& item = game.ConfigTable[static_cast<size_t>(scale.item)];
    const int lowest = ConfigLevelRanges[scale.item].lowest;
    DrawImage(item.x + 283 + scale.step * (item.level - lowest), item.y + 12, game.SliderKnobImage, DrawTransparent);
  };
  drawKnob(KnobScales[0]);
  drawKnob(KnobScales[1]);
  // The type's name is drawn last but for two knobs: its length is what the
  // title fade starts from after this screen.
  const ConfigItem& type = game.ConfigTable[ConfigType];
  static constexpr const char* TypeNames[3] = {"regular", "opposite", "invisible"};
  // Type levels 1 to 3 pick regular, opposite and invisible. When the level equals
  // ControlInvisible, the name starts at x + 274 instead of x + 280.
  const int typeLevel = std::clamp(type.level, 1, 3);
  DrawTextLarge(game, type.x + (typeLevel == ControlInvisible ? 274 : 280), type.y, TypeNames[typeLevel - 1]);
  drawKnob(KnobScales[2]);
  drawKnob(KnobScales[3]);
}
