#include "shell/startup.h"

#include <cstring>

#include "play/ball.h"
#include "play/paddle.h"
#include "records/settings_file.h"
#include "scenes/title.h"
#include "shell/replay.h"
#include "shell/store_notice.h"
#include "state/assets.h"

namespace {

template <size_t N>
void LoadStrip(const assets::Asset& strip, std::array<ImageHandle, N>& handles) {
  const assets::Cut& cut = strip.cut;
  LoadImageStrip(strip.path, cut.count, cut.columns, cut.rows, cut.cellWidth, cut.cellHeight, handles.data(), 0);
}

void SetMenuItems(GameState& game) {
  struct Start {
    std::int32_t y;
    const char* label;
  };
  constexpr Start items[4] = {{250, "start"}, {300, "ranking"}, {350, "config"}, {400, "quit"}};
  for (size_t i = 0; i < 4; ++i) {
    game.MenuItems[i] = MenuItem{};
    game.MenuItems[i].y = items[i].y;
    std::strncpy(game.MenuItems[i].label, items[i].label, sizeof game.MenuItems[i].label);
  }
  game.MenuCursor = 0;
  PlaceMenuItems(game);
}

void SetRankDefaults(GameState& game) {
  struct Start {
    const char* name;
    std::int32_t score, stage;
  };
  constexpr Start entries[6] = {{"r.v.k", 30000, 9},     {"orvanth", 24000, 8}, {"teskal", 18000, 7},
                                {"marovinth", 12000, 6}, {"quenlar", 6000, 5},  {"", 0, 0}};
  for (size_t i = 0; i < 6; ++i) {
    RankEntry& entry = game.RankTable[i];
    entry = RankEntry{};
    entry.x = 60;
    entry.y = 140 + 60 * static_cast<std::int32_t>(i);
    std::strncpy(entry.name, entries[i].name, sizeof entry.name);
    entry.score = entries[i].score;
    entry.stage = entries[i].stage;
  }
  game.RankTopY = 140;
}

}  // namespace

