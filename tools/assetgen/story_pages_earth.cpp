// The ending at the Earth: she finds her home again, breaks out of her
// capsule, comes down to the ground and becomes one with it. The odd pages
// carry no words, so their pictures tell the steps between on their own.
#include <cmath>

#include "tools/assetgen/story_art.h"
#include "tools/assetgen/story_pages.h"

namespace assetgen::story {

namespace {

const Colour kVivid = Hex(0x46E85E);

// The glow of the air above the limb.
void HorizonAir(cairo_t* cr, double cx, double cy, double r) {
  cairo_save(cr);
  cairo_pattern_t* air = cairo_pattern_create_radial(cx, cy, r, cx, cy, r * 1.12);
  cairo_pattern_add_color_stop_rgba(air, 0, 0.6, 0.85, 1, 0.75);
  cairo_pattern_add_color_stop_rgba(air, 0.3, 0.35, 0.6, 1, 0.3);
  cairo_pattern_add_color_stop_rgba(air, 1, 0.2, 0.35, 0.9, 0);
  PaintWith(cr, air);
  cairo_restore(cr);
}

// Seas deepening away from the limb.
void HorizonSea(cairo_t* cr, double cx, double cy, double r, double green) {
  cairo_pattern_t* sea = cairo_pattern_create_radial(cx, cy, r * 0.82, cx, cy, r);
  const Colour deep = Mix(Hex(0x12479E), Hex(0x1E8A4A), green);
  const Colour shallow = Mix(Hex(0x5AA8F0), Hex(0x6ADA7A), green);
  cairo_pattern_add_color_stop_rgba(sea, 0, deep.r, deep.g, deep.b, 1);
  cairo_pattern_add_color_stop_rgba(sea, 1, shallow.r, shallow.g, shallow.b, 1);
  PaintWith(cr, sea);
}

// Land, flattened by the slant of the view, then cloud banks over it.
void HorizonLand(cairo_t* cr, Rng& rng, double top, double green) {
  const Colour land = Mix(Hex(0x5E9E4A), kVivid, green);
  const Colour sand = Mix(Hex(0xB8A06A), kVivid, green);
  for (int i = 0; i < 11; ++i) {
    const double x = rng.Range(-30, 350);
    const double depth = rng.Range(0.05, 1.0);
    const double y = top + 6 + depth * depth * (240 - top);
    const double w = 10 + depth * 55;
    const double h = w * (0.1 + depth * 0.22);
    BlobPath(cr, rng, x, y, w, h, 12, 0.32);
    SetSource(cr, Mix(Hex(0x9AE0FF), kVivid, green), 0.4);
    cairo_set_line_width(cr, 1 + depth * 2.5);
    cairo_stroke_preserve(cr);
    const Colour tone = i % 3 == 0 ? sand : land;
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, y - h, 0, y + h);
    cairo_pattern_add_color_stop_rgb(fill, 0, tone.r * 1.15, tone.g * 1.1, tone.b * 1.05);
    cairo_pattern_add_color_stop_rgb(fill, 1, tone.r * 0.7, tone.g * 0.75, tone.b * 0.7);
    FillWith(cr, fill);
  }
  for (int i = 0; i < 16; ++i) {
    const double depth = rng.Range(0.0, 1.0);
    const double y = top + 6 + depth * depth * (240 - top);
    const double w = 14 + depth * 40;
    GlowEllipse(cr, rng.Range(-20, 340), y, w, w * (0.1 + depth * 0.2), Colour{1, 1, 1}, 0.75);
  }
}

// Haze toward the limb.
void HorizonHaze(cairo_t* cr, double cx, double cy, double r) {
  cairo_pattern_t* haze = cairo_pattern_create_radial(cx, cy, r * 0.9, cx, cy, r);
  cairo_pattern_add_color_stop_rgba(haze, 0, 0.7, 0.85, 1, 0);
  cairo_pattern_add_color_stop_rgba(haze, 1, 0.8, 0.92, 1, 0.7);
  PaintWith(cr, haze);
}

// Sunrise on the limb: a golden arc and a bright burst.
void LimbSunrise(cairo_t* cr, double cx, double cy, double r, double sunX) {
  const double sy = cy - std::sqrt(std::max(0.0, r * r - (sunX - cx) * (sunX - cx)));
  GlowEllipse(cr, sunX, sy, 160, 16, Hex(0xFFD890), 0.8);
  Glow(cr, sunX, sy, 70, Hex(0xFFC870), 0.55);
  Twinkle(cr, sunX, sy, 40, Hex(0xFFF6E0), 0.95);
  Glow(cr, sunX, sy, 10, Colour{1, 1, 1}, 1.0);
}

// The Earth seen from just above it: the curve of its limb across the cell,
// seas, land and cloud banks under a glowing band of air.
void Horizon(cairo_t* cr, Rng& rng, double top, double r, double sunX, double green) {
  const double cx = 160;
  const double cy = top + r;
  HorizonAir(cr, cx, cy, r);
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_clip(cr);
  HorizonSea(cr, cx, cy, r, green);
  HorizonLand(cr, rng, top, green);
  HorizonHaze(cr, cx, cy, r);
  cairo_restore(cr);
  if (sunX > -100) LimbSunrise(cr, cx, cy, r, sunX);
}

// A band from `top` down to the foot of the cell, shaded from `upper` to `lower`.
void GroundBand(cairo_t* cr, double top, Colour upper, Colour lower) {
  cairo_rectangle(cr, 0, top, kCellWidth, kCellHeight - top);
  cairo_pattern_t* band = cairo_pattern_create_linear(0, top, 0, kCellHeight);
  cairo_pattern_add_color_stop_rgb(band, 0, upper.r, upper.g, upper.b);
  cairo_pattern_add_color_stop_rgb(band, 1, lower.r, lower.g, lower.b);
  FillWith(cr, band);
}

// A few of her seeds tumbling along with her, each with a faint green spark.
void FollowingSeeds(cairo_t* cr, Rng& rng, double x, double y, double spread, int count) {
  for (int i = 0; i < count; ++i) {
    const double sx = x + rng.Range(-spread, spread);
    const double sy = y + rng.Range(-spread * 0.7, spread * 0.7);
    Glow(cr, sx, sy, 7, Hex(0xB8FFB0), 0.4);
    cairo_save(cr);
    cairo_translate(cr, sx, sy);
    cairo_rotate(cr, rng.Range(-kPi, kPi));
    cairo_scale(cr, 3.2, 2.0);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    SetSource(cr, rng.Uniform() < 0.5 ? Hex(0xE8D0A0) : Hex(0xB88A58));
    cairo_fill(cr);
  }
}

// Page 0: "it is earth!!"
void BadArrival(cairo_t* cr, Rng& rng) {
  SpaceBack(cr, rng, Hex(0x2A5AAA), Hex(0x3A4A9A), 130);
  Earth(cr, 104, 92, 60, -0.7);
  Capsule(cr, {.x = 240, .y = 178, .size = 40, .angle = 0.32, .leaf = {.eyes = Eyes::Wide, .look = 1, .glow = 1.3},
               .trail = 45, .facingLeft = true});
  JoyRays(cr, {.x = 240, .y = 166, .count = 4, .first = -2.3, .step = 0.4, .inner = 36, .outer = 50, .width = 2.2,
               .alpha = 0.9});
  Sparkles(cr, rng, 200, 150, 50, 7, Hex(0xDFFFE8), 0.8);
  Vignette(cr, 0.45, Hex(0x04061A));
}

// Page 1 (no words): the Earth grows near, the Moon slips by.
void BadApproach(cairo_t* cr, Rng& rng) {
  SpaceBack(cr, rng, Hex(0x2A5AAA), Hex(0x3A6A9A), 110);
  Planet(cr, Body::GreyMoon, 56, 50, 15, -0.3);
  Earth(cr, 222, 146, 100, -2.2);
  Capsule(cr, {.x = 70, .y = 158, .size = 26, .angle = 0.1, .leaf = {.eyes = Eyes::Open, .look = 1}, .trail = 60});
  Vignette(cr, 0.45, Hex(0x04061A));
}

// Page 2: a nostalgic scene — sunrise over the rim of the Earth.
void BadNostalgia(cairo_t* cr, Rng& rng) {
  Sky(cr, Hex(0x0A0E2E), Hex(0x1E2A5E), Hex(0x3A4A80));
  Stars(cr, rng, 80, 0.8, 0, 0, 320, 130);
  Horizon(cr, rng, 130, 520, 226, 0.0);
  Capsule(cr, {.x = 96, .y = 70, .size = 22, .angle = 0.15, .leaf = {.eyes = Eyes::Closed}});
  // A warm, wistful tint.
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOFT_LIGHT);
  SetSource(cr, Hex(0xFFC890), 0.45);
  cairo_paint(cr);
  cairo_restore(cr);
  Vignette(cr, 0.4, Hex(0x0A0818));
}

