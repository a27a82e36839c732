// The four story strips: each page's picture is painted on a cell of its own,
// finished with a soft bloom and a thin plate edge, and placed side by side in
// one JPEG row, cell i for page i.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "state/assets.h"
#include "tools/assetgen/canvas.h"
#include "tools/assetgen/generators.h"
#include "tools/assetgen/story_art.h"
#include "tools/assetgen/story_pages.h"

namespace assetgen {

namespace {

struct Strip {
  std::string_view file;
  std::span<const story::PageArt> pages;
  int expectedPages;
  std::uint64_t seed;
};

void WriteStrip(const std::filesystem::path& root, const Strip& strip) {
  if (static_cast<int>(strip.pages.size()) != strip.expectedPages) {
    std::fprintf(stderr, "assetgen: %.*s has %zu pages, expected %d\n", static_cast<int>(strip.file.size()),
                 strip.file.data(), strip.pages.size(), strip.expectedPages);
    std::exit(1);
  }
  const int count = static_cast<int>(strip.pages.size());
  Canvas sheet(story::kCellWidth * count, story::kCellHeight);
  for (int page = 0; page < count; ++page) {
    // A cell of its own, so nothing of one page can reach into the next.
    Canvas cell(story::kCellWidth, story::kCellHeight);
    Rng rng(strip.seed * 1000 + static_cast<std::uint64_t>(page));
    strip.pages[static_cast<size_t>(page)](cell.cr(), rng);
    story::Bloom(cell, 0.72, 10, 0.55);
    story::PlateEdge(cell.cr());
    ClampBlacks(cell, story::kNightFloor);
    cairo_set_source_surface(sheet.cr(), cell.surface(), story::kCellWidth * page, 0);
    cairo_rectangle(sheet.cr(), story::kCellWidth * page, 0, story::kCellWidth, story::kCellHeight);
    cairo_fill(sheet.cr());
  }
  SaveJpeg(sheet, root, strip.file, 92);
}

}  // namespace

void GenerateStoryPictures(const std::filesystem::path& root) {
  const Strip strips[] = {
      {assets::OpeningStrip.path, story::OpeningPages(), 3, 1},
      {assets::EarthBadStrip.path, story::EarthBadPages(), 14, 2},
      {assets::EarthTrueStrip.path, story::EarthTruePages(), 5, 3},
      {assets::SunNormalStrip.path, story::SunNormalPages(), 8, 4},
  };
  for (const Strip& strip : strips) WriteStrip(root, strip);
}

}  // namespace assetgen
