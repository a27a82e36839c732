#include "scenes/title.h"

#include "play/ball.h"
#include "play/cells.h"
#include "play/paddle.h"
#include "play/sound_roles.h"
#include "play/stage_layouts.h"
#include "records/rank_file.h"
#include "records/settings_file.h"
#include "scenes/fade.h"
#include "state/keys.h"
#include "text/text.h"

namespace {

enum MenuChoice { MenuStart = 0, MenuRanking = 1, MenuConfig = 2, MenuQuit = 3 };

constexpr int BarStep = 5;

bool BonusLineEarned(const GameState& game) {
  for (const RankEntry& entry : game.RankTable) {
    if (entry.stage == 11) return true;
  }
  return false;
}

}  // namespace

void UpdateTitleFade(GameState& game) {
  if (!StepFade(game, 2, 2)) return;
  ClearSharedCounters(game);
  game.Scene = TitleMenu;
}

void UpdateTitleMenu(GameState& game) {
  const bool down = KeyPressed(game, KeyDown);
  const bool up = KeyPressed(game, KeyUp);
  if (down) {
    game.MenuCursor = (game.MenuCursor + 1) % 4;
    PlayEffect(game, Effect::Cursor);
    game.FadeAlphaB = 0;
  }
  if (up) {
    game.MenuCursor = (game.MenuCursor + 3) % 4;
    PlayEffect(game, Effect::Cursor);
    game.FadeAlphaB = 0;
  }
  if (KeyPressed(game, KeyEnter)) {
    switch (game.MenuCursor) {
      case MenuStart:
        StartNewGame(game);
        break;
      case MenuRanking:
        ClearSharedCounters(game);
        ReadRankFile(game);
        game.Scene = RankingFadeIn;
        break;
      case MenuConfig:
        ClearSharedCounters(game);
        OpenSettingsFileForWriting(game);
        game.Scene = ConfigFadeIn;
        break;
      case MenuQuit:
        ShutDown(game);
        return;
      default:
        break;
    }
  }
  if (down || up) PlaceMenuItems(game);
  // Also in the frame of a choice: the fades after it start with B at 5.
  if (game.FadeAlphaB < MenuBarSlideEnd) game.FadeAlphaB += BarStep;
}

// The drawing step of both title scenes: the fade is the menu's pictures
// coming up, so one step draws either and the scene only picks the blend.
void DrawTitle(GameState& game) {
  if (game.Scene == TitleFadeIn) {
    // Black in the second picture lets the first show through.
    {
      AlphaBlend blend(game.FadeAlphaA);
      DrawImage(0, 0, game.TitleImage, DrawTransparent);
      DrawImage(0, 60, game.TitleLettersFalse, DrawTransparent);
    }
    AlphaBlend blend(game.FadeAlphaB);
    DrawImage(0, 0, game.Title2Image, DrawTransparent);
    DrawImage(0, 60, game.TitleLettersTrue, DrawTransparent);
    return;
  }
  DrawImage(0, 0, game.Title2Image, DrawOpaque);
  DrawImage(0, 60, game.TitleLettersTrue, DrawTransparent);
  {
    AlphaBlend blend(120);
    DrawImage(game.FadeAlphaB - 960, game.MenuItems[static_cast<size_t>(game.MenuCursor & 3)].y, game.LineImage,
              DrawOpaque);
  }
  for (const MenuItem& item : game.MenuItems) DrawTextLarge(game, item.x, item.y, item.label);
  DrawTextSmall(game, 340, 460, CreditLine);
  if (BonusLineEarned(game)) DrawTextSmall(game, 255, 440, BonusArchiveLine);
}

void PlaceMenuItems(GameState& game) {
  for (int i = 0; i < 4; ++i) game.MenuItems[static_cast<size_t>(i)].x = i == game.MenuCursor ? 80 : 100;
}

void StartNewGame(GameState& game) {
  game.StageNumber = 1;
  game.SunScale = 0.0;
  // Every game opens on Pluto standing still, as the first one does; a
  // growth left running by the game before would otherwise carry over.
  game.PlanetGrowthCounter = 0;
  game.StageFrames = 0;
  game.EndCounter = 0;
  game.Score = 0;
  game.RetryCount = 0;
  game.StageMusicPlaying = 0;
  game.StoryState.sequence = StoryOpening;
  ResetPaddle(game);
  game.PaddleImage = game.PaddlePictures[0];
  game.PaddleMaxSpeed = game.ConfigTable[ConfigInertia].level;
  ResetBall(game);
  game.StageGrid = LayoutOfStage(1);
  GameStarts(game);
  ScheduleBonus(game);
  game.Scene = Story;
}

void ShutDown(GameState& game) {
  // Nothing is held open between frames: a settings or ranking change not yet
  // stored is simply not stored, and the files keep what they had.
  game.DataStream = NoPendingWrite;
  EndMedia();
  game.Quit = true;
}