// Page 3 (no words): her face, close, lit blue by the Earth, a tear of joy.
void BadCloseUp(cairo_t* cr, Rng& rng) {
  SpaceBack(cr, rng, Hex(0x2A5A9A), Hex(0x3A4A8A), 60);
  Capsule(cr, {.x = 160, .y = 152, .size = 185, .leaf = {.eyes = Eyes::Wide, .look = -0.7, .glow = 0.8, .tear = true},
               .leafScale = 0.82});
  // The Earth mirrored faintly in the glass, and its blue light on her.
  cairo_push_group(cr);
  Earth(cr, 62, 92, 26, 0.3);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, 0.45);
  Glow(cr, 40, 110, 220, Hex(0x5AA8FF), 0.3);
  Vignette(cr, 0.45, Hex(0x04061A));
}

// Page 4: a dear blue star.
void BadBlueStar(cairo_t* cr, Rng& rng) {
  SpaceBack(cr, rng, Hex(0x2A4AA8), Hex(0x2A6AA0), 140);
  for (int k = 1; k <= 3; ++k) {
    cairo_arc(cr, 160, 88, 18.0 * k + 6, 0, 2 * kPi);
    SetSource(cr, Hex(0x9AD0FF), 0.22 / k);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  }
  BlueStar(cr, 160, 88, 9);
  Capsule(cr, {.x = 160, .y = 196, .size = 28, .leaf = {.eyes = Eyes::LookUp, .glow = 1.1}});
  Glow(cr, 160, 150, 60, Hex(0x6FB8FF), 0.15);
  Vignette(cr, 0.5, Hex(0x04061A));
}

