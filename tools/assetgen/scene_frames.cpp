// The play screen's layers: the backdrop with its two instrument columns, the
// overlay that keeps those columns in front of the growing bodies, the tint and
// the dark panel of the play field, and the heat haze of the Sun stage.
//
// The bodies grow to twice their size and spill over the columns, so the overlay
// repeats the columns almost opaque; the play field (x 160..479) stays clear in it.
#include <algorithm>
#include <cmath>

#include "state/assets.h"
#include "tools/assetgen/scene_parts.h"
#include "tools/assetgen/scene_space.h"

namespace assetgen::scene {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFieldLeft = 160;
constexpr int kFieldRight = 480;  // first column right of the field
constexpr int kFieldWidth = kFieldRight - kFieldLeft;

// Rows of the left column: label top, number top (large font, 29 high).
constexpr double kLabelTops[] = {20.0, 150.0, 280.0};
constexpr double kNumberTops[] = {65.0, 195.0, 325.0};
// The facts plate of the right panel: small text at x 533..623, y 303..441.
constexpr double kPlateX = 526.0;
constexpr double kPlateY = 294.0;
constexpr double kPlateW = 104.0;
constexpr double kPlateH = 154.0;

const Colour kAccent{0.35, 0.72, 1.0, 1.0};

struct Rect {
  double x, y, w, h;
};

// The rails framing the field: narrow, so that the column's boxes reach past
// the last cells the game writes there (their right edge at x 153) with room
// to spare before the field.
constexpr double kRailWidth = 3.0;

// Windows whose contents the game writes over: kept nearly opaque in the overlay.
// The left column's texts fill x 6..152; the boxes' glass runs from x 4 to 154,
// inside their rims at x 3 and 155, so every cell keeps two pixels of glass
// around it.
constexpr double kBoxLeft = 3.0;
constexpr double kBoxWidth = kFieldLeft - kRailWidth - 1.0 - kBoxLeft;
Rect NumberWindow(int row) { return {kBoxLeft, kNumberTops[row] - 6.0, kBoxWidth, 41.0}; }
Rect LabelPlate(int row) { return {kBoxLeft, kLabelTops[row] - 5.0, kBoxWidth, 39.0}; }
Rect FactsPlate() { return {kPlateX, kPlateY, kPlateW, kPlateH}; }

void ClipColumns(cairo_t* cr) {
  cairo_rectangle(cr, 0, 0, kFieldLeft, kHeight);
  cairo_rectangle(cr, kFieldRight, 0, kWidth - kFieldRight, kHeight);
  cairo_clip(cr);
}

// Brushed, faintly ribbed metal of both columns.
void PaintColumnMetal(const Canvas& canvas) {
  cairo_t* cr = canvas.cr();
  cairo_save(cr);
  ClipColumns(cr);
  cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, kHeight);
  AddStop(shade, 0.0, Rgb(24, 31, 48));
  AddStop(shade, 0.5, Rgb(17, 23, 37));
  AddStop(shade, 1.0, Rgb(12, 16, 27));
  PaintWith(cr, shade);
  cairo_restore(cr);

  const Noise noise(1201);
  Pixels px(canvas);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (x >= kFieldLeft && x < kFieldRight) continue;
      const double brushed =
          noise.At(x * 0.015, y * 0.7, 0.5) * 0.5 + noise.At(x * 0.05, y * 2.1, 3.5) * 0.25;
      // Darker towards the outer edge, as if the column curved away.
      const double edge = x < kFieldLeft ? x / static_cast<double>(kFieldLeft) : (kWidth - x) / 160.0;
      const double k = 0.82 + 0.18 * Smoothstep(0.0, 0.5, edge) + 0.1 * brushed;
      const Colour c = px.Get(x, y);
      px.Put(x, y, {c.r * k, c.g * k, c.b * k, 1.0});
    }
  }
}

