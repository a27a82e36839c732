// The generated run folder: every picture and sound the game loads is there,
// in the format its name promises, decodes through the platform layer and has
// the size the game's drawing takes for granted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "shell/startup.h"
#include "state/assets.h"
#include "state/game_state.h"
#include "tests/test_support.h"
#include "tools/assetgen/asset_list.h"

namespace {

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool StartsWith(const std::vector<std::uint8_t>& bytes, std::string_view magic) {
  if (bytes.size() < magic.size()) return false;
  for (size_t i = 0; i < magic.size(); ++i) {
    if (bytes[i] != static_cast<std::uint8_t>(magic[i])) return false;
  }
  return true;
}

using assets::Asset;
using assets::Kind;

bool IsPicture(const Asset& a) { return a.kind == Kind::Picture || a.kind == Kind::Strip; }

class RunFolderAssets : public ::testing::Test {
 protected:
  HeadlessMedia media;
};

// Each row of pictures (or of sounds) with its file's path and bytes; a
// missing file fails its row.
template <typename Check>
void ForEachFile(bool pictures, Check check) {
  for (const Asset* row : assets::Manifest) {
    if (IsPicture(*row) != pictures) continue;
    SCOPED_TRACE(row->path);
    const std::string path = InGameFolder(row->path);
    if (!std::filesystem::is_regular_file(path)) {
      ADD_FAILURE() << "missing";
      continue;
    }
    check(*row, path, ReadBytes(path));
  }
}

TEST_F(RunFolderAssets, EveryPictureIsItsFormatAndDecodesAtItsSize) {
  ForEachFile(true, [](const Asset& c, const std::string& path, const std::vector<std::uint8_t>& bytes) {
    if (EndsWith(c.path, ".jpg")) {
      EXPECT_TRUE(StartsWith(bytes, "\xFF\xD8\xFF")) << "not a JPEG file";
    } else {
      EXPECT_TRUE(EndsWith(c.path, ".png"));
      EXPECT_TRUE(StartsWith(bytes, "\x89PNG\r\n\x1A\n")) << "not a PNG file";
    }
    const ImageHandle image = LoadImageFile(path.c_str(), 0);
    int width = 0;
    int height = 0;
    if (image <= 0 || !GetImageSize(image, &width, &height)) {
      ADD_FAILURE() << "does not decode";
      return;
    }
    EXPECT_GE(width, c.minWidth);
    EXPECT_LE(width, c.maxWidth);
    EXPECT_GE(height, c.minHeight);
    EXPECT_LE(height, c.maxHeight);
  });
}

TEST_F(RunFolderAssets, EverySoundIsItsFormatAndPlaysLongEnough) {
  ForEachFile(false, [](const Asset& c, const std::string& path, const std::vector<std::uint8_t>& bytes) {
    if (c.kind == Kind::Effect) {
      EXPECT_TRUE(EndsWith(c.path, ".wav"));
      EXPECT_TRUE(StartsWith(bytes, "RIFF") && bytes.size() > 12 && bytes[8] == 'W' && bytes[9] == 'A' &&
                  bytes[10] == 'V' && bytes[11] == 'E')
          << "not a RIFF WAVE file";
    } else {
      EXPECT_TRUE(EndsWith(c.path, ".ogg"));  // a looping track
      EXPECT_TRUE(StartsWith(bytes, "OggS")) << "not an Ogg file";
    }
    const SoundHandle sound = LoadSoundFile(path.c_str(), 3, -1);
    SoundInfo info;
    if (sound <= 0 || !GetSoundInfo(sound, &info)) {
      ADD_FAILURE() << "does not decode";
      return;
    }
    EXPECT_GT(info.channels, 0);
    EXPECT_GT(info.rate, 0);
    EXPECT_GE(info.seconds, c.minSeconds);
  });
}

// The cells of a strip that must stay empty: the small font's cell 45 is
// drawn for every blank and unknown byte.
constexpr std::uint64_t Cells(std::initializer_list<int> cells) {
  std::uint64_t mask = 0;
  for (int cell : cells) mask |= std::uint64_t{1} << cell;
  return mask;
}

std::uint64_t EmptyCellsOf(const Asset& strip) {
  return &strip == &assets::SmallFontStrip ? Cells({33, 34, 45, 46, 47, 48, 49}) : 0;
}

// Draws one cell alone at the top left and reports whether any pixel shows.
bool CellShows(ImageHandle cell, int width, int height) {
  ClearBackBuffer(nullptr);
  SetBlendMode(0, 0);
  DrawImage(0, 0, cell, 1);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (ScreenPixel(x, y) != 0) return true;
    }
  }
  return false;
}

