// The small moving parts of the screens: the ball, the highlight bar of the
// menus and tables, the settings sliders with their knob, and the name cursor.
#include <algorithm>
#include <array>
#include <cmath>

#include "state/assets.h"
#include "tools/assetgen/interface_draw.h"

namespace assetgen::interface_art {
namespace {

constexpr Colour White = {1, 1, 1};
constexpr Colour Black = {0, 0, 0};
constexpr Colour Ice = {0.45, 0.80, 1.00};

// Ball: three 13 x 13 frames of a glowing orb; a glint circles it and the
// halo breathes, so the animation reads at any speed.
void WriteBall(const std::filesystem::path& root) {
  constexpr int Size = 13;
  Canvas strip(3 * Size, Size);
  constexpr std::array<double, 3> halo = {1.00, 0.80, 0.90};
  for (int frame = 0; frame < 3; ++frame) {
    Canvas cell(Size, Size);
    cairo_t* cr = cell.cr();
    const double c = Size / 2.0;
    cairo_pattern_t* glow = cairo_pattern_create_radial(c, c, 2.0, c, c, 6.5);
    AddStop(glow, 0.0, Ice, 0.9 * halo[frame]);
    AddStop(glow, 0.6, {0.25, 0.55, 1.0}, 0.35 * halo[frame]);
    AddStop(glow, 1.0, {0.25, 0.55, 1.0}, 0.0);
    cairo_arc(cr, c, c, 6.5, 0, 2 * kPi);
    FillWith(cr, glow);

    cairo_pattern_t* body = cairo_pattern_create_radial(c - 1.3, c - 1.3, 0.3, c, c, 4.4);
    AddStop(body, 0.0, White);
    AddStop(body, 0.3, {0.62, 0.86, 1.0});
    AddStop(body, 1.0, {0.12, 0.40, 0.92});
    cairo_arc(cr, c, c, 4.2, 0, 2 * kPi);
    FillWith(cr, body);

    // The glint: a short bright arc on the rim, a third of a turn per frame.
    const double angle = -kPi / 2 + frame * 2 * kPi / 3;
    cairo_arc(cr, c, c, 3.3, angle - 0.7, angle + 0.7);
    cairo_set_line_width(cr, 1.4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetSource(cr, White, 1.0);
    cairo_stroke(cr);
    PlaceCell(strip, cell, frame * Size, 0);
  }
  SavePng(strip, root, assets::BallStrip.path);
}

// The highlight bar's size.
constexpr int LineWidth = 960;
constexpr int LineHeight = 29;

// The band across its height: a bright rim on its first and last rows, and
// between them a body that swells smoothly to its middle. The texts on a bar
// start at its top and their letters fill its rows 3 to 27, so nothing but
// the body's slow swell may change across those rows; the rims keep to the
// rows outside them.
Colour BandRow(int row) {
  constexpr Colour Rim = {0.45, 0.75, 1.00};
  constexpr Colour Edge = {0.12, 0.28, 0.58};
  constexpr Colour Middle = {0.20, 0.42, 0.78};
  if (row == 0 || row == LineHeight - 1) return Rim;
  if (row == 1) return Mix(Rim, Edge, 0.6);
  const double fromMiddle = std::min(1.0, std::abs(row - (LineHeight - 1) / 2.0) / ((LineHeight - 1) / 2.0 - 2.0));
  return Mix(Middle, Edge, fromMiddle * fromMiddle);
}

// The band, and a horizontal swell a little brighter towards the leading end.
void LineBand(cairo_t* cr) {
  for (int row = 0; row < LineHeight; ++row) {
    cairo_rectangle(cr, 0, row, LineWidth, 1);
    SetSource(cr, BandRow(row));
    cairo_fill(cr);
  }
  cairo_pattern_t* swell = cairo_pattern_create_linear(0, 0, LineWidth, 0);
  AddStop(swell, 0.0, Black, 0.35);
  AddStop(swell, 0.45, Black, 0.10);
  AddStop(swell, 0.85, White, 0.06);
  AddStop(swell, 1.0, White, 0.0);
  cairo_rectangle(cr, 0, 0, LineWidth, LineHeight);
  FillWith(cr, swell);
}

// Soft streaks of light drifting along the band.
void LineStreaks(cairo_t* cr) {
  Canvas streaks(LineWidth, LineHeight);
  Rng rng(0x11E0001);
  for (int i = 0; i < 26; ++i) {
    const double x = rng.Range(0, LineWidth - 40);
    const double y = rng.Range(8, LineHeight - 8);
    const double length = rng.Range(30, 120);
    cairo_t* s = streaks.cr();
    cairo_save(s);
    cairo_translate(s, x + length / 2, y);
    cairo_scale(s, length / 2, 1.2);
    cairo_arc(s, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(s);
    SetSource(s, {0.65, 0.88, 1.0}, rng.Range(0.25, 0.6));
    cairo_fill(s);
  }
  PaintBlurred(cr, streaks, 2, 0.8);
}

// The flare at the leading end, fading out to the tip.
void LineFlare(cairo_t* cr) {
  Canvas flare(LineWidth, LineHeight);
  cairo_t* f = flare.cr();
  cairo_save(f);
  cairo_translate(f, LineWidth - 70, LineHeight / 2.0);
  cairo_scale(f, 60, 9);
  cairo_pattern_t* light = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
  AddStop(light, 0.0, White, 1.0);
  AddStop(light, 0.3, {0.6, 0.9, 1.0}, 0.7);
  AddStop(light, 1.0, {0.3, 0.6, 1.0}, 0.0);
  cairo_arc(f, 0, 0, 1, 0, 2 * kPi);
  FillWith(f, light);
  cairo_restore(f);
  PaintBlurred(cr, flare, 2, 1.0);
  cairo_pattern_t* tip = cairo_pattern_create_linear(LineWidth - 40, 0, LineWidth, 0);
  AddStop(tip, 0.0, Black, 0.0);
  AddStop(tip, 1.0, Black, 0.9);
  cairo_rectangle(cr, LineWidth - 40, 0, 40, LineHeight);
  FillWith(cr, tip);
}

// The highlight bar: a luminous band with bright edges. The game slides it in
// from the left and blends it at alpha 120 to 160, drawn opaque, so its
// darkest parts are deep blue rather than black; its leading end carries a
// flare that shows while it slides and stays off screen once it rests.
void WriteLine(const std::filesystem::path& root) {
  Canvas canvas(LineWidth, LineHeight);
  cairo_t* cr = canvas.cr();
  LineBand(cr);
  LineStreaks(cr);
  LineFlare(cr);
  SaveJpeg(canvas, root, assets::LinePicture.path, 92);
}

// Slider geometry: the game draws a slider at the row's x and its knob from
// x + 3 (lowest level) to x + 213 (highest). With the 15-pixel knob below, the
// knob's centre column stands at slider column 10 + offset.
constexpr int SliderWidth = 240;
constexpr int SliderHeight = 30;
constexpr int KnobWidth = 15;
constexpr int KnobHeight = 17;
constexpr int KnobOffsetInSlider = 3;
constexpr int KnobCentre = KnobWidth / 2;
constexpr int KnobRowInSlider = 12;
constexpr double TrackY = KnobRowInSlider + KnobHeight / 2.0;  // the knob's middle row
constexpr int TrackLeft = KnobOffsetInSlider + KnobCentre;
constexpr int TrackRight = TrackLeft + 210;

enum class SliderMark { Wedge, Chevrons, Segments };

struct SliderLook {
  const char* path;
  int levels;  // positions from the lowest to the highest level
  Colour accent;
  SliderMark mark;
};

constexpr std::array<SliderLook, 4> Sliders = {{
    {assets::SliderPictures[0].path, 8, {0.78, 0.50, 1.00}, SliderMark::Wedge},
    {assets::SliderPictures[1].path, 11, {0.30, 0.85, 1.00}, SliderMark::Wedge},
    {assets::SliderPictures[2].path, 4, {1.00, 0.62, 0.22}, SliderMark::Chevrons},
    {assets::SliderPictures[3].path, 8, {0.42, 1.00, 0.58}, SliderMark::Segments},
}};

// Column of level `index` (0 = lowest): the knob positions the game uses.
double TickX(const SliderLook& look, int index) {
  const int step = 210 / (look.levels - 1);
  return TrackLeft + step * index + 0.5;
}

// The game draws a slider without its alpha channel, so the picture is a
// whole opaque plate: dark glass in a thin bevelled frame.
// The slider's dark plate with a lit and a shaded edge.
void SliderPlate(cairo_t* cr, const SliderLook& look) {
  cairo_pattern_t* plate = cairo_pattern_create_linear(0, 0, 0, SliderHeight);
  AddStop(plate, 0.0, {0.10, 0.14, 0.26});
  AddStop(plate, 0.5, {0.05, 0.07, 0.15});
  AddStop(plate, 1.0, {0.03, 0.04, 0.10});
  cairo_rectangle(cr, 0, 0, SliderWidth, SliderHeight);
  FillWith(cr, plate);
  cairo_set_line_width(cr, 1.0);
  cairo_move_to(cr, 0.5, SliderHeight);
  cairo_line_to(cr, 0.5, 0.5);
  cairo_line_to(cr, SliderWidth, 0.5);
  SetSource(cr, Mix(look.accent, White, 0.3), 0.55);
  cairo_stroke(cr);
  cairo_move_to(cr, SliderWidth - 0.5, 0);
  cairo_line_to(cr, SliderWidth - 0.5, SliderHeight - 0.5);
  cairo_line_to(cr, 0, SliderHeight - 0.5);
  SetSource(cr, Times(look.accent, 0.35), 0.8);
  cairo_stroke(cr);
  cairo_rectangle(cr, 1.5, 1.5, SliderWidth - 3, SliderHeight - 3);
  SetSource(cr, Black, 0.5);
  cairo_stroke(cr);
}

// Pattern behind the track: a rising wedge for the volumes, chevrons for the
// speed, growing blocks for the inertia.
void SliderMarks(cairo_t* cr, const SliderLook& look) {
  const double ramp0 = TrackY - 2;
  switch (look.mark) {
    case SliderMark::Wedge: {
      cairo_move_to(cr, TrackLeft, ramp0);
      cairo_line_to(cr, TrackRight, ramp0);
      cairo_line_to(cr, TrackRight, ramp0 - 7);
      cairo_close_path(cr);
      cairo_pattern_t* fill = cairo_pattern_create_linear(TrackLeft, 0, TrackRight, 0);
      AddStop(fill, 0.0, look.accent, 0.05);
      AddStop(fill, 1.0, look.accent, 0.45);
      FillWith(cr, fill);
      break;
    }
    case SliderMark::Chevrons:
      for (int i = 0; i < 15; ++i) {
        const double x = TrackLeft + 8 + i * 14;
        cairo_move_to(cr, x, ramp0 - 7);
        cairo_line_to(cr, x + 4, ramp0 - 3.5);
        cairo_line_to(cr, x, ramp0);
        cairo_set_line_width(cr, 1.5);
        SetSource(cr, look.accent, 0.12 + 0.35 * i / 14.0);
        cairo_stroke(cr);
      }
      break;
    case SliderMark::Segments:
      for (int i = 0; i < 7; ++i) {
        const double x0 = TickX(look, i) + 3;
        const double x1 = TickX(look, i + 1) - 3;
        const double h = 2 + i * 0.8;
        cairo_rectangle(cr, x0, ramp0 - h, x1 - x0, h);
        SetSource(cr, look.accent, 0.12 + 0.05 * i);
        cairo_fill(cr);
      }
      break;
  }
}

// Ticks on the knob positions, the ends taller.
void SliderTicks(cairo_t* cr, const SliderLook& look) {
  for (int i = 0; i < look.levels; ++i) {
    const bool end = i == 0 || i == look.levels - 1;
    const double x = TickX(look, i);
    cairo_move_to(cr, x, end ? 3 : 5);
    cairo_line_to(cr, x, 10);
    cairo_set_line_width(cr, 1.0);
    SetSource(cr, Mix(look.accent, White, end ? 0.5 : 0.2), end ? 1.0 : 0.8);
    cairo_stroke(cr);
  }
}

// Track: a groove with a lit lower lip and a faint accent glow along it.
void SliderTrack(cairo_t* cr, const SliderLook& look) {
  {
    Canvas glow(SliderWidth, SliderHeight);
    cairo_rectangle(glow.cr(), TrackLeft, TrackY - 1, TrackRight - TrackLeft, 2);
    SetSource(glow.cr(), look.accent);
    cairo_fill(glow.cr());
    PaintBlurred(cr, glow, 3, 0.6);
  }
  RoundedRect(cr, TrackLeft - 4, TrackY - 2.5, TrackRight - TrackLeft + 8, 5, 2.5);
  SetSource(cr, {0.01, 0.02, 0.05});
  cairo_fill(cr);
  cairo_move_to(cr, TrackLeft - 2, TrackY + 2.5);
  cairo_line_to(cr, TrackRight + 2, TrackY + 2.5);
  SetSource(cr, White, 0.25);
  cairo_stroke(cr);
  cairo_pattern_t* line = cairo_pattern_create_linear(TrackLeft, 0, TrackRight, 0);
  AddStop(line, 0.0, Times(look.accent, 0.5));
  AddStop(line, 1.0, Mix(look.accent, White, 0.4));
  cairo_move_to(cr, TrackLeft, TrackY);
  cairo_line_to(cr, TrackRight, TrackY);
  cairo_set_line_width(cr, 1.0);
  StrokeWith(cr, line);
}

void WriteSlider(const std::filesystem::path& root, const SliderLook& look) {
  Canvas canvas(SliderWidth, SliderHeight);
  cairo_t* cr = canvas.cr();
  SliderPlate(cr, look);
  SliderMarks(cr, look);
  SliderTicks(cr, look);
  SliderTrack(cr, look);
  // No pixel may stay transparent: the game ignores the alpha channel.
  cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OVER);
  SetSource(cr, {0.03, 0.04, 0.10});
  cairo_paint(cr);
  SavePng(canvas, root, look.path);
}

// Knob: a polished metal grip with a glowing centre line on the tick it marks.
void WriteKnob(const std::filesystem::path& root) {
  Canvas canvas(KnobWidth, KnobHeight);
  cairo_t* cr = canvas.cr();
  RoundedRect(cr, 1.5, 0.5, KnobWidth - 3, KnobHeight - 1, 3.5);
  cairo_pattern_t* metal = cairo_pattern_create_linear(0, 0, KnobWidth, 0);
  AddStop(metal, 0.0, {0.55, 0.60, 0.70});
  AddStop(metal, 0.35, {0.97, 0.98, 1.00});
  AddStop(metal, 0.65, {0.75, 0.80, 0.88});
  AddStop(metal, 1.0, {0.35, 0.40, 0.50});
  FillWith(cr, metal, true);
  cairo_set_line_width(cr, 1.0);
  SetSource(cr, {0.05, 0.08, 0.16}, 0.95);
  cairo_stroke(cr);
  {
    Canvas glow(KnobWidth, KnobHeight);
    cairo_rectangle(glow.cr(), KnobCentre, 3, 1, KnobHeight - 6);
    SetSource(glow.cr(), Ice);
    cairo_fill(glow.cr());
    PaintBlurred(cr, glow, 2, 1.0);
  }
  cairo_rectangle(cr, KnobCentre, 3, 1, KnobHeight - 6);
  SetSource(cr, {0.20, 0.55, 1.0});
  cairo_fill(cr);
  cairo_rectangle(cr, KnobCentre, 5, 1, KnobHeight - 10);
  SetSource(cr, White, 0.9);
  cairo_fill(cr);
  SavePng(canvas, root, assets::SliderKnobPicture.path);
}

// Name cursor: drawn 6 pixels above the row, it frames one 27 x 29 character
// cell (rows 6 to 34 of the picture) with corner brackets and a glowing bar
// beneath.
void WriteCursor(const std::filesystem::path& root) {
  constexpr int Width = 27;
  constexpr int Height = 41;
  Canvas canvas(Width, Height);
  cairo_t* cr = canvas.cr();
  auto marks = [](cairo_t* c, double lineWidth) {
    cairo_set_line_width(c, lineWidth);
    cairo_set_line_cap(c, CAIRO_LINE_CAP_SQUARE);
    // Upper corners.
    cairo_move_to(c, 1.75, 9);
    cairo_line_to(c, 1.75, 2.75);
    cairo_line_to(c, 8, 2.75);
    cairo_move_to(c, Width - 8, 2.75);
    cairo_line_to(c, Width - 1.75, 2.75);
    cairo_line_to(c, Width - 1.75, 9);
    // Lower corners.
    cairo_move_to(c, 1.75, 30);
    cairo_line_to(c, 1.75, 35.25);
    cairo_move_to(c, Width - 1.75, 30);
    cairo_line_to(c, Width - 1.75, 35.25);
    cairo_stroke(c);
    // The bar under the character.
    RoundedRect(c, 1, 36, Width - 2, 3, 1.5);
    cairo_fill(c);
  };
  cairo_rectangle(cr, 2, 4, Width - 4, 32);
  cairo_pattern_t* fill = cairo_pattern_create_linear(0, 4, 0, 36);
  AddStop(fill, 0.0, Ice, 0.0);
  AddStop(fill, 1.0, Ice, 0.22);
  FillWith(cr, fill);
  {
    Canvas glow(Width, Height);
    SetSource(glow.cr(), Ice);
    marks(glow.cr(), 3.0);
    PaintBlurred(cr, glow, 3, 1.0);
  }
  SetSource(cr, {0.85, 0.96, 1.0});
  marks(cr, 1.5);
  cairo_rectangle(cr, 3, 37, Width - 6, 1);
  SetSource(cr, White);
  cairo_fill(cr);
  SavePng(canvas, root, assets::CursorPicture.path);
}

}  // namespace

void GenerateInterfaceWidgets(const std::filesystem::path& root) {
  WriteBall(root);
  WriteLine(root);
  for (const SliderLook& look : Sliders) WriteSlider(root, look);
  WriteKnob(root);
  WriteCursor(root);
}

}  // namespace assetgen::interface_art