// A recessed window: dark glass, a faint scan texture, bevelled rim.
void RecessedWindow(cairo_t* cr, const Rect& r, double radius, double glow) {
  RoundedRect(cr, r.x, r.y, r.w, r.h, radius);
  cairo_pattern_t* glass = cairo_pattern_create_linear(0, r.y, 0, r.y + r.h);
  AddStop(glass, 0.0, Rgb(3, 5, 10));
  AddStop(glass, 0.25, Rgb(5, 8, 15));
  AddStop(glass, 1.0, Rgb(8, 13, 24));
  FillWith(cr, glass);

  cairo_save(cr);
  RoundedRect(cr, r.x, r.y, r.w, r.h, radius);
  cairo_clip(cr);
  // Scan lines, barely there.
  cairo_set_line_width(cr, 1.0);
  for (double y = r.y + 2.5; y < r.y + r.h; y += 3.0) {
    cairo_move_to(cr, r.x, y);
    cairo_line_to(cr, r.x + r.w, y);
  }
  cairo_set_source_rgba(cr, kAccent.r, kAccent.g, kAccent.b, 0.025);
  cairo_stroke(cr);
  // Inner shadow along the top edge.
  cairo_pattern_t* shadow = cairo_pattern_create_linear(0, r.y, 0, r.y + 8.0);
  AddStop(shadow, 0.0, {0.0, 0.0, 0.0, 0.6});
  AddStop(shadow, 1.0, {0.0, 0.0, 0.0, 0.0});
  PaintWith(cr, shadow);
  cairo_restore(cr);

  // Bevel: dark above, a thin light lip below, and a faint accent outline.
  cairo_set_line_width(cr, 1.0);
  RoundedRect(cr, r.x - 0.5, r.y - 0.5, r.w + 1.0, r.h + 1.0, radius + 0.5);
  cairo_pattern_t* lip = cairo_pattern_create_linear(0, r.y, 0, r.y + r.h);
  AddStop(lip, 0.0, {0.0, 0.0, 0.0, 0.7});
  AddStop(lip, 0.6, {0.5, 0.6, 0.75, 0.08});
  AddStop(lip, 1.0, {0.75, 0.85, 1.0, 0.3});
  StrokeWith(cr, lip);
  RoundedRect(cr, r.x + 0.5, r.y + 0.5, r.w - 1.0, r.h - 1.0, radius - 0.5);
  cairo_set_source_rgba(cr, kAccent.r, kAccent.g, kAccent.b, glow);
  cairo_stroke(cr);
}

// A raised plate behind a label: lighter metal with a bright top edge.
void RaisedPlate(cairo_t* cr, const Rect& r, double radius) {
  RoundedRect(cr, r.x, r.y, r.w, r.h, radius);
  cairo_pattern_t* face = cairo_pattern_create_linear(0, r.y, 0, r.y + r.h);
  AddStop(face, 0.0, Rgb(36, 46, 68));
  AddStop(face, 1.0, Rgb(22, 29, 45));
  FillWith(cr, face, true);
  cairo_set_line_width(cr, 1.0);
  cairo_pattern_t* edge = cairo_pattern_create_linear(0, r.y, 0, r.y + r.h);
  AddStop(edge, 0.0, {0.8, 0.88, 1.0, 0.28});
  AddStop(edge, 0.5, {0.8, 0.88, 1.0, 0.04});
  AddStop(edge, 1.0, {0.0, 0.0, 0.0, 0.5});
  StrokeWith(cr, edge);
}

