// The asset table's rows under their names in it, for the scripts that treat
// files by what they are (the web page fetches what the title shows first):
// `talvera-assetgen --list` prints one line per file, NAME<TAB>PATH, where a
// list of rows gives each of its files the list's name.
#pragma once

#include <cstddef>
#include <span>

#include "state/assets.h"

namespace assetgen {

struct NamedRows {
  const char* name;
  std::span<const assets::Asset> rows;
};

constexpr std::span<const assets::Asset> RowsOf(const assets::Asset& row) { return {&row, 1}; }
template <std::size_t Count>
constexpr std::span<const assets::Asset> RowsOf(const assets::Asset (&rows)[Count]) {
  return rows;
}

// Named once: the printed name is the table's own.
#define TALVERA_NAMED(row) NamedRows{#row, RowsOf(assets::row)}
inline constexpr NamedRows AssetList[] = {
    TALVERA_NAMED(BackPicture), TALVERA_NAMED(MaskPicture), TALVERA_NAMED(CoverPicture),
    TALVERA_NAMED(CoverBPicture), TALVERA_NAMED(OuterBodyPictures), TALVERA_NAMED(InnerBodyPictures),
    TALVERA_NAMED(SandstormPicture), TALVERA_NAMED(TitlePicture), TALVERA_NAMED(Title2Picture),
    TALVERA_NAMED(LinePicture), TALVERA_NAMED(TitleLettersTruePicture), TALVERA_NAMED(TitleLettersFalsePicture),
    TALVERA_NAMED(CongPicture), TALVERA_NAMED(Cong2Picture), TALVERA_NAMED(ResultPicture),
    TALVERA_NAMED(Result2Picture), TALVERA_NAMED(ConfigPicture), TALVERA_NAMED(Config2Picture),
    TALVERA_NAMED(SliderPictures), TALVERA_NAMED(SliderKnobPicture), TALVERA_NAMED(FirstPaddlePicture),
    TALVERA_NAMED(CellPictures), TALVERA_NAMED(DryadPicture), TALVERA_NAMED(CursorPicture),
    TALVERA_NAMED(PaddlePictures), TALVERA_NAMED(BallStrip), TALVERA_NAMED(MiniDigitsStrip),
    TALVERA_NAMED(LargeFontAStrip), TALVERA_NAMED(LargeFontBStrip), TALVERA_NAMED(SmallFontStrip),
    TALVERA_NAMED(OpeningStrip), TALVERA_NAMED(EarthBadStrip), TALVERA_NAMED(EarthTrueStrip),
    TALVERA_NAMED(SunNormalStrip), TALVERA_NAMED(BounceSound), TALVERA_NAMED(DamageSound),
    TALVERA_NAMED(BreakSound), TALVERA_NAMED(CursorSound), TALVERA_NAMED(BonusSound),
    TALVERA_NAMED(StageMusic), TALVERA_NAMED(ResultTrack), TALVERA_NAMED(FinalResultTrack),
    TALVERA_NAMED(SettingsTrack),
};
#undef TALVERA_NAMED

}  // namespace assetgen