// Page 5 (no words): she grows, shoots of green filling the capsule.
void BadGrowing(cairo_t* cr, Rng& rng) {
  SpaceBack(cr, rng, Hex(0x2A6A8A), Hex(0x3A4A9A), 110);
  Earth(cr, 306, 236, 80, -2.3);
  Capsule(cr, {.x = 150, .y = 112, .size = 76, .angle = -0.05, .leaf = {.eyes = Eyes::Closed, .glow = 1.6},
               .leafScale = 1.45, .tendrils = 1});
  Sparkles(cr, rng, 150, 100, 60, 8, Hex(0xD8FFC8), 0.7);
  Vignette(cr, 0.45, Hex(0x04061A));
}

// Page 6: strong enough now, she breaks out of the capsule.
void BadBreakOut(cairo_t* cr, Rng& rng) {
  SpaceBack(cr, rng, Hex(0x2A6A8A), Hex(0x3A4A9A), 100);
  Horizon(cr, rng, 196, 600, -200, 0.0);
  Glow(cr, 160, 96, 120, Hex(0xD8FFB0), 0.45);
  // Rays of the burst.
  cairo_save(cr);
  for (int k = 0; k < 14; ++k) {
    const double a = k * 2 * kPi / 14 + 0.1;
    cairo_move_to(cr, 160, 96);
    cairo_line_to(cr, 160 + std::cos(a - 0.05) * 170, 96 + std::sin(a - 0.05) * 170);
    cairo_line_to(cr, 160 + std::cos(a + 0.05) * 170, 96 + std::sin(a + 0.05) * 170);
    cairo_close_path(cr);
  }
  cairo_pattern_t* rays = cairo_pattern_create_radial(160, 96, 10, 160, 96, 170);
  cairo_pattern_add_color_stop_rgba(rays, 0, 0.9, 1, 0.8, 0.5);
  cairo_pattern_add_color_stop_rgba(rays, 1, 0.9, 1, 0.8, 0);
  FillWith(cr, rays);
  cairo_restore(cr);
  Capsule(cr, {.x = 160, .y = 130, .size = 58, .leaf = {.eyes = Eyes::Wide, .glow = 1.6, .arms = true},
               .leafScale = 1.5, .crack = 1, .tendrils = 1});
  for (int i = 0; i < 12; ++i) {
    const double a = rng.Range(-kPi, 0.3);
    const double d = rng.Range(70, 130);
    Shard(cr, rng, 160 + std::cos(a) * d, 110 + std::sin(a) * d * 0.75, rng.Range(4, 9), rng.Range(-kPi, kPi));
  }
  Vignette(cr, 0.4, Hex(0x04061A));
}