// The rail along the field's edge: a dark groove with the accent light in
// its middle, dimmer towards the ends.
void FieldRail(cairo_t* cr, double innerX, int direction) {
  // direction +1: the rail lies left of innerX (left column); -1: right of it.
  const double outer = innerX - direction * kRailWidth;
  const double left = std::min(outer, innerX);
  cairo_pattern_t* rail = cairo_pattern_create_linear(outer, 0, innerX, 0);
  AddStop(rail, 0.0, Rgb(8, 11, 19));
  AddStop(rail, 0.5, Rgb(40, 50, 72));
  AddStop(rail, 1.0, Rgb(8, 11, 19));
  cairo_rectangle(cr, left, 0, kRailWidth, kHeight);
  FillWith(cr, rail);
  cairo_pattern_t* light = cairo_pattern_create_linear(0, 0, 0, kHeight);
  AddStop(light, 0.0, WithAlpha(kAccent, 0.15));
  AddStop(light, 0.5, WithAlpha(kAccent, 0.75));
  AddStop(light, 1.0, WithAlpha(kAccent, 0.15));
  cairo_set_line_width(cr, 1.0);
  cairo_move_to(cr, left + kRailWidth / 2, 0);
  cairo_line_to(cr, left + kRailWidth / 2, kHeight);
  StrokeWith(cr, light);
}

void Screw(cairo_t* cr, double x, double y) {
  cairo_arc(cr, x, y, 3.2, 0, 2 * kPi);
  cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.55);
  cairo_fill(cr);
  cairo_pattern_t* head = cairo_pattern_create_radial(x - 1.0, y - 1.0, 0.3, x, y, 2.6);
  AddStop(head, 0.0, Rgb(120, 134, 156));
  AddStop(head, 1.0, Rgb(36, 44, 60));
  cairo_arc(cr, x, y, 2.5, 0, 2 * kPi);
  FillWith(cr, head);
  cairo_move_to(cr, x - 1.6, y + 1.0);
  cairo_line_to(cr, x + 1.6, y - 1.0);
  cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.6);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
}

// A row of small, mostly unlit indicator lamps.
void LampRow(cairo_t* cr, double x, double y, int count, double step, int lit) {
  for (int i = 0; i < count; ++i) {
    const double cx = x + i * step;
    cairo_arc(cr, cx, y, 2.2, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.6);
    cairo_fill(cr);
    if (i < lit) {
      cairo_pattern_t* halo = cairo_pattern_create_radial(cx, y, 0.0, cx, y, 5.0);
      AddStop(halo, 0.0, WithAlpha(kAccent, 0.5));
      AddStop(halo, 1.0, WithAlpha(kAccent, 0.0));
      cairo_arc(cr, cx, y, 5.0, 0, 2 * kPi);
      FillWith(cr, halo);
    }
    cairo_arc(cr, cx, y, 1.4, 0, 2 * kPi);
    if (i < lit) {
      cairo_set_source_rgba(cr, 0.7, 0.9, 1.0, 0.9);
    } else {
      cairo_set_source_rgba(cr, 0.25, 0.32, 0.42, 0.8);
    }
    cairo_fill(cr);
  }
}

// Engraved ruler ticks.
void Ruler(cairo_t* cr, double x0, double x1, double y) {
  cairo_set_line_width(cr, 1.0);
  int i = 0;
  for (double x = x0; x <= x1; x += 6.0, ++i) {
    const double length = i % 5 == 0 ? 6.0 : 3.0;
    cairo_move_to(cr, std::floor(x) + 0.5, y);
    cairo_line_to(cr, std::floor(x) + 0.5, y + length);
  }
  cairo_set_source_rgba(cr, 0.55, 0.7, 0.9, 0.22);
  cairo_stroke(cr);
}

