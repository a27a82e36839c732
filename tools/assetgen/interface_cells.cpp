// The sixteen 40 x 22 pictures of the grid: glassy blocks that change colour
// as they weaken, riveted metal blocks that crack over their 99 hits, the rocks
// of the gas giants, the asteroid debris and the bonus capsule.
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "state/assets.h"
#include "tools/assetgen/interface_draw.h"

namespace assetgen::interface_art {
namespace {

constexpr int CellWidth = 40;
constexpr int CellHeight = 22;
constexpr Colour White = {1, 1, 1};
constexpr Colour Black = {0, 0, 0};

// A bevel's edges on a rectangle: light along the left and top, dark along
// the right and bottom.
void BevelEdges(cairo_t* cr, double left, double top, double right, double bottom, double light, double dark) {
  cairo_move_to(cr, left, bottom);
  cairo_line_to(cr, left, top);
  cairo_line_to(cr, right, top);
  SetSource(cr, White, light);
  cairo_stroke(cr);
  cairo_move_to(cr, right, top);
  cairo_line_to(cr, right, bottom);
  cairo_line_to(cr, left, bottom);
  SetSource(cr, Black, dark);
  cairo_stroke(cr);
}

// A bevelled glass block: dark rim, lit top-left edge, shaded bottom-right
// edge, a gloss over the upper half and an inset panel.
void DrawBevelBlock(cairo_t* cr, Colour base) {
  RoundedRect(cr, 1, 1, 38, 20, 4);
  SetSource(cr, Times(base, 0.28));
  cairo_fill(cr);

  RoundedRect(cr, 2, 2, 36, 18, 3);
  cairo_pattern_t* body = cairo_pattern_create_linear(0, 2, 0, 20);
  AddStop(body, 0.0, Mix(base, White, 0.45));
  AddStop(body, 0.45, base);
  AddStop(body, 1.0, Times(base, 0.55));
  FillWith(cr, body);

  cairo_set_line_width(cr, 1.0);
  BevelEdges(cr, 3.5, 3.5, 36.5, 18.5, 0.55, 0.30);

  RoundedRect(cr, 6.5, 6.5, 27, 9, 2);
  SetSource(cr, Times(base, 0.7), 0.45);
  cairo_fill_preserve(cr);
  SetSource(cr, Mix(base, White, 0.6), 0.35);
  cairo_stroke(cr);

  RoundedRect(cr, 3, 3, 34, 7, 2.5);
  cairo_pattern_t* gloss = cairo_pattern_create_linear(0, 3, 0, 10);
  AddStop(gloss, 0.0, White, 0.42);
  AddStop(gloss, 1.0, White, 0.04);
  FillWith(cr, gloss);
}

// Small glowing beads in the inset panel: one per hit the block still takes.
void DrawPips(const Canvas& cell, int count, Colour colour) {
  cairo_t* cr = cell.cr();
  const double spacing = 7.0;
  const double first = 20.0 - spacing * (count - 1) / 2.0;
  {
    Canvas glow(CellWidth, CellHeight);
    for (int i = 0; i < count; ++i) {
      cairo_arc(glow.cr(), first + spacing * i, 11, 2.6, 0, 2 * kPi);
      SetSource(glow.cr(), colour);
      cairo_fill(glow.cr());
    }
    PaintBlurred(cr, glow, 3, 0.9);
  }
  for (int i = 0; i < count; ++i) {
    cairo_pattern_t* bead = cairo_pattern_create_radial(first + spacing * i - 0.6, 10.4, 0.2,
                                                        first + spacing * i, 11, 2.2);
    AddStop(bead, 0.0, White);
    AddStop(bead, 1.0, Mix(colour, White, 0.4));
    cairo_arc(cr, first + spacing * i, 11, 1.8, 0, 2 * kPi);
    FillWith(cr, bead);
  }
}

void WriteBlocks(const std::filesystem::path& root) {
  struct Block {
    const char* path;
    int hits;
    Colour base;
  };
  // Cool when nearly gone, warm when strong.
  constexpr std::array<Block, 3> blocks = {{
      {assets::CellPictures[0].path, 1, {0.16, 0.70, 0.92}},
      {assets::CellPictures[1].path, 2, {0.38, 0.40, 0.95}},
      {assets::CellPictures[2].path, 3, {0.86, 0.26, 0.62}},
  }};
  for (const Block& block : blocks) {
    Canvas cell(CellWidth, CellHeight);
    DrawBevelBlock(cell.cr(), block.base);
    DrawPips(cell, block.hits, Mix(block.base, White, 0.5));
    SavePng(cell, root, block.path);
  }
}

// One crack: a jagged line wandering from its start point.
struct Crack {
  std::vector<std::pair<double, double>> points;
};

std::vector<Crack> MakeCracks(Rng& rng, int count) {
  std::vector<Crack> cracks;
  for (int c = 0; c < count; ++c) {
    Crack crack;
    double x = rng.Range(6, 34);
    double y = rng.Range(4, 18);
    double angle = rng.Range(0, 2 * kPi);
    crack.points.emplace_back(x, y);
    const int steps = 3 + rng.Below(3);
    for (int s = 0; s < steps; ++s) {
      angle += rng.Range(-0.9, 0.9);
      const double length = rng.Range(2.5, 5.5);
      x += std::cos(angle) * length;
      y += std::sin(angle) * length * 0.7;
      crack.points.emplace_back(x, y);
    }
    cracks.push_back(crack);
  }
  return cracks;
}

void StrokeCrack(cairo_t* cr, const Crack& crack, double width, Colour colour, double alpha, double dx, double dy) {
  cairo_new_path(cr);
  for (const auto& [x, y] : crack.points) cairo_line_to(cr, x + dx, y + dy);
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  SetSource(cr, colour, alpha);
  cairo_stroke(cr);
}

void DrawRivet(cairo_t* cr, double x, double y, double light) {
  cairo_arc(cr, x, y, 1.6, 0, 2 * kPi);
  SetSource(cr, Black, 0.55);
  cairo_fill(cr);
  cairo_arc(cr, x - 0.4, y - 0.4, 1.0, 0, 2 * kPi);
  SetSource(cr, White, 0.35 + 0.45 * light);
  cairo_fill(cr);
}

// Hard blocks: brushed steel plates. `wear` runs from 0 (untouched) to 1
// (about to break): darker, rust-tinted, more and deeper cracks, chipped corners.
// The steel plate of a hard block: a dark outline and a polished face.
void SteelPlate(cairo_t* cr, Colour steel, double wear) {
  RoundedRect(cr, 1, 1, 38, 20, 2);
  SetSource(cr, Times(steel, 0.30));
  cairo_fill(cr);
  cairo_rectangle(cr, 2, 2, 36, 18);
  cairo_pattern_t* body = cairo_pattern_create_linear(0, 2, 0, 20);
  AddStop(body, 0.0, Mix(steel, White, 0.55 * (1 - wear)));
  AddStop(body, 0.5, steel);
  AddStop(body, 0.52, Times(steel, 0.82));
  AddStop(body, 1.0, Times(steel, 0.55));
  FillWith(cr, body);
}

// Brushed grain: faint horizontal streaks, the same on every plate.
void BrushedGrain(cairo_t* cr) {
  Rng grain(0x5EED0001);
  cairo_save(cr);
  cairo_rectangle(cr, 2, 2, 36, 18);
  cairo_clip(cr);
  for (int y = 3; y < 19; ++y) {
    for (int streak = 0; streak < 3; ++streak) {
      const double x0 = grain.Range(2, 30);
      const double length = grain.Range(4, 14);
      const bool light = grain.Below(2) == 0;
      cairo_rectangle(cr, x0, y, length, 1);
      SetSource(cr, light ? White : Black, light ? 0.10 : 0.08);
      cairo_fill(cr);
    }
  }
  cairo_restore(cr);
}

// Lit and shaded edges, the raised centre plate and the four rivets.
void PlateBevel(cairo_t* cr, double wear) {
  cairo_set_line_width(cr, 1.0);
  BevelEdges(cr, 2.5, 2.5, 37.5, 19.5, 0.65 * (1 - 0.6 * wear), 0.40);
  cairo_rectangle(cr, 8.5, 6.5, 23, 9);
  SetSource(cr, Black, 0.20);
  cairo_stroke(cr);
  cairo_move_to(cr, 9, 7.5);
  cairo_line_to(cr, 31, 7.5);
  SetSource(cr, White, 0.25 * (1 - wear));
  cairo_stroke(cr);
  const double light = 1 - wear;
  DrawRivet(cr, 5, 5, light);
  DrawRivet(cr, 35, 5, light);
  DrawRivet(cr, 5, 17, light);
  DrawRivet(cr, 35, 17, light);
}

// Rust blooms creep in from the edges.
void RustBlooms(cairo_t* cr, double wear) {
  Rng rust(0x5EED0002);
  const int blooms = static_cast<int>(wear * 10);
  for (int i = 0; i < blooms; ++i) {
    const double x = rust.Range(3, 37);
    const double y = rust.Below(2) == 0 ? rust.Range(3, 7) : rust.Range(15, 19);
    cairo_pattern_t* spot = cairo_pattern_create_radial(x, y, 0, x, y, 4);
    AddStop(spot, 0.0, {0.55, 0.26, 0.10}, 0.55 * wear);
    AddStop(spot, 1.0, {0.55, 0.26, 0.10}, 0.0);
    cairo_arc(cr, x, y, 4, 0, 2 * kPi);
    FillWith(cr, spot);
  }
}

// The cracks of a weaker stage include those of every stronger one, and
// deepen as the plate wears; nearly through, they glow from inside.
void PlateCracks(cairo_t* cr, double wear) {
  Rng crackSource(0x5EED0003);
  const std::vector<Crack> cracks = MakeCracks(crackSource, 7);
  const int shown = static_cast<int>(std::lround(wear * 7));
  const double width = 0.5 + 1.1 * wear;
  for (int i = 0; i < shown; ++i) {
    StrokeCrack(cr, cracks[i], width, White, 0.30, 0.7, 0.7);
    StrokeCrack(cr, cracks[i], width, Black, 0.55 + 0.35 * wear, 0, 0);
  }
  if (wear <= 0.9) return;
  Canvas ember(CellWidth, CellHeight);
  for (int i = 0; i < shown; ++i) StrokeCrack(ember.cr(), cracks[i], 1.6, {1.0, 0.45, 0.10}, 1.0, 0, 0);
  PaintBlurred(cr, ember, 2, 0.9);
  for (int i = 0; i < shown; ++i) StrokeCrack(cr, cracks[i], 0.6, {1.0, 0.75, 0.35}, 0.9, 0, 0);
}

// Chipped corners: bites out of the plate, more of them on the most worn.
void ChippedCorners(cairo_t* cr, double wear) {
  struct Bite {
    double minWear;
    std::vector<std::pair<double, double>> corners;
  };
  const Bite bites[] = {{0.7, {{0, 0}, {7, 0}, {4, 2.5}, {0, 5}}},
                        {0.9, {{40, 22}, {31, 22}, {35, 19}, {40, 15}}},
                        {0.9, {{19, 0}, {25, 0}, {22, 3}}}};
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  for (const Bite& bite : bites) {
    if (wear <= bite.minWear) continue;
    cairo_move_to(cr, bite.corners[0].first, bite.corners[0].second);
    for (std::size_t i = 1; i < bite.corners.size(); ++i) {
      cairo_line_to(cr, bite.corners[i].first, bite.corners[i].second);
    }
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

void WriteHardBlock(const std::filesystem::path& root, const char* path, double wear) {
  Canvas cell(CellWidth, CellHeight);
  cairo_t* cr = cell.cr();
  SteelPlate(cr, Mix({0.66, 0.72, 0.82}, {0.36, 0.28, 0.26}, wear), wear);
  BrushedGrain(cr);
  PlateBevel(cr, wear);
  if (wear > 0) {
    cairo_save(cr);
    cairo_rectangle(cr, 2, 2, 36, 18);
    cairo_clip(cr);
    RustBlooms(cr, wear);
    PlateCracks(cr, wear);
    cairo_restore(cr);
  }
  if (wear > 0.7) ChippedCorners(cr, wear);
  SavePng(cell, root, path);
}

// A rock's corners in cell pixels.
using RockPoints = std::vector<std::pair<double, double>>;

// A closed outline around the centre of the cell: `corners` points on an
// ellipse whose radii wander by `jitter`.
RockPoints RockOutline(Rng& rng, int corners, double rx, double ry, double jitter) {
  RockPoints points;
  const double start = rng.Range(0, 2 * kPi);
  for (int i = 0; i < corners; ++i) {
    const double angle = start + 2 * kPi * (i + rng.Range(-0.25, 0.25)) / corners;
    const double r = 1 - rng.Range(0, jitter);
    points.emplace_back(20 + std::cos(angle) * rx * r, 11 + std::sin(angle) * ry * r);
  }
  return points;
}

void OutlinePath(cairo_t* cr, const RockPoints& points, bool smooth) {
  cairo_new_path(cr);
  if (!smooth) {
    for (const auto& [x, y] : points) cairo_line_to(cr, x, y);
    cairo_close_path(cr);
    return;
  }
  // Curves through the midpoints of the edges: a rounded pebble.
  const size_t n = points.size();
  auto mid = [&](size_t i) {
    const auto& a = points[i % n];
    const auto& b = points[(i + 1) % n];
    return std::pair<double, double>{(a.first + b.first) / 2, (a.second + b.second) / 2};
  };
  const auto first = mid(0);
  cairo_move_to(cr, first.first, first.second);
  for (size_t i = 1; i <= n; ++i) {
    const auto& corner = points[i % n];
    const auto next = mid(i);
    cairo_curve_to(cr, corner.first, corner.second, corner.first, corner.second, next.first, next.second);
  }
  cairo_close_path(cr);
}

// Granular texture: every pixel's colour scaled by two octaves of value noise,
// so rock reads as grain rather than as a smooth gradient.
void Grain(const Canvas& cell, Rng& rng, double amount) {
  constexpr int Coarse = 4;
  constexpr int GridWidth = CellWidth / Coarse + 2;
  constexpr int GridHeight = CellHeight / Coarse + 2;
  std::array<double, GridWidth * GridHeight> grid{};
  for (double& v : grid) v = rng.Uniform();
  auto coarse = [&](int x, int y) {
    const double fx = static_cast<double>(x) / Coarse;
    const double fy = static_cast<double>(y) / Coarse;
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const double tx = fx - ix;
    const double ty = fy - iy;
    auto at = [&](int gx, int gy) { return grid[static_cast<size_t>(gy * GridWidth + gx)]; };
    const double top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
    const double bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
  };
  for (int y = 0; y < CellHeight; ++y) {
    for (int x = 0; x < CellWidth; ++x) {
      if (PixelAlpha(cell, x, y) <= 0) continue;
      const double noise = 0.6 * coarse(x, y) + 0.4 * rng.Uniform();
      ScalePixelColour(cell, x, y, 1.0 + amount * (noise - 0.5) * 2);
    }
  }
}

// Shading of a lumpy body lit from the upper left.
void ShadeRock(cairo_t* cr, Colour base, double cx, double cy) {
  cairo_pattern_t* shade = cairo_pattern_create_radial(cx - 7, cy - 5, 1, cx, cy, 24);
  AddStop(shade, 0.0, Mix(base, White, 0.45));
  AddStop(shade, 0.5, base);
  AddStop(shade, 1.0, Times(base, 0.35));
  FillWith(cr, shade, true);
}

// Stones of Saturn and Jupiter: grainy boulders lit from the upper left,
// paler and more fractured the fewer hits they have left.
void WriteStone(const std::filesystem::path& root, const char* path, int strength) {
  constexpr std::array<Colour, 3> tones = {{{0.80, 0.74, 0.62}, {0.66, 0.55, 0.44}, {0.50, 0.40, 0.36}}};
  const Colour base = tones[strength - 1];
  Canvas cell(CellWidth, CellHeight);
  cairo_t* cr = cell.cr();
  Rng rng(0x57011E00u + static_cast<std::uint64_t>(strength));
  const auto outline = RockOutline(rng, 13, 19.0, 10.0, 0.14);
  OutlinePath(cr, outline, true);
  ShadeRock(cr, base, 20, 11);
  cairo_new_path(cr);
  Grain(cell, rng, 0.28);
  cairo_save(cr);
  OutlinePath(cr, outline, true);
  cairo_clip(cr);
  // Strata: soft bands across the stone, like the belts of its planet.
  for (int band = 0; band < 3; ++band) {
    const double y = 6 + band * 5 + rng.Range(-1, 1);
    cairo_move_to(cr, 0, y);
    cairo_curve_to(cr, 12, y + rng.Range(-2, 2), 26, y + rng.Range(-2, 2), 40, y + rng.Range(-1, 1));
    cairo_set_line_width(cr, 1.4);
    SetSource(cr, Times(base, 0.55), 0.30);
    cairo_stroke(cr);
  }
  // Pits.
  for (int i = 0; i < 4; ++i) {
    const double x = rng.Range(8, 32);
    const double y = rng.Range(6, 16);
    const double r = rng.Range(0.9, 1.6);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    SetSource(cr, Black, 0.40);
    cairo_fill(cr);
    cairo_arc(cr, x + 0.4, y + 0.4, r, 0.1 * kPi, 0.9 * kPi);
    cairo_set_line_width(cr, 0.7);
    SetSource(cr, White, 0.30);
    cairo_stroke(cr);
  }
  // Fractures: none on the strongest stone, more on the weaker ones.
  Rng crackSource(0x57011E10u + static_cast<std::uint64_t>(strength));
  const std::vector<Crack> cracks = MakeCracks(crackSource, 3 - strength);
  for (const Crack& crack : cracks) {
    StrokeCrack(cr, crack, 0.8, White, 0.25, 0.6, 0.6);
    StrokeCrack(cr, crack, 0.8, Times(base, 0.25), 0.75, 0, 0);
  }
  // Rim light along the upper left.
  cairo_translate(cr, 1.2, 1.2);
  OutlinePath(cr, outline, true);
  cairo_set_line_width(cr, 1.8);
  SetSource(cr, White, 0.20);
  cairo_stroke(cr);
  cairo_restore(cr);
  OutlinePath(cr, outline, true);
  cairo_set_line_width(cr, 1.0);
  SetSource(cr, Times(base, 0.22), 0.95);
  cairo_stroke(cr);
  SavePng(cell, root, path);
}

// Facets: triangles fanned from an off-centre apex, each lit by the angle of
// its outer edge; then the shard's dark outline and its facet ridges.
void DebrisFacets(cairo_t* cr, Rng& rng, const RockPoints& outline, double apexX, double apexY,
                  const Colour& base) {
  const size_t n = outline.size();
  for (size_t i = 0; i < n; ++i) {
    const auto& a = outline[i];
    const auto& b = outline[(i + 1) % n];
    const double nx = b.second - a.second;
    const double ny = -(b.first - a.first);
    const double length = std::hypot(nx, ny);
    // Light from the upper left: the outward normal against (-1, -1).
    const double lit = length > 0 ? (-nx - ny) / (length * std::sqrt(2.0)) : 0;
    const double shade = 0.72 + 0.45 * lit + rng.Range(-0.06, 0.06);
    cairo_move_to(cr, apexX, apexY);
    cairo_line_to(cr, a.first, a.second);
    cairo_line_to(cr, b.first, b.second);
    cairo_close_path(cr);
    SetSource(cr, Times(base, shade));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
  }
  OutlinePath(cr, outline, false);
  cairo_set_line_width(cr, 1.0);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  SetSource(cr, Times(base, 0.22));
  cairo_stroke(cr);
  for (size_t i = 0; i < n; i += 2) {
    cairo_move_to(cr, apexX, apexY);
    cairo_line_to(cr, outline[i].first, outline[i].second);
    SetSource(cr, White, 0.16);
    cairo_set_line_width(cr, 0.7);
    cairo_stroke(cr);
  }
}

// Craters, clipped to the shard, around the apex.
void DebrisCraters(cairo_t* cr, Rng& rng, const RockPoints& outline, double apexX, double apexY, double rx,
                   double ry, int count) {
  cairo_save(cr);
  OutlinePath(cr, outline, false);
  cairo_clip(cr);
  for (int i = 0; i < count; ++i) {
    const double x = apexX + rng.Range(-rx * 0.6, rx * 0.6);
    const double y = apexY + rng.Range(-ry * 0.5, ry * 0.5);
    const double r = rng.Range(1.2, 2.4);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 1.0, 0.75);
    cairo_arc(cr, 0, 0, r, 0, 2 * kPi);
    SetSource(cr, Black, 0.45);
    cairo_fill(cr);
    cairo_arc(cr, 0, 0, r, 0.1 * kPi, 0.9 * kPi);
    cairo_set_line_width(cr, 0.8);
    SetSource(cr, White, 0.35);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  cairo_restore(cr);
}

// Asteroid debris: angular shards with facets lit from the upper left and
// pocked with craters; bigger and darker the more hits they take.
void WriteDebris(const std::filesystem::path& root, const char* path, int strength) {
  constexpr std::array<Colour, 4> tones = {
      {{0.62, 0.58, 0.54}, {0.54, 0.48, 0.44}, {0.46, 0.40, 0.38}, {0.42, 0.32, 0.30}}};
  const Colour base = tones[strength - 1];
  const double rx = 12.0 + 2.3 * strength;
  const double ry = 6.5 + 1.1 * strength;
  Canvas cell(CellWidth, CellHeight);
  cairo_t* cr = cell.cr();
  Rng rng(0xDEB715u + static_cast<std::uint64_t>(strength) * 977u);
  const RockPoints outline = RockOutline(rng, 8 + strength, rx, ry, 0.38);
  const double apexX = 20 + rng.Range(-3, 3);
  const double apexY = 11 + rng.Range(-2, 2);
  DebrisFacets(cr, rng, outline, apexX, apexY, base);
  Grain(cell, rng, 0.22);
  DebrisCraters(cr, rng, outline, apexX, apexY, rx, ry, strength + 1);
  SavePng(cell, root, path);
}

// The bonus: a golden capsule with a star, haloed and sparkling; nothing else
// on the grid is this bright.
void WriteBonus(const std::filesystem::path& root) {
  Canvas cell(CellWidth, CellHeight);
  cairo_t* cr = cell.cr();
  const Colour gold = {1.0, 0.78, 0.22};
  {
    Canvas halo(CellWidth, CellHeight);
    RoundedRect(halo.cr(), 3, 3, 34, 16, 8);
    SetSource(halo.cr(), {1.0, 0.85, 0.4});
    cairo_fill(halo.cr());
    PaintBlurred(cr, halo, 4, 1.0);
  }
  RoundedRect(cr, 3.5, 3.5, 33, 15, 7.5);
  cairo_pattern_t* body = cairo_pattern_create_linear(0, 3, 0, 19);
  AddStop(body, 0.0, {1.0, 0.98, 0.80});
  AddStop(body, 0.4, gold);
  AddStop(body, 1.0, {0.80, 0.38, 0.05});
  FillWith(cr, body, true);
  cairo_set_line_width(cr, 1.0);
  SetSource(cr, {0.45, 0.18, 0.0}, 0.9);
  cairo_stroke(cr);
  // A band of rainbow sheen across the capsule.
  cairo_save(cr);
  RoundedRect(cr, 4, 4, 32, 14, 7);
  cairo_clip(cr);
  cairo_pattern_t* sheen = cairo_pattern_create_linear(4, 0, 36, 0);
  AddStop(sheen, 0.0, {1.0, 0.3, 0.5}, 0.0);
  AddStop(sheen, 0.25, {1.0, 0.3, 0.6}, 0.25);
  AddStop(sheen, 0.5, {0.3, 0.9, 1.0}, 0.25);
  AddStop(sheen, 0.75, {0.5, 1.0, 0.4}, 0.25);
  AddStop(sheen, 1.0, {0.5, 1.0, 0.4}, 0.0);
  cairo_rectangle(cr, 4, 12, 32, 6);
  FillWith(cr, sheen);
  RoundedRect(cr, 6, 4.5, 28, 5, 2.5);
  SetSource(cr, White, 0.55);
  cairo_fill(cr);
  cairo_restore(cr);
  // Four-pointed star at the centre.
  auto star = [&](double x, double y, double r, double alpha) {
    cairo_move_to(cr, x, y - r);
    cairo_curve_to(cr, x + r * 0.12, y - r * 0.12, x + r * 0.12, y - r * 0.12, x + r, y);
    cairo_curve_to(cr, x + r * 0.12, y + r * 0.12, x + r * 0.12, y + r * 0.12, x, y + r);
    cairo_curve_to(cr, x - r * 0.12, y + r * 0.12, x - r * 0.12, y + r * 0.12, x - r, y);
    cairo_curve_to(cr, x - r * 0.12, y - r * 0.12, x - r * 0.12, y - r * 0.12, x, y - r);
    cairo_close_path(cr);
    SetSource(cr, White, alpha);
    cairo_fill(cr);
  };
  cairo_arc(cr, 20, 11, 3.5, 0, 2 * kPi);
  SetSource(cr, {1.0, 1.0, 0.85}, 0.7);
  cairo_fill(cr);
  star(20, 11, 7.5, 1.0);
  star(8.5, 7, 2.6, 0.9);
  star(32, 15, 2.2, 0.85);
  SavePng(cell, root, assets::CellPictures[15].path);
}

}  // namespace

void GenerateInterfaceCells(const std::filesystem::path& root) {
  WriteBlocks(root);
  // The hard block's five looks, from new to worn out, at rows 3 to 7; then
  // stones of one to three hits and debris of one to four.
  constexpr double hardWear[] = {0.0, 0.3, 0.55, 0.8, 1.0};
  for (int i = 0; i < 5; ++i) WriteHardBlock(root, assets::CellPictures[3 + i].path, hardWear[i]);
  for (int hits = 1; hits <= 3; ++hits) WriteStone(root, assets::CellPictures[7 + hits].path, hits);
  for (int hits = 1; hits <= 4; ++hits) WriteDebris(root, assets::CellPictures[10 + hits].path, hits);
  WriteBonus(root);
}

}  // namespace assetgen::interface_art
