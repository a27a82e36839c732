// The paddle pictures: one per level, the colour running through the
// spectrum as the level rises and the ornament growing richer; levels 8 to 10
// are 68 pixels wide and level 11 is 86.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "state/assets.h"
#include "tools/assetgen/interface_draw.h"

namespace assetgen::interface_art {
namespace {

constexpr int PaddleHeight = 14;
constexpr Colour White = {1, 1, 1};
constexpr Colour Black = {0, 0, 0};

struct PaddleLook {
  int width;
  Colour colour;
  int gems;         // glowing beads along the core
  bool grooves;     // engraved rings near the ends
  bool endLights;   // glowing emitters in the rounded ends
  bool goldTrim;    // a gold edge on the shell
};

constexpr std::array<PaddleLook, 11> Looks = {{
    {50, {0.55, 0.75, 1.00}, 1, false, false, false},
    {50, {0.30, 0.90, 0.95}, 1, true, false, false},
    {50, {0.30, 0.95, 0.62}, 2, false, true, false},
    {50, {0.55, 0.95, 0.32}, 2, true, true, false},
    {50, {0.92, 0.90, 0.28}, 3, false, true, false},
    {50, {1.00, 0.68, 0.22}, 3, true, true, false},
    {50, {1.00, 0.42, 0.28}, 3, true, true, true},
    {68, {1.00, 0.38, 0.58}, 3, false, true, true},
    {68, {0.90, 0.38, 0.95}, 4, true, true, true},
    {68, {0.62, 0.45, 1.00}, 5, true, true, true},
    {86, {1.00, 0.92, 0.72}, 7, true, true, true},
}};

// Shell: a capsule of lit metal, trimmed in gold or in its own dark.
void PaddleShell(cairo_t* cr, const PaddleLook& look) {
  const double w = look.width;
  const double h = PaddleHeight;
  const Colour shell = Mix({0.55, 0.60, 0.70}, look.colour, 0.35);
  RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, h / 2 - 0.5);
  cairo_pattern_t* metal = cairo_pattern_create_linear(0, 0, 0, h);
  AddStop(metal, 0.0, Mix(shell, White, 0.75));
  AddStop(metal, 0.35, shell);
  AddStop(metal, 0.7, Times(shell, 0.55));
  AddStop(metal, 1.0, Times(shell, 0.30));
  FillWith(cr, metal, true);
  cairo_set_line_width(cr, 1.0);
  SetSource(cr, look.goldTrim ? Colour{0.95, 0.75, 0.30} : Times(shell, 0.25), look.goldTrim ? 0.95 : 0.9);
  cairo_stroke(cr);
}

// Energy core along the middle, from `left` to `right`; rainbow-washed when prismatic.
void PaddleCore(const Canvas& canvas, const PaddleLook& look, double left, double right, bool prismatic) {
  cairo_t* cr = canvas.cr();
  {
    Canvas glow(canvas.width(), canvas.height());
    cairo_rectangle(glow.cr(), left, 5, right - left, 4);
    SetSource(glow.cr(), look.colour);
    cairo_fill(glow.cr());
    PaintBlurred(cr, glow, 3, 0.9);
  }
  RoundedRect(cr, left, 5, right - left, 4, 2);
  cairo_pattern_t* core = cairo_pattern_create_linear(0, 5, 0, 9);
  AddStop(core, 0.0, Mix(look.colour, White, 0.8));
  AddStop(core, 0.5, Mix(look.colour, White, 0.3));
  AddStop(core, 1.0, look.colour);
  FillWith(cr, core);
  if (!prismatic) return;
  cairo_pattern_t* rainbow = cairo_pattern_create_linear(left, 0, right, 0);
  const std::array<Colour, 6> hues = {
      {{1, 0.3, 0.3}, {1, 0.8, 0.2}, {0.4, 1, 0.4}, {0.3, 0.9, 1}, {0.5, 0.5, 1}, {1, 0.4, 0.9}}};
  for (size_t i = 0; i < hues.size(); ++i) {
    AddStop(rainbow, static_cast<double>(i) / (hues.size() - 1), hues[i], 0.55);
  }
  RoundedRect(cr, left, 5, right - left, 4, 2);
  FillWith(cr, rainbow);
}

// Grooves cut across the shell near both ends.
void PaddleGrooves(cairo_t* cr, const PaddleLook& look) {
  const double r = PaddleHeight / 2;
  for (double x : {r + 2.5, look.width - r - 2.5}) {
    cairo_move_to(cr, x, 1.5);
    cairo_line_to(cr, x, PaddleHeight - 1.5);
    cairo_set_line_width(cr, 1.0);
    SetSource(cr, Black, 0.45);
    cairo_stroke(cr);
    cairo_move_to(cr, x + 1, 1.5);
    cairo_line_to(cr, x + 1, PaddleHeight - 1.5);
    SetSource(cr, White, 0.35);
    cairo_stroke(cr);
  }
}

// Lamps glowing at both ends of the core.
void PaddleEndLights(cairo_t* cr, const PaddleLook& look) {
  const double r = PaddleHeight / 2;
  for (double x : {r - 1.5, look.width - r + 1.5}) {
    cairo_pattern_t* light = cairo_pattern_create_radial(x, 7, 0, x, 7, 4);
    AddStop(light, 0.0, White, 1.0);
    AddStop(light, 0.4, look.colour, 0.9);
    AddStop(light, 1.0, look.colour, 0.0);
    cairo_arc(cr, x, 7, 4, 0, 2 * kPi);
    FillWith(cr, light);
  }
}

// Beads spaced evenly over the core, each a small bright gem.
void PaddleGems(cairo_t* cr, const PaddleLook& look, double left, double right) {
  const double spacing = std::min(8.0, (right - left - 10) / std::max(1, look.gems - 1));
  const double first = static_cast<double>(look.width) / 2 - spacing * (look.gems - 1) / 2;
  for (int i = 0; i < look.gems; ++i) {
    const double x = first + spacing * i;
    cairo_arc(cr, x, 7, 2.1, 0, 2 * kPi);
    SetSource(cr, Times(look.colour, 0.35));
    cairo_fill(cr);
    cairo_pattern_t* gem = cairo_pattern_create_radial(x - 0.5, 6.4, 0.1, x, 7, 1.8);
    AddStop(gem, 0.0, White);
    AddStop(gem, 1.0, Mix(look.colour, White, 0.2));
    cairo_arc(cr, x, 7, 1.5, 0, 2 * kPi);
    FillWith(cr, gem);
  }
}

void DrawPaddle(const Canvas& canvas, const PaddleLook& look, bool prismatic) {
  cairo_t* cr = canvas.cr();
  const double r = PaddleHeight / 2.0;
  const double coreLeft = r - 1;
  const double coreRight = look.width - r + 1;
  PaddleShell(cr, look);
  PaddleCore(canvas, look, coreLeft, coreRight, prismatic);
  if (look.grooves) PaddleGrooves(cr, look);
  if (look.endLights) PaddleEndLights(cr, look);
  PaddleGems(cr, look, coreLeft, coreRight);
  // Specular line along the top of the shell.
  cairo_move_to(cr, r, 2);
  cairo_line_to(cr, look.width - r, 2);
  cairo_set_line_width(cr, 1.0);
  SetSource(cr, White, 0.7);
  cairo_stroke(cr);
}

}  // namespace

void GenerateInterfacePaddles(const std::filesystem::path& root) {
  for (size_t level = 1; level <= Looks.size(); ++level) {
    const PaddleLook& look = Looks[level - 1];
    Canvas canvas(look.width, PaddleHeight);
    DrawPaddle(canvas, look, level == Looks.size());
    const std::string path = assets::PaddlePictures[static_cast<size_t>(level - 1)].path;
    SavePng(canvas, root, path);
    // The start-up paddle is never seen in play (a game start loads level 1
    // over it), but it should still look like the first paddle.
    if (level == 1) SavePng(canvas, root, assets::FirstPaddlePicture.path);
  }
}

}  // namespace assetgen::interface_art