void LeftColumn(cairo_t* cr) {
  for (int row = 0; row < 3; ++row) {
    RaisedPlate(cr, LabelPlate(row), 5.0);
    RecessedWindow(cr, NumberWindow(row), 6.0, 0.22);
  }
  // Between the readouts: rulers and indicator lamps.
  Ruler(cr, 12.0, 140.0, 109.0);
  LampRow(cr, 16.0, 128.0, 8, 16.0, 3);
  Ruler(cr, 12.0, 140.0, 239.0);
  LampRow(cr, 16.0, 258.0, 8, 16.0, 5);

  // Bottom: a small orbit chart of the voyage, left of where the sprite stands.
  const double cx = 56.0;
  const double cy = 424.0;
  RecessedWindow(cr, {6.0, 372.0, 100.0, 100.0}, 8.0, 0.16);
  cairo_set_line_width(cr, 0.8);
  for (int i = 1; i <= 5; ++i) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, 1.0, 0.62);
    cairo_arc(cr, 0, 0, 8.0 * i + 2.0, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, kAccent.r, kAccent.g, kAccent.b, 0.16 + 0.02 * i);
    cairo_stroke(cr);
  }
  cairo_pattern_t* sun = cairo_pattern_create_radial(cx, cy, 0.0, cx, cy, 6.0);
  AddStop(sun, 0.0, Rgb(255, 226, 150, 0.9));
  AddStop(sun, 1.0, Rgb(255, 150, 60, 0.0));
  cairo_arc(cr, cx, cy, 6.0, 0, 2 * kPi);
  FillWith(cr, sun);
  const double angles[] = {0.4, 2.2, 3.6, 5.1, 1.3};
  for (int i = 1; i <= 5; ++i) {
    const double r = 8.0 * i + 2.0;
    const double a = angles[i - 1];
    cairo_arc(cr, cx + r * std::cos(a), cy + 0.62 * r * std::sin(a), 1.3, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 0.7, 0.85, 1.0, 0.55);
    cairo_fill(cr);
  }
  Screw(cr, 8.0, 8.0);
  Screw(cr, 8.0, 364.0);
}

// The scope at the top of the right column.
constexpr double kScopeX = 562.0;
constexpr double kScopeY = 118.0;
constexpr double kScopeR = 62.0;

// The scope's bezel, glass, rings, cross hairs and tick marks.
void ScopeFace(cairo_t* cr) {
  const double cx = kScopeX;
  const double cy = kScopeY;
  const double r = kScopeR;
  cairo_arc(cr, cx, cy, r + 6.0, 0, 2 * kPi);
  cairo_pattern_t* bezel = cairo_pattern_create_linear(cx, cy - r, cx, cy + r);
  AddStop(bezel, 0.0, Rgb(46, 58, 82));
  AddStop(bezel, 1.0, Rgb(14, 18, 30));
  FillWith(cr, bezel);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_pattern_t* glass = cairo_pattern_create_radial(cx, cy, 0.0, cx, cy, r);
  AddStop(glass, 0.0, Rgb(10, 20, 34));
  AddStop(glass, 1.0, Rgb(3, 6, 12));
  FillWith(cr, glass);
  cairo_set_line_width(cr, 0.8);
  for (int i = 1; i <= 3; ++i) {
    cairo_arc(cr, cx, cy, r * i / 3.5, 0, 2 * kPi);
    cairo_set_source_rgba(cr, kAccent.r, kAccent.g, kAccent.b, 0.18);
    cairo_stroke(cr);
  }
  cairo_move_to(cr, cx - r + 4, cy);
  cairo_line_to(cr, cx + r - 4, cy);
  cairo_move_to(cr, cx, cy - r + 4);
  cairo_line_to(cr, cx, cy + r - 4);
  cairo_set_source_rgba(cr, kAccent.r, kAccent.g, kAccent.b, 0.14);
  cairo_stroke(cr);
  for (int i = 0; i < 48; ++i) {
    const double a = 2.0 * kPi * i / 48.0;
    const double inner = i % 4 == 0 ? r - 7.0 : r - 4.0;
    cairo_move_to(cr, cx + inner * std::cos(a), cy + inner * std::sin(a));
    cairo_line_to(cr, cx + (r - 1.0) * std::cos(a), cy + (r - 1.0) * std::sin(a));
  }
  cairo_set_source_rgba(cr, kAccent.r, kAccent.g, kAccent.b, 0.3);
  cairo_stroke(cr);
}

