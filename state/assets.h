// Every file the game loads, relative to the run folder: one row each, with
// what it is and what the game takes for granted about it (the size it
// draws or cuts it at, how long a track lasts). Start-up loads from these
// rows, the asset generator writes to their paths, and the asset test checks
// the generated folder against them.
#pragma once

#include "state/geometry.h"

namespace assets {

enum class Kind { Picture, Strip, Effect, Track };

// How a strip is cut: cells asked, columns, rows, cell width, cell height.
struct Cut {
  int count, columns, rows, cellWidth, cellHeight;
};

struct Asset {
  const char* path;
  Kind kind;
  // Pictures and strips: the sizes the game accepts, exact where it cuts or
  // places the picture by its size, a range where it only has to fit.
  int minWidth, maxWidth, minHeight, maxHeight;
  Cut cut;            // strips only
  double minSeconds;  // sounds: how long it must play
};

constexpr Asset Exact(const char* path, int width, int height) {
  return {path, Kind::Picture, width, width, height, height, {}, 0.0};
}
constexpr Asset Fitting(const char* path, int minWidth, int maxWidth, int minHeight, int maxHeight) {
  return {path, Kind::Picture, minWidth, maxWidth, minHeight, maxHeight, {}, 0.0};
}
constexpr Asset StripOf(const char* path, Cut cut) {
  const int width = cut.columns * cut.cellWidth;
  const int height = cut.rows * cut.cellHeight;
  return {path, Kind::Strip, width, width, height, height, cut, 0.0};
}
// Effects only have to play; every music track loops, and a short loop wears thin.
constexpr Asset Effect(const char* path) { return {path, Kind::Effect, 0, 0, 0, 0, {}, 0.01}; }
constexpr Asset Track(const char* path) { return {path, Kind::Track, 0, 0, 0, 0, {}, 45.0}; }

// The folders of the run folder the rows lie in; a row's path starts with one.
inline constexpr const char* Folders[] = {"背景", "画像", "効果音", "音楽", "アニメ"};

constexpr int ScreenW = 640;
constexpr int ScreenH = 480;
constexpr int CellW = field::CellWidth;
constexpr int CellH = field::CellHeight;
// Bodies are drawn about their anchor (230, 396), Saturn about (250, 396),
// the Sun about (499, 499): twice the anchor each way.
constexpr int BodyW = 2 * 230;
constexpr int RingedBodyW = 2 * 250;
constexpr int BodyH = 2 * 396;
constexpr int SunSize = 2 * 499;
// Paddles: the picture's width is the collision box, which is 20 pixels high.
constexpr Asset Paddle(const char* path, int width) {
  return Fitting(path, width, width, 4, field::PaddleHeight);
}

// Pictures of the start-up, in load order.
inline constexpr Asset BackPicture = Exact("背景/back.jpg", ScreenW, ScreenH);
inline constexpr Asset MaskPicture = Exact("背景/mask.png", ScreenW, ScreenH);
inline constexpr Asset CoverPicture = Exact("背景/cover.png", 320, ScreenH);
inline constexpr Asset CoverBPicture = Exact("背景/cover_b.png", 320, ScreenH);
// Bodies 2 to 6, 8 to 12 of the planet table.
inline constexpr Asset OuterBodyPictures[5] = {
    Exact("背景/pluto.png", BodyW, BodyH),         Exact("背景/neptune.png", BodyW, BodyH),
    Exact("背景/uranus.png", BodyW, BodyH),        Exact("背景/saturn.png", RingedBodyW, BodyH),
    Exact("背景/jupiter.png", BodyW, BodyH),
};
inline constexpr Asset InnerBodyPictures[5] = {
    Exact("背景/mars.png", BodyW, BodyH),    Exact("背景/earth.png", BodyW, BodyH),
    Exact("背景/venus.png", BodyW, BodyH),   Exact("背景/mercury.png", BodyW, BodyH),
    Exact("背景/sun.png", SunSize, SunSize),
};
inline constexpr Asset SandstormPicture = Exact("背景/sandstorm.png", ScreenW, ScreenH);
inline constexpr Asset TitlePicture = Exact("背景/title.jpg", ScreenW, ScreenH);
inline constexpr Asset Title2Picture = Exact("背景/title2.jpg", ScreenW, ScreenH);
// The bar slides in to x -160 and must reach the right edge from there; it
// marks a row of the large font.
inline constexpr Asset LinePicture = Fitting("画像/line.jpg", ScreenW + 160, 2000, 20, 40);
// The lettering stands at (0, 60) and may be any size that fits the screen.
inline constexpr Asset TitleLettersTruePicture = Fitting("背景/title_letters_true.png", 1, ScreenW, 1, ScreenH);
inline constexpr Asset TitleLettersFalsePicture = Fitting("背景/title_letters_false.png", 1, ScreenW, 1, ScreenH);
inline constexpr Asset CongPicture = Exact("背景/cong.jpg", ScreenW, ScreenH);
inline constexpr Asset Cong2Picture = Exact("背景/cong2.jpg", ScreenW, ScreenH);
inline constexpr Asset ResultPicture = Exact("背景/result.jpg", ScreenW, ScreenH);
inline constexpr Asset Result2Picture = Exact("背景/result2.jpg", ScreenW, ScreenH);
inline constexpr Asset ConfigPicture = Exact("背景/config.jpg", ScreenW, ScreenH);
inline constexpr Asset Config2Picture = Exact("背景/config2.jpg", ScreenW, ScreenH);
// Sliders stand at x 334 of a 60-pixel row; the knob runs 210 pixels along them.
inline constexpr Asset SliderPictures[4] = {
    Fitting("画像/Slider_0.05_01BGM.png", 216, ScreenW - 334, 8, 60),
    Fitting("画像/Slider_0.05_02SE.png", 216, ScreenW - 334, 8, 60),
    Fitting("画像/Slider_0.05_03SPEED.png", 216, ScreenW - 334, 8, 60),
    Fitting("画像/Slider_0.05_04INERTIA.png", 216, ScreenW - 334, 8, 60),
};
inline constexpr Asset SliderKnobPicture = Fitting("画像/Slider_tumami_0.03.png", 3, 40, 3, 48);
inline constexpr Asset FirstPaddlePicture = Paddle("画像/paddle.png", 50);

// The sixteen cell pictures, loaded once per grid cell.
inline constexpr Asset CellPictures[16] = {
    Exact("画像/block1.png", CellW, CellH),   Exact("画像/block2.png", CellW, CellH),
    Exact("画像/block3.png", CellW, CellH),   Exact("画像/block-1.png", CellW, CellH),
    Exact("画像/block-25.png", CellW, CellH), Exact("画像/block-50.png", CellW, CellH),
    Exact("画像/block-75.png", CellW, CellH), Exact("画像/block-99.png", CellW, CellH),
    Exact("画像/stone1.png", CellW, CellH),   Exact("画像/stone2.png", CellW, CellH),
    Exact("画像/stone3.png", CellW, CellH),   Exact("画像/debris1.png", CellW, CellH),
    Exact("画像/debris2.png", CellW, CellH),  Exact("画像/debris3.png", CellW, CellH),
    Exact("画像/debris4.png", CellW, CellH),  Exact("画像/bonus1.png", CellW, CellH),
};

// The figure at (118, 422) stays inside the left column and the screen.
inline constexpr Asset DryadPicture = Fitting("画像/Dryad_dot_20120115.png", 4, 160 - 118, 4, ScreenH - 422);
// The name cursor frames one 27 x 29 cell from 6 pixels above it.
inline constexpr Asset CursorPicture = Fitting("画像/cursor.png", 27, 30, 6 + 29, 60);

// Paddle pictures by level 1 to 11; the wider paddles come at levels 8 and 11.
inline constexpr Asset PaddlePictures[11] = {
    Paddle("画像/paddle/01.png", 50), Paddle("画像/paddle/02.png", 50), Paddle("画像/paddle/03.png", 50),
    Paddle("画像/paddle/04.png", 50), Paddle("画像/paddle/05.png", 50), Paddle("画像/paddle/06.png", 50),
    Paddle("画像/paddle/07.png", 50), Paddle("画像/paddle/08.png", 68), Paddle("画像/paddle/09.png", 68),
    Paddle("画像/paddle/10.png", 68), Paddle("画像/paddle/11.png", 86),
};

inline constexpr Asset BallStrip = StripOf("画像/ball.png", {3, 3, 1, field::BallSize, field::BallSize});
inline constexpr Asset MiniDigitsStrip = StripOf("画像/detail_num_mini.png", {10, 10, 1, 7, 9});
inline constexpr Asset LargeFontAStrip = StripOf("画像/systemfont01.png", {50, 5, 9, 27, 29});
inline constexpr Asset LargeFontBStrip = StripOf("画像/systemfont02.png", {50, 5, 9, 27, 29});
inline constexpr Asset SmallFontStrip = StripOf("画像/new_font_detail.png", {50, 5, 10, 10, 12});
inline constexpr Asset OpeningStrip = StripOf("アニメ/opening_3.jpg", {3, 3, 1, 320, 240});
inline constexpr Asset EarthBadStrip = StripOf("アニメ/earth_bad_14.jpg", {14, 14, 1, 320, 240});
inline constexpr Asset EarthTrueStrip = StripOf("アニメ/earth_true_5.jpg", {5, 5, 1, 320, 240});
inline constexpr Asset SunNormalStrip = StripOf("アニメ/sun_normal_8.jpg", {8, 8, 1, 320, 240});

// Effects, then music, in load order.
inline constexpr Asset BounceSound = Effect("効果音/pon.wav");
inline constexpr Asset DamageSound = Effect("効果音/pin.wav");
inline constexpr Asset BreakSound = Effect("効果音/gan.wav");
inline constexpr Asset CursorSound = Effect("効果音/select.wav");
inline constexpr Asset BonusSound = Effect("効果音/samp01.wav");
inline constexpr Asset StageMusic[11] = {
    Track("音楽/Pluto_16bit_121215_1750.ogg"),
    Track("音楽/NEPTUNE (20120125_44.1_16).ogg"),
    Track("音楽/Uranus_120123_2_16bit_Loop++++.ogg"),
    Track("音楽/SATURN (20120125_44.1_16_plus).ogg"),
    Track("音楽/Jupiter_16bit_111215_1846+.ogg"),
    Track("音楽/ASTEROID (20120124_44.1_16).ogg"),
    Track("音楽/MARS(20120125_44.1_16).ogg"),
    Track("音楽/Earth_16bit_120117_1336.ogg"),
    Track("音楽/VENUS (20120125_44.1_16_2).ogg"),
    Track("音楽/Mercury_16bit_111214_1628.ogg"),
    Track("音楽/SUN_VAE (201020126_44.1_16_plus).ogg"),
};
inline constexpr Asset ResultTrack = Track("音楽/result3.ogg");
inline constexpr Asset FinalResultTrack = Track("音楽/result2_config.ogg");
inline constexpr Asset SettingsTrack = Track("音楽/config_result.ogg");

// Every row once, in start-up's load order.
inline constexpr const Asset* Manifest[] = {
    &BackPicture, &MaskPicture, &CoverPicture, &CoverBPicture,
    &OuterBodyPictures[0], &OuterBodyPictures[1], &OuterBodyPictures[2], &OuterBodyPictures[3], &OuterBodyPictures[4],
    &InnerBodyPictures[0], &InnerBodyPictures[1], &InnerBodyPictures[2], &InnerBodyPictures[3], &InnerBodyPictures[4],
    &SandstormPicture, &TitlePicture, &Title2Picture, &LinePicture, &TitleLettersTruePicture,
    &TitleLettersFalsePicture, &CongPicture, &Cong2Picture, &ResultPicture, &Result2Picture, &ConfigPicture,
    &Config2Picture, &SliderPictures[0], &SliderPictures[1], &SliderPictures[2], &SliderPictures[3],
    &SliderKnobPicture, &FirstPaddlePicture, &BallStrip,
    &CellPictures[0], &CellPictures[1], &CellPictures[2], &CellPictures[3], &CellPictures[4], &CellPictures[5],
    &CellPictures[6], &CellPictures[7], &CellPictures[8], &CellPictures[9], &CellPictures[10], &CellPictures[11],
    &CellPictures[12], &CellPictures[13], &CellPictures[14], &CellPictures[15],
    &BounceSound, &DamageSound, &BreakSound, &CursorSound, &BonusSound,
    &StageMusic[0], &StageMusic[1], &StageMusic[2], &StageMusic[3], &StageMusic[4], &StageMusic[5],
    &StageMusic[6], &StageMusic[7], &StageMusic[8], &StageMusic[9], &StageMusic[10],
    &ResultTrack, &FinalResultTrack, &SettingsTrack,
    &MiniDigitsStrip, &LargeFontAStrip, &LargeFontBStrip, &SmallFontStrip,
    &OpeningStrip, &EarthBadStrip, &EarthTrueStrip, &SunNormalStrip,
    &DryadPicture, &CursorPicture,
    &PaddlePictures[0], &PaddlePictures[1], &PaddlePictures[2], &PaddlePictures[3], &PaddlePictures[4],
    &PaddlePictures[5], &PaddlePictures[6], &PaddlePictures[7], &PaddlePictures[8], &PaddlePictures[9],
    &PaddlePictures[10],
};

// The two data files, in the run folder.
inline constexpr const char* RankingFile = "セーブデータ.dat";
inline constexpr const char* SettingsFile = "コンフィグ.dat";

}  // namespace assets