TEST_F(RunFolderAssets, EveryGlyphAndFrameCellShowsAndTheBlanksStayEmpty) {
  for (const Asset* row : assets::Manifest) {
    if (row->kind != Kind::Strip) continue;
    SCOPED_TRACE(row->path);
    const assets::Cut& c = row->cut;
    std::vector<ImageHandle> handles(static_cast<size_t>(c.count), 0);
    if (LoadImageStrip(InGameFolder(row->path).c_str(), c.count, c.columns, c.rows, c.cellWidth, c.cellHeight,
                       handles.data(), 0) != 0) {
      ADD_FAILURE() << "does not load";
      continue;
    }
    const int made = std::min(c.count, c.columns * c.rows);
    for (int i = 0; i < made; ++i) {
      const bool empty = ((EmptyCellsOf(*row) >> i) & 1u) != 0;
      EXPECT_EQ(CellShows(handles[static_cast<size_t>(i)], c.cellWidth, c.cellHeight), !empty) << "cell " << i;
    }
  }
}

// Pictures that stand for different things must not be the same file: a
// generator that wrote one picture under two names would pass every size check.
TEST_F(RunFolderAssets, PicturesOfDifferentThingsDiffer) {
  auto paths = [](const auto& rows) {
    std::vector<const char*> list;
    for (const Asset& row : rows) list.push_back(row.path);
    return list;
  };
  const std::vector<std::vector<const char*>> groups = {
      paths(assets::CellPictures),
      paths(assets::PaddlePictures),
      {assets::LargeFontAStrip.path, assets::LargeFontBStrip.path},
      paths(assets::SliderPictures),
      {assets::TitlePicture.path, assets::Title2Picture.path, assets::ResultPicture.path,
       assets::Result2Picture.path, assets::CongPicture.path, assets::Cong2Picture.path, assets::ConfigPicture.path,
       assets::Config2Picture.path, assets::BackPicture.path},
  };
  for (const auto& group : groups) {
    std::vector<std::vector<std::uint8_t>> contents;
    for (const char* path : group) contents.push_back(ReadBytes(InGameFolder(path)));
    for (size_t a = 0; a < group.size(); ++a) {
      EXPECT_FALSE(contents[a].empty()) << group[a] << " missing or empty";
      for (size_t b = a + 1; b < group.size(); ++b) {
        if (contents[a].empty()) break;
        EXPECT_TRUE(contents[a] != contents[b]) << group[a] << " and " << group[b] << " are the same file";
      }
    }
  }
}

// Each file is one row: two rows of one path would load one file for two
// things and leave a generated file unchecked. Each asset folder holds one
// sort of file (pictures, effects or music), and none is left empty.
TEST(AssetManifest, EveryPathIsOneRowInAFolderOfItsSort) {
  std::set<std::string_view> seen;
  std::map<std::string_view, std::set<Kind>> sortsIn;
  for (const char* folder : assets::Folders) sortsIn[folder];
  for (const Asset* row : assets::Manifest) {
    const std::string_view path = row->path;
    EXPECT_TRUE(seen.insert(path).second) << path << " is listed twice";
    const auto folder = sortsIn.find(path.substr(0, path.find('/')));
    if (folder == sortsIn.end()) {
      ADD_FAILURE() << path << " lies in none of the asset folders";
      continue;
    }
    folder->second.insert(IsPicture(*row) ? Kind::Picture : row->kind);
  }
  for (const auto& [folder, sorts] : sortsIn) EXPECT_EQ(sorts.size(), 1u) << folder;
}

// The list the scripts read (`talvera-assetgen --list`) names every row once,
// each under one name: a row left out would be fetched by the web page only
// as a file of its folder, out of its turn.
TEST(AssetManifest, TheScriptsListNamesEveryRowOnce) {
  std::multiset<std::string_view> listed;
  std::set<std::string_view> names;
  for (const assetgen::NamedRows& named : assetgen::AssetList) {
    EXPECT_TRUE(names.insert(named.name).second) << named.name << " is named twice";
    for (const Asset& row : named.rows) listed.insert(row.path);
  }
  std::multiset<std::string_view> rows;
  for (const Asset* row : assets::Manifest) rows.insert(row->path);
  EXPECT_EQ(listed, rows);
}