// The sweep, a wedge fading behind its leading edge, the blips it has found
// and a glass highlight across the scope.
void ScopeSweep(cairo_t* cr) {
  const double cx = kScopeX;
  const double cy = kScopeY;
  const double r = kScopeR;
  for (int i = 0; i < 24; ++i) {
    const double a0 = -0.9 - 0.05 * (i + 1);
    const double a1 = -0.9 - 0.05 * i;
    cairo_move_to(cr, cx, cy);
    cairo_arc(cr, cx, cy, r - 1.0, a0, a1);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, kAccent.r, kAccent.g, kAccent.b, 0.12 * (1.0 - i / 24.0));
    cairo_fill(cr);
  }
  const double blips[][2] = {{cx + 20, cy - 28}, {cx - 31, cy + 12}, {cx + 8, cy + 36}};
  for (const auto& b : blips) {
    cairo_pattern_t* blip = cairo_pattern_create_radial(b[0], b[1], 0.0, b[0], b[1], 4.0);
    AddStop(blip, 0.0, Rgb(200, 240, 255, 0.9));
    AddStop(blip, 1.0, WithAlpha(kAccent, 0.0));
    cairo_arc(cr, b[0], b[1], 4.0, 0, 2 * kPi);
    FillWith(cr, blip);
  }
  cairo_save(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_clip(cr);
  cairo_pattern_t* sheen = cairo_pattern_create_linear(cx - r, cy - r, cx, cy);
  AddStop(sheen, 0.0, {1.0, 1.0, 1.0, 0.1});
  AddStop(sheen, 1.0, {1.0, 1.0, 1.0, 0.0});
  PaintWith(cr, sheen);
  cairo_restore(cr);
}

// Three slim gauges under the scope, over a ruler.
void Gauges(cairo_t* cr) {
  for (int i = 0; i < 3; ++i) {
    const double y = 206.0 + 20.0 * i;
    RecessedWindow(cr, {500.0, y, 126.0, 9.0}, 3.0, 0.12);
    const double fill = 0.35 + 0.2 * i;
    cairo_pattern_t* bar = cairo_pattern_create_linear(502.0, 0, 502.0 + 122.0 * fill, 0);
    AddStop(bar, 0.0, WithAlpha(kAccent, 0.1));
    AddStop(bar, 1.0, WithAlpha(kAccent, 0.45));
    cairo_rectangle(cr, 502.0, y + 3.0, 122.0 * fill, 3.0);
    FillWith(cr, bar);
  }
  Ruler(cr, 500.0, 626.0, 270.0);
}

// The facts plate, and a lamp ladder to its left.
void FactsPanel(cairo_t* cr) {
  RecessedWindow(cr, FactsPlate(), 7.0, 0.3);
  cairo_move_to(cr, kPlateX + 7.0, 318.5);
  cairo_line_to(cr, kPlateX + kPlateW - 7.0, 318.5);
  cairo_set_source_rgba(cr, kAccent.r, kAccent.g, kAccent.b, 0.3);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  RecessedWindow(cr, {500.0, kPlateY, 18.0, kPlateH}, 5.0, 0.12);
  for (int i = 0; i < 12; ++i) {
    const double y = kPlateY + 8.0 + i * 12.0;
    const bool lit = i >= 7;
    cairo_rectangle(cr, 504.0, y, 10.0, 6.0);
    if (lit) {
      cairo_set_source_rgba(cr, kAccent.r, kAccent.g, kAccent.b, 0.25 + 0.04 * (i - 7));
    } else {
      cairo_set_source_rgba(cr, 0.3, 0.4, 0.55, 0.12);
    }
    cairo_fill(cr);
  }
}

void RightColumn(cairo_t* cr) {
  ScopeFace(cr);
  ScopeSweep(cr);
  Gauges(cr);
  FactsPanel(cr);
  Screw(cr, 632.0, 8.0);
  Screw(cr, 632.0, 472.0);
  Screw(cr, 500.0, 472.0);
}

// Both columns, painted opaque; everything else of the canvas is left alone.
void PaintColumns(const Canvas& canvas) {
  PaintColumnMetal(canvas);
  cairo_t* cr = canvas.cr();
  cairo_save(cr);
  ClipColumns(cr);
  LeftColumn(cr);
  RightColumn(cr);
  FieldRail(cr, kFieldLeft, 1);
  FieldRail(cr, kFieldRight, -1);
  cairo_restore(cr);
}

