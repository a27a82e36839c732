// The bitmap fonts the game cuts into cells: two large faces (27 x 29 cells,
// drawn 30 pixels apart), the small panel and story face (10 x 12 cells) and
// the mini digits of the Earth's population (7 x 9).
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "state/assets.h"
#include "tools/assetgen/interface_draw.h"

namespace assetgen::interface_art {
namespace {

constexpr const char* DejaVuSansMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* DejaVuSansMonoBold = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";

// Cell order of both large fonts; the game maps every other byte to cell 45,
// which the strip leaves out, so it draws as a blank.
constexpr std::string_view LargeGlyphs = "abcdefghijklmnopqrstuvwxyz!?.,_\":;/0123456789";
static_assert(LargeGlyphs.size() == 45);

// Cell order of the small font; a zero is a cell left empty. The game draws
// cell 45 for every byte outside the map, the blank included, so it stays
// empty too: the padding of the panel's figures and the gaps between the
// words of the story are made of it.
constexpr std::array<char, 50> SmallGlyphs = {
    'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q',
    'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', '.', ':', ',', '_', '!', '?', '~', 0,
    0,   '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 0, 0, 0, 0, 0};

constexpr int LargeCellWidth = 27;
constexpr int LargeCellHeight = 29;

struct LargeStyle {
  const char* fontFile;
  double size;
  double widen;        // horizontal stretch: extended letters fill the fixed advance
  double baseline;     // y of the baseline inside the cell
  Colour top;             // fill gradient over the glyph's height
  Colour bottom;
  Colour outline;
  double outlineWidth;  // half of it shows outside the fill
  double outlineAlpha;
  Colour glow;
  int glowRadius;
  double glowAlpha;
};

// Font A, menus and headings: a pale, crisp face with a cool halo.
constexpr LargeStyle FontA = {
    .fontFile = DejaVuSansMono,
    .size = 22.0,
    .widen = 1.50,
    .baseline = 21.0,
    .top = {1.00, 1.00, 1.00},
    .bottom = {0.70, 0.86, 1.00},
    .outline = {0.02, 0.06, 0.20},
    .outlineWidth = 2.2,
    .outlineAlpha = 0.85,
    .glow = {0.25, 0.70, 1.00},
    .glowRadius = 5,
    .glowAlpha = 0.95,
};
// Font B, the retry prompt and the counters: a bold face in warm gold.
constexpr LargeStyle FontB = {
    .fontFile = DejaVuSansMonoBold,
    .size = 22.0,
    .widen = 1.45,
    .baseline = 21.0,
    .top = {1.00, 0.97, 0.74},
    .bottom = {1.00, 0.62, 0.16},
    .outline = {0.18, 0.06, 0.00},
    .outlineWidth = 2.6,
    .outlineAlpha = 0.90,
    .glow = {1.00, 0.45, 0.10},
    .glowRadius = 5,
    .glowAlpha = 0.80,
};

// Large glyphs are smooth outlines; the small ones are the font's own hinted
// one-bit rendering, which is what stays sharp at 10 x 12.
void SetFont(cairo_t* cr, const char* file, double size, bool hinted) {
  cairo_set_font_face(cr, LoadFontFace(file));
  cairo_set_font_size(cr, size);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, hinted ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, hinted ? CAIRO_HINT_STYLE_FULL : CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, hinted ? CAIRO_HINT_METRICS_ON : CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

// Puts the outline of `glyph` on the path, centred across the cell by its ink
// so that every character sits in the middle of its 30-pixel slot, narrowed
// where it would crowd the cell's sides and lifted where it would touch the
// bottom, so that the halo still fits.
void LargeGlyphPath(cairo_t* cr, const LargeStyle& style, char glyph) {
  constexpr double MaxInkWidth = 22.0;
  constexpr double MaxInkBottom = 26.0;
  const char text[2] = {glyph, 0};
  SetFont(cr, style.fontFile, style.size, false);
  double widen = style.widen;
  cairo_matrix_t matrix;
  cairo_text_extents_t extents;
  for (int pass = 0; pass < 2; ++pass) {
    cairo_matrix_init_scale(&matrix, style.size * widen, style.size);
    cairo_set_font_matrix(cr, &matrix);
    cairo_text_extents(cr, text, &extents);
    if (extents.width <= MaxInkWidth) break;
    widen *= MaxInkWidth / extents.width;
  }
  const double x = std::round((LargeCellWidth - extents.width) / 2 - extents.x_bearing);
  const double bottom = style.baseline + extents.y_bearing + extents.height;
  const double y = bottom > MaxInkBottom ? style.baseline - std::ceil(bottom - MaxInkBottom) : style.baseline;
  cairo_new_path(cr);
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, text);
}

void DrawLargeGlyph(const Canvas& cell, const LargeStyle& style, char glyph) {
  cairo_t* cr = cell.cr();
  {
    Canvas glow(cell.width(), cell.height());
    LargeGlyphPath(glow.cr(), style, glyph);
    SetSource(glow.cr(), style.glow);
    cairo_fill_preserve(glow.cr());
    cairo_set_line_width(glow.cr(), 2.0);
    cairo_stroke(glow.cr());
    PaintBlurred(cr, glow, style.glowRadius, style.glowAlpha);
  }
  LargeGlyphPath(cr, style, glyph);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, style.outlineWidth);
  SetSource(cr, style.outline, style.outlineAlpha);
  cairo_stroke_preserve(cr);
  cairo_pattern_t* fill = cairo_pattern_create_linear(0, style.baseline - 15, 0, style.baseline + 4);
  AddStop(fill, 0.0, style.top);
  AddStop(fill, 1.0, style.bottom);
  FillWith(cr, fill);
}

void WriteLargeFont(const std::filesystem::path& root, const char* path, const LargeStyle& style) {
  Canvas strip(5 * LargeCellWidth, 9 * LargeCellHeight);
  for (size_t i = 0; i < LargeGlyphs.size(); ++i) {
    Canvas cell(LargeCellWidth, LargeCellHeight);
    DrawLargeGlyph(cell, style, LargeGlyphs[i]);
    PlaceCell(strip, cell, LargeCellWidth * static_cast<int>(i % 5), LargeCellHeight * static_cast<int>(i / 5));
  }
  SavePng(strip, root, path);
}

constexpr int SmallCellWidth = 10;
constexpr int SmallCellHeight = 12;
constexpr Colour SmallInk = {0.90, 0.96, 1.00};
constexpr Colour SmallInkLow = {0.66, 0.86, 1.00};

// The glyph drawn a cell's width in from the left of a canvas three cells
// wide, so that no bearing cuts it off.
constexpr int SmallDraftWidth = 3 * SmallCellWidth;
constexpr int SmallDraftPen = SmallCellWidth;

void DrawSmallGlyph(const Canvas& draft, char glyph) {
  cairo_t* cr = draft.cr();
  SetFont(cr, DejaVuSansMonoBold, 11.0, true);
  const char text[2] = {glyph, 0};
  cairo_move_to(cr, SmallDraftPen, 9.0);
  cairo_pattern_t* ink = cairo_pattern_create_linear(0, 1, 0, 11);
  AddStop(ink, 0.0, SmallInk);
  AddStop(ink, 1.0, SmallInkLow);
  cairo_set_source(cr, ink);
  cairo_show_text(cr, text);
  cairo_pattern_destroy(ink);
}

// The first and last columns of the draft that hold ink.
struct InkColumns {
  int first = SmallDraftWidth;
  int last = -1;
};

InkColumns InkOf(const Canvas& draft) {
  InkColumns ink;
  for (int x = 0; x < SmallDraftWidth; ++x) {
    for (int y = 0; y < SmallCellHeight; ++y) {
      if (PixelAlpha(draft, x, y) <= 0.0) continue;
      ink.first = std::min(ink.first, x);
      ink.last = std::max(ink.last, x);
    }
  }
  return ink;
}

void WriteSmallFont(const std::filesystem::path& root) {
  Canvas strip(5 * SmallCellWidth, 10 * SmallCellHeight);
  for (size_t i = 0; i < SmallGlyphs.size(); ++i) {
    if (SmallGlyphs[i] == 0) continue;
    Canvas draft(SmallDraftWidth, SmallCellHeight);
    DrawSmallGlyph(draft, SmallGlyphs[i]);
    // Centred on its inked columns, the odd pixel to the left. The cells
    // stand 10 pixels apart with nothing between them, so a letter reaching
    // the cell's last column would touch its neighbour, or the screen's edge
    // where a line ends there (the title's credit line ends at x 639).
    const InkColumns ink = InkOf(draft);
    const int inkLeft = ink.last < ink.first ? 0 : ink.first;
    const int cellLeft = ink.last < ink.first ? 0 : (SmallCellWidth - (ink.last - ink.first + 1)) / 2;
    cairo_t* cr = strip.cr();
    cairo_save(cr);
    const int x = SmallCellWidth * static_cast<int>(i % 5);
    const int y = SmallCellHeight * static_cast<int>(i / 5);
    cairo_rectangle(cr, x, y, SmallCellWidth, SmallCellHeight);
    cairo_clip(cr);
    cairo_set_source_surface(cr, draft.surface(), x + cellLeft - inkLeft, y);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  SavePng(strip, root, assets::SmallFontStrip.path);
}

// Five by seven pixel digits, one row of five bits per line, top row first.
constexpr std::array<std::array<const char*, 7>, 10> MiniDigitRows = {{
    {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."},
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},
    {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"},
    {"####.", "....#", "....#", ".###.", "....#", "....#", "####."},
    {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."},
    {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."},
    {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."},
    {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."},
    {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."},
    {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."},
}};

void WriteMiniDigits(const std::filesystem::path& root) {
  Canvas strip(70, 9);
  const Colour top = {1.00, 1.00, 1.00};
  const Colour bottom = {0.62, 0.86, 1.00};
  const Colour shadow = {0.00, 0.04, 0.12};
  for (int d = 0; d < 10; ++d) {
    for (int row = 0; row < 7; ++row) {
      for (int column = 0; column < 5; ++column) {
        if (MiniDigitRows[d][row][column] != '#') continue;
        const int x = 7 * d + 1 + column;
        const int y = 1 + row;
        // A drop shadow down and to the right keeps the digits apart from the panel.
        if (PixelAlpha(strip, x + 1, y + 1) < 0.5) PutPixel(strip, x + 1, y + 1, shadow, 0.6);
        PutPixel(strip, x, y, Mix(top, bottom, row / 6.0));
      }
    }
  }
  SavePng(strip, root, assets::MiniDigitsStrip.path);
}

}  // namespace

void GenerateInterfaceFonts(const std::filesystem::path& root) {
  WriteLargeFont(root, assets::LargeFontAStrip.path, FontA);
  WriteLargeFont(root, assets::LargeFontBStrip.path, FontB);
  WriteSmallFont(root);
  WriteMiniDigits(root);
}

}  // namespace assetgen::interface_art