// Page 7 (no words): free at last, she floats above her home.
void BadFree(cairo_t* cr, Rng& rng) {
  Sky(cr, Hex(0x0A0E2E), Hex(0x16204E), Hex(0x26346A));
  Stars(cr, rng, 90, 0.8, 0, 0, 320, 150);
  Horizon(cr, rng, 150, 560, 40, 0.0);
  for (int i = 0; i < 7; ++i) {
    Shard(cr, rng, rng.Range(30, 290), rng.Range(20, 130), rng.Range(3, 6), rng.Range(-kPi, kPi));
  }
  FollowingSeeds(cr, rng, 160, 100, 70, 7);
  Heroine(cr, {.x = 160, .y = 82, .size = 28, .eyes = Eyes::Closed, .glow = 1.5, .arms = true});
  Vignette(cr, 0.4, Hex(0x04061A));
}

// Page 8: her love and her toughness bring her safely down through the air.
void BadDescent(cairo_t* cr, Rng& rng) {
  Sky(cr, Hex(0x0E1A4A), Hex(0x2A5AB0), Hex(0x7AB8F0));
  Stars(cr, rng, 30, 0.5, 0, 0, 320, 70);
  Cloud(cr, 50, 222, 120, Colour{1, 1, 1}, 0.9);
  Cloud(cr, 250, 230, 140, Colour{1, 1, 1}, 0.9);
  Cloud(cr, 160, 246, 110, Hex(0xF0F6FF), 0.95);
  // The heat of the fall, broken by her light into two trails of fire.
  const double x = 160;
  const double y = 104;
  Glow(cr, x, y + 40, 60, Hex(0xFF9A3A), 0.55);
  for (int k = -3; k <= 3; ++k) {
    const double a = kPi / 2 + k * 0.28;
    const double ex = x + std::cos(a) * 44;
    const double ey = y + std::sin(a) * 44;
    Flame(cr, ex, ey, 14, 40 + (3 - std::abs(k)) * 8, -k * 0.12, 0, 0.75);
  }
  // Speed lines rushing upward past her.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 14; ++i) {
    const double lx = rng.Range(20, 300);
    const double ly = rng.Range(10, 200);
    cairo_set_line_width(cr, rng.Range(0.8, 1.8));
    SetSource(cr, Colour{1, 1, 1}, rng.Range(0.2, 0.45));
    cairo_move_to(cr, lx, ly);
    cairo_line_to(cr, lx, ly - rng.Range(16, 40));
    cairo_stroke(cr);
  }
  Shield(cr, x, y, 44, kPi / 2, 1.2);
  FollowingSeeds(cr, rng, x, y - 40, 50, 5);
  Heroine(cr, {.x = x, .y = y, .size = 24, .eyes = Eyes::Closed, .glow = 1.4, .arms = true});
  Vignette(cr, 0.3, Hex(0x0A1030));
}