void DeepSpace(const Canvas& canvas, std::uint64_t seed) {
  FillVertical(canvas, Rgb(4, 6, 15), Rgb(7, 8, 20));
  AddNebula(canvas, seed, Cloud(Rgb(90, 60, 150), Rgb(30, 40, 110), 260.0, 0.05, 0.22, 1.4));
  AddNebula(canvas, seed + 1, Cloud(Rgb(40, 120, 150), Rgb(20, 50, 90), 180.0, 0.2, 0.14));
  AddStars(canvas, seed + 2, {0, 0, kWidth, kHeight, 900, 0.9});
}

void Backdrop(const std::filesystem::path& root, const Canvas& columns) {
  const Canvas canvas(kWidth, kHeight);
  DeepSpace(canvas, 1210);
  PaintCanvas(canvas, columns, 0, 0, 1.0);
  SaveJpeg(canvas, root, assets::BackPicture.path, 94);
}

void Overlay(const std::filesystem::path& root, const Canvas& columns) {
  const Canvas canvas(kWidth, kHeight);
  // Smoked glass over the whole columns: a body behind shows only as a faint glow.
  PaintCanvas(canvas, columns, 0, 0, 0.88);
  // Where the game writes text, hold the bodies back almost completely.
  cairo_t* cr = canvas.cr();
  cairo_save(cr);
  for (int row = 0; row < 3; ++row) {
    const Rect w = NumberWindow(row);
    const Rect l = LabelPlate(row);
    cairo_rectangle(cr, w.x - 2, w.y - 2, w.w + 4, w.h + 4);
    cairo_rectangle(cr, l.x - 2, l.y - 2, l.w + 4, l.h + 4);
  }
  cairo_rectangle(cr, kPlateX - 2, kPlateY - 2, kPlateW + 4, kPlateH + 4);
  cairo_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, columns.surface(), 0, 0);
  cairo_paint_with_alpha(cr, 0.97);
  cairo_restore(cr);
  // The rails stay fully solid: they are the frame of the field.
  cairo_save(cr);
  cairo_rectangle(cr, kFieldLeft - kRailWidth, 0, kRailWidth, kHeight);
  cairo_rectangle(cr, kFieldRight, 0, kRailWidth, kHeight);
  cairo_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, columns.surface(), 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  // The field itself must stay clear.
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_rectangle(cr, kFieldLeft, 0, kFieldWidth, kHeight);
  cairo_fill(cr);
  cairo_restore(cr);
  SavePng(canvas, root, assets::MaskPicture.path);
}

// Tint of the field at alpha 60: deepens the edges and the top and bottom.
void FieldCover(const std::filesystem::path& root) {
  const Canvas canvas(kFieldWidth, kHeight);
  {
    Pixels px(canvas);
    for (int y = 0; y < kHeight; ++y) {
      const double dy = std::abs((y + 0.5) / kHeight - 0.45) * 2.0;
      for (int x = 0; x < kFieldWidth; ++x) {
        const double dx = std::abs((x + 0.5) / kFieldWidth - 0.5) * 2.0;
        // A rounded-rectangle vignette: no seams where the sides meet the ends.
        const double r = std::pow(std::pow(dx, 4.0) + std::pow(dy, 4.0), 0.25);
        const double a = 0.5 + 0.5 * Smoothstep(0.5, 1.1, r);
        px.Put(x, y, {0.02, 0.04, 0.1, a});
      }
    }
  }
  SavePng(canvas, root, assets::CoverPicture.path);
}

// A line across the field, brightest in its middle.
void StripEdge(cairo_t* cr, double y, double alpha, double width) {
  cairo_pattern_t* line = cairo_pattern_create_linear(0, 0, kFieldWidth, 0);
  AddStop(line, 0.0, WithAlpha(kAccent, 0.0));
  AddStop(line, 0.5, WithAlpha(kAccent, alpha));
  AddStop(line, 1.0, WithAlpha(kAccent, 0.0));
  cairo_set_line_width(cr, width);
  cairo_move_to(cr, 0, y);
  cairo_line_to(cr, kFieldWidth, y);
  StrokeWith(cr, line);
}