void StartUp(GameState& game) {
  SetWindowTitle(WindowCaption);
  SetWindowedMode(1);
  StartMedia();
  SelectDrawTarget(-2);

  game.BackImage = LoadImageFile(assets::BackPicture.path, 0);
  game.MaskImage = LoadImageFile(assets::MaskPicture.path, 0);
  game.CoverImage = LoadImageFile(assets::CoverPicture.path, 0);
  game.CoverBImage = LoadImageFile(assets::CoverBPicture.path, 0);
  for (size_t i = 0; i < 5; ++i) game.PlanetTable[2 + i] = LoadImageFile(assets::OuterBodyPictures[i].path, 0);
  for (size_t i = 0; i < 5; ++i) game.PlanetTable[8 + i] = LoadImageFile(assets::InnerBodyPictures[i].path, 0);
  game.SandstormImage = LoadImageFile(assets::SandstormPicture.path, 0);
  game.TitleImage = LoadImageFile(assets::TitlePicture.path, 0);
  game.Title2Image = LoadImageFile(assets::Title2Picture.path, 0);
  game.LineImage = LoadImageFile(assets::LinePicture.path, 0);
  game.TitleLettersTrue = LoadImageFile(assets::TitleLettersTruePicture.path, 0);
  game.TitleLettersFalse = LoadImageFile(assets::TitleLettersFalsePicture.path, 0);
  game.CongImage = LoadImageFile(assets::CongPicture.path, 0);
  game.Cong2Image = LoadImageFile(assets::Cong2Picture.path, 0);
  game.ResultImage = LoadImageFile(assets::ResultPicture.path, 0);
  game.Result2Image = LoadImageFile(assets::Result2Picture.path, 0);
  game.ConfigImage = LoadImageFile(assets::ConfigPicture.path, 0);
  game.Config2Image = LoadImageFile(assets::Config2Picture.path, 0);
  for (size_t i = 0; i < 4; ++i) game.SliderImages[i] = LoadImageFile(assets::SliderPictures[i].path, 0);
  game.SliderKnobImage = LoadImageFile(assets::SliderKnobPicture.path, 0);
  game.PaddleImage = LoadImageFile(assets::FirstPaddlePicture.path, 0);

  LoadStrip(assets::BallStrip, game.BallImages);

  game.StageGrid.fill(0);
  for (size_t cell = 0; cell < GridCells; ++cell) {
    for (size_t picture = 0; picture < CellPictureCount; ++picture) {
      game.CellImages[picture][cell] = LoadImageFile(assets::CellPictures[picture].path, 0);
    }
  }

  game.BounceSound = LoadSoundFile(assets::BounceSound.path, 3, -1);
  game.DamageSound = LoadSoundFile(assets::DamageSound.path, 3, -1);
  game.BreakSound = LoadSoundFile(assets::BreakSound.path, 3, -1);
  game.CursorSound = LoadSoundFile(assets::CursorSound.path, 3, -1);
  game.BonusSound = LoadSoundFile(assets::BonusSound.path, 3, -1);
  for (size_t i = 0; i < 11; ++i) game.StageMusic[i] = LoadSoundFile(assets::StageMusic[i].path, 3, -1);
  game.ResultTrack = LoadSoundFile(assets::ResultTrack.path, 3, -1);
  game.FinalResultTrack = LoadSoundFile(assets::FinalResultTrack.path, 3, -1);
  game.SettingsTrack = LoadSoundFile(assets::SettingsTrack.path, 3, -1);

  SetVolumeTables(game);

  LoadStrip(assets::MiniDigitsStrip, game.MiniDigits);
  LoadStrip(assets::LargeFontAStrip, game.LargeFontA);
  LoadStrip(assets::LargeFontBStrip, game.LargeFontB);
  LoadStrip(assets::SmallFontStrip, game.SmallFont);
  LoadStrip(assets::OpeningStrip, game.OpeningPictures);
  LoadStrip(assets::EarthBadStrip, game.EarthBadPictures);
  LoadStrip(assets::EarthTrueStrip, game.EarthTruePictures);
  LoadStrip(assets::SunNormalStrip, game.SunNormalPictures);

  game.StoryState = StoryStateRecord{StoryOpening, 0, 0, 0};

  game.DryadSprite = LoadImageFile(assets::DryadPicture.path, 0);
  game.CursorImage = LoadImageFile(assets::CursorPicture.path, 0);
  // The paddle of each level, loaded once: game starts and retries pick from
  // these instead of making a new handle every time.
  for (size_t i = 0; i < 11; ++i) game.PaddlePictures[i] = LoadImageFile(assets::PaddlePictures[i].path, 0);

  game.NameEntryState = NameEntryStateRecord{0, 0, 0, 0};

  game.StageFrames = 0;
  game.EndCounter = 0;
  game.Score = 0;
  game.RetryCount = 0;
  game.BonusCell = 0;
  game.BonusTime = 0;
  game.BonusShown = 0;

  SetMenuItems(game);
  SetRankDefaults(game);
  SetConfigDefaults(game);
  ReadSettingsFile(game);
  ApplyBgmVolume(game);
  ApplySeVolume(game);

  // The paddle and ball at rest, at the speeds of the settings just read.
  ResetPaddle(game);
  game.PaddleVelocity = 0;
  game.PaddleMaxSpeed = game.ConfigTable[ConfigInertia].level;
  ResetBall(game);
  game.LaunchAngle = 0.0f;
  game.BallVX = 0.0f;
  game.BallVY = 0.0f;

  // The first title fade starts with the second picture faintly shown.
  game.FadeAlphaA = 0;
  game.FadeAlphaB = 8;
  game.Scene = TitleFadeIn;
  game.StoreNotice = StoreNoticeRecord{};
  InstallReplayHooks(game);
  ForgetFailedStores();
}