// The generator writes exactly the rows: a file it writes that no row names
// would never be loaded.
TEST(AssetManifest, TheRunFolderHoldsExactlyTheRows) {
  std::set<std::string> rows;
  for (const Asset* row : assets::Manifest) rows.insert(row->path);
  std::set<std::string> files;
  const std::filesystem::path root = TALVERA_GAME_DIR;
  for (const char* folder : assets::Folders) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      if (entry.is_regular_file()) files.insert(entry.path().lexically_relative(root).generic_string());
    }
  }
  EXPECT_EQ(files, rows);
}

// Start-up in the generated folder: every handle it makes names a loaded
// picture or sound, so a path that misses the file cannot quietly draw nothing.
TEST_F(RunFolderAssets, EveryHandleStartUpMakesIsValid) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(TALVERA_GAME_DIR);
  auto game = std::make_unique<GameState>();
  StartUp(*game);
  std::filesystem::current_path(before);

  std::vector<std::pair<std::string, std::int32_t>> handles;
  auto add = [&handles](const std::string& name, const auto& values) {
    for (size_t i = 0; i < values.size(); ++i) handles.emplace_back(name + "[" + std::to_string(i) + "]", values[i]);
  };
  const GameState& g = *game;
  for (auto [name, handle] : {std::pair{"BackImage", g.BackImage}, {"MaskImage", g.MaskImage},
                              {"CoverImage", g.CoverImage}, {"CoverBImage", g.CoverBImage},
                              {"SandstormImage", g.SandstormImage}, {"TitleImage", g.TitleImage},
                              {"Title2Image", g.Title2Image}, {"LineImage", g.LineImage},
                              {"TitleLettersTrue", g.TitleLettersTrue}, {"TitleLettersFalse", g.TitleLettersFalse},
                              {"CongImage", g.CongImage}, {"Cong2Image", g.Cong2Image},
                              {"ResultImage", g.ResultImage}, {"Result2Image", g.Result2Image},
                              {"ConfigImage", g.ConfigImage}, {"Config2Image", g.Config2Image},
                              {"SliderKnobImage", g.SliderKnobImage}, {"PaddleImage", g.PaddleImage},
                              {"DryadSprite", g.DryadSprite}, {"CursorImage", g.CursorImage},
                              {"BounceSound", g.BounceSound}, {"DamageSound", g.DamageSound},
                              {"BreakSound", g.BreakSound}, {"CursorSound", g.CursorSound},
                              {"BonusSound", g.BonusSound}, {"ResultTrack", g.ResultTrack},
                              {"FinalResultTrack", g.FinalResultTrack}, {"SettingsTrack", g.SettingsTrack}}) {
    handles.emplace_back(name, handle);
  }
  // Planet table slots 0, 1 and 7 stand for no body (before Pluto, the belt).
  for (size_t i : {2, 3, 4, 5, 6, 8, 9, 10, 11, 12}) {
    handles.emplace_back("PlanetTable[" + std::to_string(i) + "]", g.PlanetTable[i]);
  }
  add("SliderImages", g.SliderImages);
  add("PaddlePictures", g.PaddlePictures);
  for (size_t p = 0; p < g.CellImages.size(); ++p) add("CellImages[" + std::to_string(p) + "]", g.CellImages[p]);
  // A strip makes the cells it has: the large fonts ask 50 of 5 x 9.
  auto addStrip = [&handles](const std::string& name, const auto& values, const Asset& strip) {
    const size_t made = static_cast<size_t>(std::min(strip.cut.count, strip.cut.columns * strip.cut.rows));
    EXPECT_EQ(values.size(), static_cast<size_t>(strip.cut.count)) << name;
    for (size_t i = 0; i < made && i < values.size(); ++i) {
      handles.emplace_back(name + "[" + std::to_string(i) + "]", values[i]);
    }
  };
  addStrip("BallImages", g.BallImages, assets::BallStrip);
  addStrip("MiniDigits", g.MiniDigits, assets::MiniDigitsStrip);
  addStrip("LargeFontA", g.LargeFontA, assets::LargeFontAStrip);
  addStrip("LargeFontB", g.LargeFontB, assets::LargeFontBStrip);
  addStrip("SmallFont", g.SmallFont, assets::SmallFontStrip);
  addStrip("OpeningPictures", g.OpeningPictures, assets::OpeningStrip);
  addStrip("EarthBadPictures", g.EarthBadPictures, assets::EarthBadStrip);
  addStrip("EarthTruePictures", g.EarthTruePictures, assets::EarthTrueStrip);
  addStrip("SunNormalPictures", g.SunNormalPictures, assets::SunNormalStrip);
  add("StageMusic", g.StageMusic);
  for (const auto& [name, handle] : handles) EXPECT_GT(handle, 0) << name;
}

}  // namespace