// Page 9 (no words): drifting down through the clouds toward hills and sea.
void BadClouds(cairo_t* cr, Rng& rng) {
  Sky(cr, Hex(0x4A8AE0), Hex(0x9ACCF4), Hex(0xD8ECF8));
  Glow(cr, 280, 30, 100, Hex(0xFFF4D0), 0.7);
  // The sea and the hills far below.
  GroundBand(cr, 170, Colour{0.5, 0.75, 0.95}, Colour{0.2, 0.5, 0.85});
  Hill(cr, 186, 12, 60, 220, Hex(0x8CC878), Hex(0x5A9A58));
  Hill(cr, 214, 10, 170, 300, Hex(0x6ABA5E), Hex(0x3E8A44));
  Cloud(cr, 60, 150, 110, Colour{1, 1, 1}, 0.95);
  Cloud(cr, 270, 130, 90, Colour{1, 1, 1}, 0.9);
  Cloud(cr, 200, 60, 70, Colour{1, 1, 1}, 0.85);
  // Her swaying way down.
  DottedWay(cr, {112, 4, 170, 20, 100, 50, 150, 80}, Hex(0xE8FFE0), 0.8, 1.2, 4);
  FollowingSeeds(cr, rng, 136, 56, 30, 4);
  Heroine(cr, {.x = 158, .y = 92, .size = 13, .angle = 0.35, .eyes = Eyes::Open, .look = 0.2, .glow = 1.3});
  Cloud(cr, 120, 200, 130, Colour{1, 1, 1}, 0.7);
}

// Roots glowing as they reach into the soil.
void Roots(cairo_t* cr, Rng& rng, double x, double y, double reach, int count) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < count; ++i) {
    const double a = kPi * (0.1 + 0.8 * (i + rng.Range(0.0, 0.8)) / count);
    const double len = reach * rng.Range(0.6, 1.0);
    const double ex = x + std::cos(a) * len;
    const double ey = y + std::sin(a) * len * 0.55;
    for (int pass = 0; pass < 2; ++pass) {
      cairo_set_line_width(cr, pass == 0 ? 5 : 1.6);
      SetSource(cr, pass == 0 ? Hex(0x7AFF8A) : Hex(0xD8FFC0), pass == 0 ? 0.25 : 0.9);
      cairo_move_to(cr, x, y);
      cairo_curve_to(cr, x + std::cos(a) * len * 0.3, y + 16, ex - std::cos(a) * 12, ey - 4, ex, ey);
      cairo_stroke(cr);
    }
  }
}