// Dark glass over the field behind the retry prompt and "achieved".
void PromptCover(const std::filesystem::path& root) {
  const Canvas canvas(kFieldWidth, kHeight);
  {
    Pixels px(canvas);
    for (int y = 0; y < kHeight; ++y) {
      const double band = Smoothstep(120.0, 150.0, y) * (1.0 - Smoothstep(255.0, 285.0, y));
      for (int x = 0; x < kFieldWidth; ++x) {
        const double u = (x + 0.5) / kFieldWidth;
        const double side = Smoothstep(0.12, 0.0, std::min(u, 1.0 - u));
        const Colour plain{0.02, 0.03, 0.07, 0.82 + 0.12 * side};
        const Colour strip{0.03, 0.06, 0.13, 0.95};
        px.Put(x, y, Mix(plain, strip, band));
      }
    }
  }
  cairo_t* cr = canvas.cr();
  // Glowing edges of the message strip: a sharp line, then a soft glow over it.
  for (double y : {143.5, 265.5}) {
    StripEdge(cr, y, 0.9, 1.0);
    StripEdge(cr, y, 0.25, 5.0);
  }
  // Corner brackets of the strip.
  cairo_set_line_width(cr, 1.5);
  cairo_set_source_rgba(cr, kAccent.r, kAccent.g, kAccent.b, 0.6);
  const double x0 = 14.0;
  const double x1 = kFieldWidth - 14.0;
  const double y0 = 152.0;
  const double y1 = 257.0;
  cairo_move_to(cr, x0, y0 + 12);
  cairo_line_to(cr, x0, y0);
  cairo_line_to(cr, x0 + 12, y0);
  cairo_move_to(cr, x1 - 12, y0);
  cairo_line_to(cr, x1, y0);
  cairo_line_to(cr, x1, y0 + 12);
  cairo_move_to(cr, x0, y1 - 12);
  cairo_line_to(cr, x0, y1);
  cairo_line_to(cr, x0 + 12, y1);
  cairo_move_to(cr, x1 - 12, y1);
  cairo_line_to(cr, x1, y1);
  cairo_line_to(cr, x1, y1 - 12);
  cairo_stroke(cr);
  SavePng(canvas, root, assets::CoverBPicture.path);
}

// Heat haze of the Sun stage: thin warm veils drifting sideways.
void Sandstorm(const std::filesystem::path& root) {
  const Canvas canvas(kWidth, kHeight);
  const Noise noise(1301);
  const Noise warp(1302);
  {
    Pixels px(canvas);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const double nx = x / 170.0;
        const double ny = y / 55.0;
        const double wx = warp.Fbm(nx * 0.7, ny * 0.7, 0.3, 3);
        const double f = noise.Fbm(nx + 1.8 * wx, ny + 0.6 * wx, 1.7, 5);
        const double veil = Smoothstep(-0.15, 0.6, f);
        const double fine = Smoothstep(0.1, 0.8, noise.Fbm(nx * 2.0 + wx, ny * 2.5, 5.1, 3));
        const double a = Clamp01(0.05 + veil * 0.26 + veil * fine * 0.14);
        if (a <= 0.004) continue;
        const Colour c = Mix(Rgb(232, 110, 40), Rgb(255, 196, 112), Clamp01(fine * 0.7 + 0.3 * veil));
        px.Put(x, y, WithAlpha(c, a));
      }
    }
  }
  SavePng(canvas, root, assets::SandstormPicture.path);
}

}  // namespace

void GeneratePlayFrame(const std::filesystem::path& root) {
  const Canvas columns(kWidth, kHeight);
  PaintColumns(columns);
  Backdrop(root, columns);
  Overlay(root, columns);
  FieldCover(root);
  PromptCover(root);
  Sandstorm(root);
}

}  // namespace assetgen::scene
