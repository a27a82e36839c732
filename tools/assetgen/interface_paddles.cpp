// The paddle pictures: one per level, the colour running through the
// spectrum as the level rises and the ornament growing richer; levels 8 to 10
// are 68 pixels wide and level 11 is 86.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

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

void DrawPaddle(const Canvas& canvas, const PaddleLook& look, bool prismatic) {
  cairo_t* cr = canvas.cr();
  const double w = look.width;
  const double h = PaddleHeight;
  const double r = h / 2;
  const Colour shell = Mix({0.55, 0.60, 0.70}, look.colour, 0.35);

  // Shell: a capsule of lit metal.
  RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, r - 0.5);
  cairo_pattern_t* metal = cairo_pattern_create_linear(0, 0, 0, h);
  AddStop(metal, 0.0, Mix(shell, White, 0.75));
  AddStop(metal, 0.35, shell);
  AddStop(metal, 0.7, Times(shell, 0.55));
  AddStop(metal, 1.0, Times(shell, 0.30));
  cairo_set_source(cr, metal);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(metal);
  cairo_set_line_width(cr, 1.0);
  SetSource(cr, look.goldTrim ? Colour{0.95, 0.75, 0.30} : Times(shell, 0.25), look.goldTrim ? 0.95 : 0.9);
  cairo_stroke(cr);

  // Energy core along the middle.
  const double coreLeft = r - 1;
  const double coreRight = w - r + 1;
  {
    Canvas glow(canvas.width(), canvas.height());
    cairo_rectangle(glow.cr(), coreLeft, 5, coreRight - coreLeft, 4);
    SetSource(glow.cr(), look.colour);
    cairo_fill(glow.cr());
    PaintBlurred(cr, glow, 3, 0.9);
  }
  RoundedRect(cr, coreLeft, 5, coreRight - coreLeft, 4, 2);
  cairo_pattern_t* core = cairo_pattern_create_linear(0, 5, 0, 9);
  AddStop(core, 0.0, Mix(look.colour, White, 0.8));
  AddStop(core, 0.5, Mix(look.colour, White, 0.3));
  AddStop(core, 1.0, look.colour);
  cairo_set_source(cr, core);
  cairo_fill(cr);
  cairo_pattern_destroy(core);
  if (prismatic) {
    cairo_pattern_t* rainbow = cairo_pattern_create_linear(coreLeft, 0, coreRight, 0);
    const std::array<Colour, 6> hues = {{{1, 0.3, 0.3}, {1, 0.8, 0.2}, {0.4, 1, 0.4}, {0.3, 0.9, 1}, {0.5, 0.5, 1}, {1, 0.4, 0.9}}};
    for (size_t i = 0; i < hues.size(); ++i) AddStop(rainbow, static_cast<double>(i) / (hues.size() - 1), hues[i], 0.55);
    RoundedRect(cr, coreLeft, 5, coreRight - coreLeft, 4, 2);
    cairo_set_source(cr, rainbow);
    cairo_fill(cr);
    cairo_pattern_destroy(rainbow);
  }

  if (look.grooves) {
    for (double x : {r + 2.5, w - r - 2.5}) {
      cairo_move_to(cr, x, 1.5);
      cairo_line_to(cr, x, h - 1.5);
      cairo_set_line_width(cr, 1.0);
      SetSource(cr, Black, 0.45);
      cairo_stroke(cr);
      cairo_move_to(cr, x + 1, 1.5);
      cairo_line_to(cr, x + 1, h - 1.5);
      SetSource(cr, White, 0.35);
      cairo_stroke(cr);
    }
  }

  if (look.endLights) {
    for (double x : {r - 1.5, w - r + 1.5}) {
      cairo_pattern_t* light = cairo_pattern_create_radial(x, 7, 0, x, 7, 4);
      AddStop(light, 0.0, White, 1.0);
      AddStop(light, 0.4, look.colour, 0.9);
      AddStop(light, 1.0, look.colour, 0.0);
      cairo_arc(cr, x, 7, 4, 0, 2 * kPi);
      cairo_set_source(cr, light);
      cairo_fill(cr);
      cairo_pattern_destroy(light);
    }
  }

  // Beads spaced evenly over the core, each a small bright gem.
  const double spacing = std::min(8.0, (coreRight - coreLeft - 10) / std::max(1, look.gems - 1));
  const double first = w / 2 - spacing * (look.gems - 1) / 2;
  for (int i = 0; i < look.gems; ++i) {
    const double x = first + spacing * i;
    cairo_arc(cr, x, 7, 2.1, 0, 2 * kPi);
    SetSource(cr, Times(look.colour, 0.35));
    cairo_fill(cr);
    cairo_pattern_t* gem = cairo_pattern_create_radial(x - 0.5, 6.4, 0.1, x, 7, 1.8);
    AddStop(gem, 0.0, White);
    AddStop(gem, 1.0, Mix(look.colour, White, 0.2));
    cairo_arc(cr, x, 7, 1.5, 0, 2 * kPi);
    cairo_set_source(cr, gem);
    cairo_fill(cr);
    cairo_pattern_destroy(gem);
  }

  // Specular line along the top of the shell.
  cairo_move_to(cr, r, 2);
  cairo_line_to(cr, w - r, 2);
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
    const std::string path = std::string("画像/paddle/") + (level < 10 ? "0" : "") + std::to_string(level) + ".png";
    SavePng(canvas, root, path);
    // The start-up paddle is never seen in play (a game start loads level 1
    // over it), but it should still look like the first paddle.
    if (level == 1) SavePng(canvas, root, "画像/paddle.png");
  }
}

}  // namespace assetgen::interface_art