// Page 10: down at last, she holds the beloved Earth.
void BadEmbrace(cairo_t* cr, Rng& rng) {
  Sky(cr, Hex(0x6A8AD8), Hex(0xF0B8A0), Hex(0xFFE0B0));
  Glow(cr, 60, 120, 120, Hex(0xFFE8B0), 0.7);
  Cloud(cr, 250, 50, 80, Hex(0xFFF0F0), 0.8);
  Hill(cr, 130, 14, 10, 260, Hex(0x7AAA7A), Hex(0x4A8A5A));
  Tree(cr, 40, 140, 46, Hex(0x4A8A4A), Hex(0x5A3A22));
  Tree(cr, 286, 146, 60, Hex(0x3E7E44), Hex(0x5A3A22));
  // Open ground, with the soil shown beneath.
  GroundBand(cr, 172, Colour{0.42, 0.3, 0.2}, Colour{0.2, 0.13, 0.1});
  Hill(cr, 172, 3, 0, 200, Hex(0x6ABA5A), Hex(0x4A9A46));
  GroundBand(cr, 178, Colour{0.35, 0.24, 0.16}, Colour{0.18, 0.12, 0.1});
  for (int i = 0; i < 26; ++i) {
    const double gx = rng.Range(0, 320);
    SetSource(cr, Hex(0x5AB04E));
    cairo_move_to(cr, gx - 2, 180);
    cairo_line_to(cr, gx + rng.Range(-2, 2), 180 - rng.Range(5, 11));
    cairo_line_to(cr, gx + 2, 180);
    cairo_fill(cr);
  }
  Roots(cr, rng, 160, 180, 120, 9);
  for (int i = 0; i < 6; ++i) {
    Flower(cr, rng.Range(20, 300), rng.Range(168, 176), rng.Range(2.2, 3.2),
           i % 2 == 0 ? Hex(0xFFFFFF) : Hex(0xFFD0E0));
  }
  Heroine(cr, {.x = 160, .y = 146, .size = 28, .angle = 0.0, .eyes = Eyes::Closed, .glow = 1.3, .arms = true});
  Vignette(cr, 0.3, Hex(0x2A1A2A));
}

// Page 11 (no words): green spreads from where she took root.
void BadSpreading(cairo_t* cr, Rng& rng) {
  Sky(cr, Hex(0x5A9ADA), Hex(0xB8DCEC), Hex(0xE8F0D8));
  Cloud(cr, 70, 40, 70, Colour{1, 1, 1}, 0.85);
  Hill(cr, 110, 12, 80, 280, Hex(0xA8A880), Hex(0x8A8A62));
  Hill(cr, 140, 10, 10, 240, Hex(0x9AA070), Hex(0x7A8A58));
  // The green wave: deep and lush close to her, thinning toward the far hills.
  cairo_save(cr);
  cairo_rectangle(cr, 0, 104, 320, 136);
  cairo_clip(cr);
  GlowEllipse(cr, 160, 196, 260, 110, kVivid, 0.9);
  GlowEllipse(cr, 160, 196, 140, 60, Hex(0x8CFF7A), 0.6);
  cairo_restore(cr);
  for (int i = 0; i < 60; ++i) {
    const double a = rng.Range(-kPi, kPi);
    const double d = std::pow(rng.Uniform(), 0.7);
    const double sx = 160 + std::cos(a) * d * 200;
    const double sy = 196 + std::sin(a) * d * 60;
    if (sy < 112) continue;
    Heroine(cr, {.x = sx, .y = sy, .size = 2.5 + (1 - d) * 3.5 * (sy / 200), .angle = rng.Range(-0.5, 0.5),
                 .eyes = Eyes::Closed, .glow = 0.15, .blush = false});
  }
  // The bright rim of the wave as it runs outward.
  cairo_save(cr);
  cairo_rectangle(cr, 0, 112, 320, 128);
  cairo_clip(cr);
  for (int k = 0; k < 3; ++k) {
    cairo_save(cr);
    cairo_translate(cr, 160, 196);
    cairo_scale(cr, 1.0, 0.32);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 196 - k * 3, 0, 2 * kPi);
    cairo_restore(cr);  // the path stays; the stroke is drawn unscaled
    cairo_set_line_width(cr, 7 - 2.5 * k);
    SetSource(cr, Mix(Hex(0x9CFF8A), Colour{1, 1, 0.85}, k * 0.4), 0.12 + 0.12 * k);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  Tree(cr, 246, 170, 44, Hex(0x3ED050), Hex(0x5A3A22));
  Tree(cr, 70, 176, 36, Hex(0x3ED050), Hex(0x5A3A22));
  Glow(cr, 160, 196, 40, Hex(0xE8FFC8), 0.7);
  Vignette(cr, 0.3, Hex(0x1A2A1A));
}

