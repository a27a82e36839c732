// Every file the game loads, relative to the run folder, in load order.
#pragma once

namespace assets {

// Pictures 1 to 32 of the start-up, in this order.
inline constexpr const char* BackPicture = "背景/back.jpg";
// Picture 2 of the start-up.
inline constexpr const char* MaskPicture = "背景/mask.png";
inline constexpr const char* CoverPicture = "背景/cover.png";
// Picture 4; the five outer bodies follow as pictures 5 to 9.
inline constexpr const char* CoverBPicture = "背景/cover_b.png";
// Bodies 2 to 6, 8 to 12 of the planet table.
inline constexpr const char* OuterBodyPictures[5] = {"背景/pluto.png", "背景/neptune.png", "背景/uranus.png",
                                                     "背景/saturn.png", "背景/jupiter.png"};
// Pictures 10 to 14; the planet table's numbering skips body 7 between the two groups.
inline constexpr const char* InnerBodyPictures[5] = {"背景/mars.png", "背景/earth.png", "背景/venus.png",
                                                     "背景/mercury.png", "背景/sun.png"};
// Picture 15.
inline constexpr const char* SandstormPicture = "背景/sandstorm.png";
inline constexpr const char* TitlePicture = "背景/title.jpg";
inline constexpr const char* Title2Picture = "背景/title2.jpg";
// Picture 18; this line picture is also the ranking's and the menu's bar.
inline constexpr const char* LinePicture = "画像/line.jpg";
inline constexpr const char* TitleLettersTruePicture = "背景/title_letters_true.png";
inline constexpr const char* TitleLettersFalsePicture = "背景/title_letters_false.png";
// Pictures 21 to 24 are two pairs, each a first picture and a second.
inline constexpr const char* CongPicture = "背景/cong.jpg";
inline constexpr const char* Cong2Picture = "背景/cong2.jpg";
inline constexpr const char* ResultPicture = "背景/result.jpg";
inline constexpr const char* Result2Picture = "背景/result2.jpg";
inline constexpr const char* ConfigPicture = "背景/config.jpg";
inline constexpr const char* Config2Picture = "背景/config2.jpg";
// Pictures 27 to 30, the sliders in this order.
inline constexpr const char* SliderPictures[4] = {"画像/Slider_0.05_01BGM.png", "画像/Slider_0.05_02SE.png",
                                                  "画像/Slider_0.05_03SPEED.png", "画像/Slider_0.05_04INERTIA.png"};
inline constexpr const char* SliderKnobPicture = "画像/Slider_tumami_0.03.png";
// Picture 32, the last of the start-up list.
inline constexpr const char* FirstPaddlePicture = "画像/paddle.png";

// The sixteen cell pictures, loaded once per grid cell.
inline constexpr const char* CellPictures[16] = {
    "画像/block1.png",  "画像/block2.png",  "画像/block3.png",  "画像/block-1.png",
    "画像/block-25.png", "画像/block-50.png", "画像/block-75.png", "画像/block-99.png",
    "画像/stone1.png",  "画像/stone2.png",  "画像/stone3.png",  "画像/debris1.png",
    "画像/debris2.png", "画像/debris3.png", "画像/debris4.png", "画像/bonus1.png",
};

// Loaded after the sixteen cell pictures, then the cursor.
inline constexpr const char* DryadPicture = "画像/Dryad_dot_20120115.png";
inline constexpr const char* CursorPicture = "画像/cursor.png";

// Paddle pictures by level 1 to 11, loaded at game starts and retries.
inline constexpr const char* PaddlePictures[11] = {
    "画像/paddle/01.png", "画像/paddle/02.png", "画像/paddle/03.png", "画像/paddle/04.png",
    "画像/paddle/05.png", "画像/paddle/06.png", "画像/paddle/07.png", "画像/paddle/08.png",
    "画像/paddle/09.png", "画像/paddle/10.png", "画像/paddle/11.png",
};

// Strips: path, cells asked, columns, rows, cell width, cell height.
struct Strip {
  // A path relative to the run folder, like the single pictures.
  const char* path;
  // columns·rows is the number of cells laid out in the picture; count is how many of them are
  // asked for.
  int count, columns, rows, cellWidth, cellHeight;
};
// Three 13×13 cells in one row: a picture 39 pixels wide.
inline constexpr Strip BallStrip = {"画像/ball.png", 3, 3, 1, 13, 13};
inline constexpr Strip MiniDigitsStrip = {"画像/detail_num_mini.png", 10, 10, 1, 7, 9};
inline constexpr Strip LargeFontAStrip = {"画像/systemfont01.png", 50, 5, 9, 27, 29};
inline constexpr Strip LargeFontBStrip = {"画像/systemfont02.png", 50, 5, 9, 27, 29};
// 5 columns by 10 rows of 10×12 cells: a picture 50 by 120, with all fifty cells asked for.
inline constexpr Strip SmallFontStrip = {"画像/new_font_detail.png", 50, 5, 10, 10, 12};
// A 3-cell row of 320×240 frames: 960 pixels wide.
inline constexpr Strip OpeningStrip = {"アニメ/opening_3.jpg", 3, 3, 1, 320, 240};
// Fourteen 320×240 frames in one row: 4480 pixels wide.
inline constexpr Strip EarthBadStrip = {"アニメ/earth_bad_14.jpg", 14, 14, 1, 320, 240};
inline constexpr Strip EarthTrueStrip = {"アニメ/earth_true_5.jpg", 5, 5, 1, 320, 240};
// Eight frames in one row: 2560 pixels wide.
inline constexpr Strip SunNormalStrip = {"アニメ/sun_normal_8.jpg", 8, 8, 1, 320, 240};

// Effects, then music, in load order.
inline constexpr const char* BounceSound = "効果音/pon.wav";
// The five effects load in this order: bounce, damage, break, cursor, bonus.
inline constexpr const char* DamageSound = "効果音/pin.wav";
inline constexpr const char* BreakSound = "効果音/gan.wav";
inline constexpr const char* CursorSound = "効果音/select.wav";
inline constexpr const char* BonusSound = "効果音/samp01.wav";
// Eleven tracks, the same count as PaddlePictures.
inline constexpr const char* StageMusic[11] = {
    "音楽/Pluto_16bit_121215_1750.ogg",
    "音楽/NEPTUNE (20120125_44.1_16).ogg",
    "音楽/Uranus_120123_2_16bit_Loop++++.ogg",
    "音楽/SATURN (20120125_44.1_16_plus).ogg",
    "音楽/Jupiter_16bit_111215_1846+.ogg",
    "音楽/ASTEROID (20120124_44.1_16).ogg",
    "音楽/MARS(20120125_44.1_16).ogg",
    "音楽/Earth_16bit_120117_1336.ogg",
    "音楽/VENUS (20120125_44.1_16_2).ogg",
    "音楽/Mercury_16bit_111214_1628.ogg",
    "音楽/SUN_VAE (201020126_44.1_16_plus).ogg",
};
// These three tracks load after the eleven of StageMusic.
inline constexpr const char* ResultTrack = "音楽/result3.ogg";
inline constexpr const char* FinalResultTrack = "音楽/result2_config.ogg";
inline constexpr const char* SettingsTrack = "音楽/config_result.ogg";

// The two data files, in the run folder.
inline constexpr const char* RankingFile = "セーブデータ.dat";
// Both data files are named relative to the run folder, like the pictures.
inline constexpr const char* SettingsFile = "コンフィグ.dat";

}  // namespace assets
