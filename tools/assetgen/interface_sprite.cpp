// The small figure at the foot of the play screen's left column: the dryad of
// the story, a seedling spirit in a hood and dress of leaves, holding a glowing
// seed. Drawn as pixel art: hard-edged shapes, a one-pixel outline and a faint
// green aura behind.
#include <cmath>
#include <cstddef>

#include "state/assets.h"
#include "tools/assetgen/interface_draw.h"

namespace assetgen::interface_art {
namespace {

// Whole picture, aura included; the game draws it at (118, 422), so it ends
// at x 150 and y 470, inside the left column.
constexpr int Width = 32;
constexpr int Height = 48;
// The figure itself, inside the picture.
constexpr double Left = 3;
constexpr double Top = 5;

constexpr Colour Outline = {0.05, 0.17, 0.10};
constexpr Colour LeafDark = {0.13, 0.45, 0.20};
constexpr Colour Leaf = {0.27, 0.68, 0.28};
constexpr Colour LeafLight = {0.52, 0.86, 0.36};
constexpr Colour LeafShine = {0.82, 1.00, 0.60};
constexpr Colour Skin = {0.99, 0.90, 0.78};
constexpr Colour SkinShade = {0.90, 0.74, 0.62};
constexpr Colour Eye = {0.08, 0.26, 0.20};
constexpr Colour Blush = {1.00, 0.62, 0.62};
constexpr Colour Stem = {0.45, 0.32, 0.16};
constexpr Colour Seed = {0.92, 1.00, 0.55};

void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
}

// A pointed leaf from (x0, y0) to (x1, y1), `width` across its middle.
void LeafShape(cairo_t* cr, double x0, double y0, double x1, double y1, double width) {
  const double dx = x1 - x0;
  const double dy = y1 - y0;
  const double length = std::hypot(dx, dy);
  const double nx = -dy / length * width / 2;
  const double ny = dx / length * width / 2;
  const double mx = (x0 + x1) / 2;
  const double my = (y0 + y1) / 2;
  cairo_move_to(cr, x0, y0);
  cairo_curve_to(cr, mx + nx * 1.3, my + ny * 1.3, mx + nx * 1.3, my + ny * 1.3, x1, y1);
  cairo_curve_to(cr, mx - nx * 1.3, my - ny * 1.3, mx - nx * 1.3, my - ny * 1.3, x0, y0);
  cairo_close_path(cr);
}

void Fill(cairo_t* cr, Colour colour) {
  SetSource(cr, colour);
  cairo_fill(cr);
}

// A filled rectangle and a filled leaf, as rows of a part's table.
struct Block {
  double x, y, w, h;
  Colour colour;
};
struct LeafRow {
  double x0, y0, x1, y1, width;
  Colour colour;
};

template <std::size_t N>
void FillBlocks(cairo_t* cr, const Block (&blocks)[N]) {
  for (const Block& block : blocks) {
    cairo_rectangle(cr, block.x, block.y, block.w, block.h);
    Fill(cr, block.colour);
  }
}

template <std::size_t N>
void FillLeaves(cairo_t* cr, const LeafRow (&leaves)[N]) {
  for (const LeafRow& leaf : leaves) {
    LeafShape(cr, leaf.x0, leaf.y0, leaf.x1, leaf.y1, leaf.width);
    Fill(cr, leaf.colour);
  }
}

// Sprout on the crown: a stem and two seed leaves opening in a V, drawn run by
// run (row, first column, last column, colour).
void Sprout(cairo_t* cr) {
  cairo_rectangle(cr, 12, 0, 1, 6);
  Fill(cr, Stem);
  struct Run {
    int y, x0, x1;
    Colour colour;
  };
  constexpr Run sprout[] = {
      {-3, 6, 7, LeafLight},  {-2, 6, 6, LeafLight},  {-2, 7, 9, Leaf},      {-1, 7, 7, LeafLight},
      {-1, 8, 10, Leaf},      {0, 8, 11, LeafDark},   {1, 10, 11, LeafDark}, {-2, 16, 17, LeafShine},
      {-1, 14, 15, LeafLight}, {-1, 16, 17, LeafLight}, {0, 13, 16, Leaf},     {1, 13, 14, Leaf},
  };
  for (const Run& run : sprout) {
    cairo_rectangle(cr, run.x0, run.y, run.x1 - run.x0 + 1, 1);
    Fill(cr, run.colour);
  }
}

// Hair strands falling beside the face, leaf-pointed, under a leaf hood lit
// from the upper left.
void HairAndHood(cairo_t* cr) {
  constexpr LeafRow hair[] = {{6, 10, 3.5, 24, 5, LeafDark}, {20, 10, 22.5, 24, 5, LeafDark}};
  FillLeaves(cr, hair);
  Ellipse(cr, 13, 12.5, 9.5, 8.5);
  Fill(cr, Leaf);
  cairo_save(cr);
  Ellipse(cr, 13, 12.5, 9.5, 8.5);
  cairo_clip(cr);
  Ellipse(cr, 11, 9.5, 7.5, 5.5);
  Fill(cr, LeafLight);
  cairo_restore(cr);
  constexpr Block shine[] = {{8, 6, 3, 1, LeafShine}, {7, 7, 1, 2, LeafShine}};
  FillBlocks(cr, shine);
}

// Face with the fringe over its top.
void Face(cairo_t* cr) {
  Ellipse(cr, 13, 16, 6.5, 5.5);
  Fill(cr, Skin);
  cairo_rectangle(cr, 8, 19, 10, 2);
  Fill(cr, SkinShade);
  Ellipse(cr, 13, 17.5, 6.5, 3.5);
  Fill(cr, Skin);
  constexpr double fringe[][2] = {{9, 11.5}, {11, 13}, {13, 11.5}, {15, 13}, {17, 11.5}, {20, 14}, {20, 9}, {6, 9}};
  cairo_move_to(cr, 6, 14);
  for (const auto& point : fringe) cairo_line_to(cr, point[0], point[1]);
  cairo_close_path(cr);
  Fill(cr, LeafLight);
}

// Dress of overlapping leaves, wider to the hem.
void Dress(cairo_t* cr) {
  cairo_move_to(cr, 9, 22);
  cairo_line_to(cr, 17, 22);
  cairo_line_to(cr, 22, 35);
  cairo_line_to(cr, 4, 35);
  cairo_close_path(cr);
  Fill(cr, Leaf);
  constexpr LeafRow leaves[] = {
      {10, 24, 4, 36, 6, LeafDark}, {16, 24, 22, 36, 6, LeafDark}, {13, 25, 13, 37, 7, LeafLight}};
  FillLeaves(cr, leaves);
  cairo_rectangle(cr, 13, 27, 1, 8);
  Fill(cr, Leaf);
}

// Arms meeting at the chest around the seed; legs and little brown shoes.
void Limbs(cairo_t* cr) {
  constexpr Block limbs[] = {
      {8, 23, 2, 5, Skin},  {16, 23, 2, 5, Skin},  {10, 27, 6, 2, Skin},  // arms
      {10, 37, 2, 3, Skin}, {14, 37, 2, 3, Skin},                         // legs
      {9, 40, 3, 2, Stem},  {14, 40, 3, 2, Stem},                         // shoes
  };
  FillBlocks(cr, limbs);
}

void DrawFigure(cairo_t* cr) {
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_translate(cr, Left, Top);
  Sprout(cr);
  HairAndHood(cr);
  Face(cr);
  Dress(cr);
  Limbs(cr);
}

// Details placed pixel by pixel, in figure coordinates.
void DrawFace(const Canvas& canvas) {
  const int x0 = static_cast<int>(Left);
  const int y0 = static_cast<int>(Top);
  for (int dy = 0; dy < 3; ++dy) {
    PutPixel(canvas, x0 + 10, y0 + 15 + dy, Eye);
    PutPixel(canvas, x0 + 15, y0 + 15 + dy, Eye);
  }
  PutPixel(canvas, x0 + 10, y0 + 15, {1, 1, 1});
  PutPixel(canvas, x0 + 15, y0 + 15, {1, 1, 1});
  PutPixel(canvas, x0 + 9, y0 + 18, Blush);
  PutPixel(canvas, x0 + 17, y0 + 18, Blush);
  PutPixel(canvas, x0 + 12, y0 + 19, SkinShade);
  PutPixel(canvas, x0 + 13, y0 + 19, SkinShade);
  // The seed of light in her hands.
  PutPixel(canvas, x0 + 12, y0 + 26, Seed);
  PutPixel(canvas, x0 + 13, y0 + 26, {1, 1, 1});
  PutPixel(canvas, x0 + 12, y0 + 25, {1, 1, 1});
  PutPixel(canvas, x0 + 13, y0 + 25, Seed);
}

// Every empty pixel that touches the figure side-on becomes outline.
void AddOutline(const Canvas& canvas) {
  bool edge[Height][Width] = {};
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x) {
      if (PixelAlpha(canvas, x, y) > 0) continue;
      edge[y][x] = PixelAlpha(canvas, x - 1, y) > 0 || PixelAlpha(canvas, x + 1, y) > 0 ||
                   PixelAlpha(canvas, x, y - 1) > 0 || PixelAlpha(canvas, x, y + 1) > 0;
    }
  }
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x) {
      if (edge[y][x]) PutPixel(canvas, x, y, Outline);
    }
  }
}

}  // namespace

void GenerateInterfaceSprite(const std::filesystem::path& root) {
  Canvas canvas(Width, Height);
  cairo_save(canvas.cr());
  DrawFigure(canvas.cr());
  cairo_restore(canvas.cr());
  DrawFace(canvas);
  AddOutline(canvas);
  // A soft aura behind the figure, the one glow in an otherwise crisp picture.
  Canvas aura(Width, Height);
  cairo_set_source_surface(aura.cr(), canvas.surface(), 0, 0);
  cairo_paint(aura.cr());
  cairo_set_operator(aura.cr(), CAIRO_OPERATOR_IN);
  SetSource(aura.cr(), {0.45, 1.0, 0.45});
  cairo_paint(aura.cr());
  cairo_set_operator(canvas.cr(), CAIRO_OPERATOR_DEST_OVER);
  PaintBlurred(canvas.cr(), aura, 3, 0.45);
  SavePng(canvas, root, assets::DryadPicture.path);
}

}  // namespace assetgen::interface_art