// Page 12: she and the Earth become one.
void BadOne(cairo_t* cr, Rng& rng) {
  Sky(cr, Hex(0x1A4A3A), Hex(0x6ABA6A), Hex(0xC8F0A0));
  Glow(cr, 160, 150, 200, Hex(0xE8FFC0), 0.5);
  Hill(cr, 150, 14, 60, 260, Hex(0x5AD060), Hex(0x2E9A3E));
  Hill(cr, 186, 10, 150, 300, Hex(0x48C850), Hex(0x268A36));
  for (int i = 0; i < 8; ++i) {
    const double x0 = -20 + i * 48 + rng.Range(-10, 10);
    const double lean = (x0 < 160 ? 1 : -1) * rng.Range(30, 60);
    Vine(cr, x0, 244, x0 - lean * 0.6, rng.Range(150, 180), x0 + lean, rng.Range(160, 200), 2.5,
         Hex(0x5AE86A), 5);
  }
  // A column of light where she was, and her shape fading into it.
  cairo_save(cr);
  cairo_pattern_t* column = cairo_pattern_create_linear(130, 0, 190, 0);
  cairo_pattern_add_color_stop_rgba(column, 0, 0.9, 1, 0.8, 0);
  cairo_pattern_add_color_stop_rgba(column, 0.5, 0.95, 1, 0.85, 0.7);
  cairo_pattern_add_color_stop_rgba(column, 1, 0.9, 1, 0.8, 0);
  cairo_set_source(cr, column);
  cairo_rectangle(cr, 130, 0, 60, 200);
  cairo_fill(cr);
  cairo_pattern_destroy(column);
  cairo_restore(cr);
  GlowEllipse(cr, 160, 190, 90, 22, Hex(0xF0FFD0), 0.9);
  cairo_push_group(cr);
  Heroine(cr, {.x = 160, .y = 126, .size = 34, .eyes = Eyes::Closed, .glow = 1.5, .arms = true});
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, 0.55);
  // Motes of her light rising and sinking into the land.
  for (int i = 0; i < 30; ++i) {
    Twinkle(cr, 160 + rng.Range(-110, 110), rng.Range(40, 220), rng.Range(2, 5), Hex(0xF0FFD8),
            rng.Range(0.4, 0.9));
  }
  Vignette(cr, 0.35, Hex(0x0A2A1A));
}

// Page 13 (no words): the whole Earth is green now, held in her shape.
void BadGreenEarth(cairo_t* cr, Rng& rng) {
  SpaceBack(cr, rng, Hex(0x2A6A5A), Hex(0x3A5A8A), 140);
  // Her leaf, vast and faint, cradling the world.
  cairo_push_group(cr);
  Heroine(cr, {.x = 160, .y = 108, .size = 96, .eyes = Eyes::Closed, .glow = 0.8, .blush = false});
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, 0.6);
  Earth(cr, 160, 116, 58, -2.0, 1.0);
  // Lit from within by her life.
  Glow(cr, 150, 106, 70, Hex(0x8CFF7A), 0.4);
  Sparkles(cr, rng, 160, 116, 110, 10, Hex(0xE8FFD8), 0.7);
  Vignette(cr, 0.45, Hex(0x04061A));
}

constexpr PageArt kPages[] = {BadArrival, BadApproach, BadNostalgia, BadCloseUp,  BadBlueStar,
                              BadGrowing, BadBreakOut, BadFree,      BadDescent,  BadClouds,
                              BadEmbrace, BadSpreading, BadOne,      BadGreenEarth};

}  // namespace

std::span<const PageArt> EarthBadPages() { return kPages; }

}  // namespace assetgen::story
