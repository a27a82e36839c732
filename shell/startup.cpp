/*
 * Brings the program up: opens the window, loads every picture and sound into handles kept in
 * GameState, then gives the state its start values. StartUp runs these in a fixed order: the
 * window before any load, and the start values before the stored settings so that the file's
 * settings win over the defaults. The play field comes after the settings because it takes the
 * paddle's speed from them; then the program hooks are installed, and last, stores that failed
 * before the game began are dropped.
 */
#include "shell/startup.h"

#include "play/cells.h"
#include "shell/program_hooks.h"
#include "shell/start_values.h"
#include "shell/store_notice.h"
#include "state/assets.h"

namespace {

template <size_t N>
void LoadStrip(const assets::Asset& strip, std::array<ImageHandle, N>& handles) {
  const assets::Cut& cut = strip.cut;
  LoadImageStrip(strip.path, cut.count, cut.columns, cut.rows, cut.cellWidth, cut.cellHeight, handles.data(), 0);
}

}  // namespace

void OpenGameWindow() {
  SetWindowTitle(WindowCaption);
  SetWindowedMode(1);
  StartMedia();
  SelectDrawTarget(-2);
}

void LoadPictures(GameState& game) {
  game.BackImage = LoadImageFile(assets::BackPicture.path, 0);
  game.MaskImage = LoadImageFile(assets::MaskPicture.path, 0);
  game.CoverImage = LoadImageFile(assets::CoverPicture.path, 0);
  game.CoverBImage = LoadImageFile(assets::CoverBPicture.path, 0);
  // Outer bodies take PlanetTable slots 2 to 6 and inner bodies slots 8 to 12; this function loads
  // no other slot.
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
  // The same picture file is loaded once per grid cell, so each cell holds its own handle for each
  // picture: GridCells times CellPictureCount handles in all.
  for (size_t cell = 0; cell < GridCells; ++cell) {
    for (size_t picture = 0; picture < CellPictureCount; ++picture) {
      game.CellImages[picture][cell] = LoadImageFile(assets::CellPictures[picture].path, 0);
    }
  }
  LoadStrip(assets::MiniDigitsStrip, game.MiniDigits);
  LoadStrip(assets::LargeFontAStrip, game.LargeFontA);
  LoadStrip(assets::LargeFontBStrip, game.LargeFontB);
  LoadStrip(assets::SmallFontStrip, game.SmallFont);
  LoadStrip(assets::OpeningStrip, game.OpeningPictures);
  LoadStrip(assets::EarthBadStrip, game.EarthBadPictures);
  LoadStrip(assets::EarthTrueStrip, game.EarthTruePictures);
  LoadStrip(assets::SunNormalStrip, game.SunNormalPictures);
  game.DryadSprite = LoadImageFile(assets::DryadPicture.path, 0);
  game.CursorImage = LoadImageFile(assets::CursorPicture.path, 0);
  // The paddle of each level, loaded once: game starts and retries pick from
  // these instead of making a new handle every time.
  for (size_t i = 0; i < 11; ++i) game.PaddlePictures[i] = LoadImageFile(assets::PaddlePictures[i].path, 0);
}

void LoadSounds(GameState& game) {
  game.BounceSound = LoadSoundFile(assets::BounceSound.path, 3, -1);
  game.DamageSound = LoadSoundFile(assets::DamageSound.path, 3, -1);
  game.BreakSound = LoadSoundFile(assets::BreakSound.path, 3, -1);
  game.CursorSound = LoadSoundFile(assets::CursorSound.path, 3, -1);
  game.BonusSound = LoadSoundFile(assets::BonusSound.path, 3, -1);
  // The eleven stage tracks go in StageMusic[0] to StageMusic[10], in the assets' order.
  for (size_t i = 0; i < 11; ++i) game.StageMusic[i] = LoadSoundFile(assets::StageMusic[i].path, 3, -1);
  game.ResultTrack = LoadSoundFile(assets::ResultTrack.path, 3, -1);
  game.FinalResultTrack = LoadSoundFile(assets::FinalResultTrack.path, 3, -1);
  game.SettingsTrack = LoadSoundFile(assets::SettingsTrack.path, 3, -1);
}

void StartUp(GameState& game) {
  OpenGameWindow();
  LoadPictures(game);
  LoadSounds(game);
  SetStartValues(game);
  ReadStoredSettings(game);
  SetUpPlayField(game);
  InstallProgramHooks(game);
  ForgetFailedStores();
}
