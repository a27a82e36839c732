// The opening (the drift in from the Kuiper belt) and the interlude at the
// Earth (her memories of the Earth, and her choice to go on to the Sun).
#include <cmath>

#include "tools/assetgen/story_art.h"
#include "tools/assetgen/story_pages.h"

namespace assetgen::story {

namespace {

// Light from the far Sun, low on the left of the opening pages.
constexpr double kLightFromUpperLeft = -2.5;

// Page 0: the capsule drifting among the icy bodies of the Kuiper belt.
void OpeningBelt(cairo_t* cr, Rng& rng) {
  SpaceBack(cr, rng, Hex(0x3A5AA8), Hex(0x5A4AA8), 150);
  // The Sun, this far out only the brightest of the stars.
  Glow(cr, 26, 24, 70, Hex(0xFFD890), 0.22);
  Twinkle(cr, 26, 24, 16, Hex(0xFFF2CC), 0.95);
  // The belt: a faint band of dust across the sky, strewn with small ice.
  cairo_save(cr);
  cairo_translate(cr, 160, 130);
  cairo_rotate(cr, -0.32);
  GlowEllipse(cr, 0, 0, 260, 46, Hex(0x8AA8E0), 0.16);
  cairo_restore(cr);
  for (int i = 0; i < 70; ++i) {
    const double x = rng.Range(-10, 330);
    const double y = 130 - (x - 160) * 0.33 + (rng.Uniform() + rng.Uniform() - 1) * 60;
    const double r = 0.5 + std::pow(rng.Uniform(), 3) * 3.2;
    if (r < 2) {
      SetSource(cr, Hex(0xB8CCF0), rng.Range(0.4, 0.9));
      cairo_arc(cr, x, y, r, 0, 6.3);
      cairo_fill(cr);
    } else {
      IcyBody(cr, rng, x, y, r, kLightFromUpperLeft);
    }
  }
  IcyBody(cr, rng, 250, 52, 9, kLightFromUpperLeft);
  IcyBody(cr, rng, 70, 176, 7, kLightFromUpperLeft);
  IcyBody(cr, rng, 52, 72, 17, kLightFromUpperLeft);
  Capsule(cr, {.x = 165, .y = 120, .size = 50, .angle = -0.14, .leaf = {.eyes = Eyes::Closed, .glow = 1.1},
               .trail = 40});
  // Big bodies close by, in front.
  IcyBody(cr, rng, 286, 212, 50, kLightFromUpperLeft);
  IcyBody(cr, rng, 26, 226, 22, kLightFromUpperLeft);
  Vignette(cr, 0.45, Hex(0x04061A));
}

// Page 1: almost no memory left; one fragment of a name warms her heart.
void OpeningFragment(cairo_t* cr, Rng& rng) {
  SpaceBack(cr, rng, Hex(0x2A5A8A), Hex(0x4A3A8A), 80);
  Capsule(cr, {.x = 160, .y = 152, .size = 185, .leaf = {.eyes = Eyes::Closed, .glow = 0.9}, .leafScale = 0.82});
  // The warmth at her heart.
  Glow(cr, 160, 160, 46, Hex(0xFFC870), 0.55);
  Glow(cr, 160, 160, 16, Hex(0xFFF0C0), 0.7);
  // Drifting splinters of memory, dim and broken; one still holds a blue glint.
  struct Piece {
    double x, y, size, angle, alpha;
  };
  constexpr Piece pieces[] = {{72, 62, 13, 0.4, 0.35}, {250, 56, 10, -0.5, 0.3}, {268, 118, 8, 1.2, 0.25},
                              {58, 130, 9, 2.0, 0.25}, {108, 40, 7, -1.0, 0.2}};
  for (const Piece& p : pieces) {
    cairo_save(cr);
    cairo_translate(cr, p.x, p.y);
    cairo_rotate(cr, p.angle);
    cairo_move_to(cr, -p.size, -p.size * 0.3);
    cairo_line_to(cr, p.size * 0.2, -p.size * 0.8);
    cairo_line_to(cr, p.size, p.size * 0.1);
    cairo_line_to(cr, -p.size * 0.3, p.size * 0.7);
    cairo_close_path(cr);
    FillThenEdge(cr, Hex(0xFFE4B0), p.alpha, Hex(0xFFF6E0), p.alpha + 0.3, 0.8);
    cairo_restore(cr);
  }
  // The one that remains, drawn toward her heart by a thread of warm light.
  cairo_set_line_width(cr, 1.2);
  cairo_move_to(cr, 212, 86);
  cairo_curve_to(cr, 196, 110, 178, 130, 164, 156);
  SetSource(cr, Hex(0xFFE0A0), 0.35);
  cairo_stroke(cr);
  cairo_save(cr);
  cairo_translate(cr, 216, 80);
  cairo_rotate(cr, 0.3);
  cairo_move_to(cr, -15, -4);
  cairo_line_to(cr, 2, -14);
  cairo_line_to(cr, 15, 2);
  cairo_line_to(cr, -4, 13);
  cairo_close_path(cr);
  FillThenEdge(cr, Hex(0xFFE8B8), 0.5, Colour{1, 1, 1}, 0.85, 1);
  cairo_restore(cr);
  BlueStar(cr, 216, 80, 3.2, 0.95);
  Vignette(cr, 0.5, Hex(0x04061A));
}

// Page 2: "earth" — she sets out through the planets, fending off their debris.
void OpeningSetOut(cairo_t* cr, Rng& rng) {
  SpaceBack(cr, rng, Hex(0x2A4A9A), Hex(0x2A7A8A), 130);
  const double light = 0.15;  // the Sun lies ahead, to the right
  Planet(cr, Body::Neptune, 30, 196, 16, light);
  Planet(cr, Body::Jupiter, 238, 208, 13, light);
  Planet(cr, Body::Saturn, 70, 56, 24, light);
  // Ahead: the blue star she goes to, at the end of a dotted way.
  DottedWay(cr, {190, 104, 230, 86, 260, 70, 286, 62}, Hex(0xBFE4FF), 0.5, 1.3);
  BlueStar(cr, 290, 60, 3.6);
  Capsule(cr, {.x = 150, .y = 122, .size = 34, .angle = -0.32, .leaf = {.eyes = Eyes::Open, .look = 0.8, .glow = 1.2},
               .trail = 80});
  Shield(cr, 150, 122, 52, -0.32, 1.0);
  // Debris: pieces glancing off her light, sparks where they strike.
  const Colour rock = Hex(0x8A7A6A);
  struct Hit {
    double x, y, r, away;
  };
  constexpr Hit hits[] = {{196, 90, 8, -0.9}, {204, 142, 6, 0.5}, {170, 72, 5, -1.6}};
  for (const Hit& h : hits) {
    Rock(cr, rng, h.x + std::cos(h.away) * 10, h.y + std::sin(h.away) * 10, h.r, light, rock);
    Sparkles(cr, rng, h.x - 2, h.y, 5, 3, Hex(0xE8FFC8), 0.9);
    // Streaks showing where the rock is flung.
    cairo_set_line_width(cr, 1);
    SetSource(cr, Hex(0xE8FFD0), 0.45);
    for (int k = -1; k <= 1; ++k) {
      cairo_move_to(cr, h.x + std::cos(h.away + k * 0.4) * 4, h.y + std::sin(h.away + k * 0.4) * 4);
      cairo_line_to(cr, h.x + std::cos(h.away + k * 0.4) * 9, h.y + std::sin(h.away + k * 0.4) * 9);
    }
    cairo_stroke(cr);
  }
  for (int i = 0; i < 9; ++i) {
    const double x = rng.Range(200, 320);
    const double y = rng.Range(100, 240);
    Rock(cr, rng, x, y, rng.Range(2, 6), light, rock);
  }
  Rock(cr, rng, 300, 150, 14, light, rock);
  Rock(cr, rng, 262, 118, 5, light, rock);
  Vignette(cr, 0.45, Hex(0x04061A));
}

// Interlude page 0: it is the Earth — a dear, nostalgic blue star.
void TrueArrival(cairo_t* cr, Rng& rng) {
  SpaceBack(cr, rng, Hex(0x2A5AAA), Hex(0x3A4A9A), 120);
  Glow(cr, 210, 92, 150, Hex(0x3D8BFF), 0.3);
  Twinkle(cr, 210, 92, 95, Hex(0xBFE4FF), 0.18);
  Earth(cr, 210, 92, 50, -2.4);
  Planet(cr, Body::GreyMoon, 284, 178, 9, -2.4);
  Capsule(cr, {.x = 82, .y = 172, .size = 40, .angle = -0.3, .leaf = {.eyes = Eyes::Wide, .look = 1, .glow = 1.2},
               .trail = 50});
  // Her joy bursting out in rays over the capsule.
  JoyRays(cr, {.x = 82, .y = 160, .count = 3, .first = -1.9, .step = 0.45, .inner = 38, .outer = 50, .width = 2,
               .alpha = 0.85});
  Sparkles(cr, rng, 140, 140, 40, 6, Hex(0xDFFFE8), 0.8);
  Vignette(cr, 0.45, Hex(0x04061A));
}

// Interlude page 1: a memory — long ago she came down to the Earth from space.
void TrueMemoryFall(cairo_t* cr, Rng& rng) {
  Sky(cr, Hex(0x0A1030), Hex(0x15245A), Hex(0x28407A));
  Stars(cr, rng, 90, 0.8);
  Earth(cr, 200, 262, 170, -1.9);
  // Her fall, a green shooting star.
  cairo_pattern_t* trail = cairo_pattern_create_linear(30, 14, 142, 104);
  cairo_pattern_add_color_stop_rgba(trail, 0, 0.6, 1, 0.6, 0);
  cairo_pattern_add_color_stop_rgba(trail, 1, 0.85, 1, 0.75, 0.8);
  cairo_set_source(cr, trail);
  cairo_move_to(cr, 30, 10);
  cairo_line_to(cr, 146, 96);
  cairo_line_to(cr, 140, 106);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_pattern_destroy(trail);
  MemoryTone(cr, 0.85);
  // She alone keeps her colour in the remembered scene.
  Heroine(cr, {.x = 148, .y = 104, .size = 15, .angle = -0.9, .eyes = Eyes::Closed, .glow = 1.3});
  Sparkles(cr, rng, 120, 80, 26, 5, Hex(0xE8FFD8), 0.8);
}

// Interlude page 2: a memory — people, animals and plants welcomed her.
void TrueMemoryWelcome(cairo_t* cr, Rng& rng) {
  Sky(cr, Hex(0x5A9AE0), Hex(0xA8D4F0), Hex(0xF0E8C8));
  Glow(cr, 270, 40, 90, Hex(0xFFF0C0), 0.8);
  Cloud(cr, 70, 50, 70, Colour{1, 1, 1}, 0.9);
  Cloud(cr, 230, 78, 50, Colour{1, 1, 1}, 0.8);
  Hill(cr, 150, 12, 40, 260, Hex(0x8CC878), Hex(0x5A9A58));
  Tree(cr, 264, 160, 64, Hex(0x4E9A46), Hex(0x6A4A2A));
  Tree(cr, 300, 172, 84, Hex(0x3E8A3E), Hex(0x5A3A22));
  Tree(cr, 32, 172, 78, Hex(0x4A9240), Hex(0x5A3A22));
  Hill(cr, 186, 9, 130, 300, Hex(0x6ABA5E), Hex(0x3E8A44));
  for (int i = 0; i < 3; ++i) Bird(cr, 96 + i * 22, 36 + (i % 2) * 8, 6, Hex(0x3A4A6A));
  const Colour people = Hex(0x5A3A2A);
  Person(cr, 92, 212, 52, people, 2.5, 2.7);
  Person(cr, 118, 218, 34, people, 2.8, 2.3);
  Person(cr, 222, 212, 54, people, 2.6, 2.4);
  Person(cr, 250, 220, 36, people, 2.2, 2.9);
  Deer(cr, 44, 214, 40, Hex(0x7A5234), false);
  Rabbit(cr, 196, 222, 14, Hex(0x8A6A4A));
  for (int i = 0; i < 9; ++i) {
    const Colour petals = (i % 3 == 0) ? Hex(0xFF8AA8) : (i % 3 == 1 ? Hex(0xFFE070) : Hex(0xFFFFFF));
    Flower(cr, rng.Range(8, 312), rng.Range(222, 236), rng.Range(2.5, 4), petals);
  }
  MemoryTone(cr, 0.6);
  Heroine(cr, {.x = 160, .y = 160, .size = 22, .eyes = Eyes::Closed, .glow = 1.2, .arms = true});
  Sparkles(cr, rng, 160, 160, 40, 6, Hex(0xFFFFE0), 0.8);
}

// Interlude page 3: her life overran the Earth; the people drove her off with fire.
void TrueMemoryFire(cairo_t* cr, Rng& rng) {
  Sky(cr, Hex(0x1E0C2A), Hex(0x6A1E2A), Hex(0xD2602A));
  Stars(cr, rng, 30, 0.5, 0, 0, 320, 80);
  Hill(cr, 150, 14, 20, 240, Hex(0x2A3A2A), Hex(0x1A2418));
  // Vines swallowing the hills and everything on them.
  const Colour vine = Hex(0x3AA848);
  Vine(cr, -10, 170, 60, 90, 130, 150, 3.5, vine, 9);
  Vine(cr, 330, 160, 260, 80, 190, 150, 3.5, vine, 9);
  Vine(cr, 40, 200, 90, 120, 150, 200, 2.5, vine, 7);
  Vine(cr, 300, 210, 240, 120, 200, 190, 2.5, vine, 7);
  Vine(cr, 110, 160, 160, 110, 210, 160, 2, vine, 6);
  // Fire along the ground and the people with their torches.
  for (int i = 0; i < 22; ++i) {
    const double x = -5 + i * 15.5 + rng.Range(-4, 4);
    Flame(cr, x, 246, rng.Range(14, 22), rng.Range(30, 62), rng.Range(-0.15, 0.15), rng.Range(-0.4, 0.4), 0.9);
  }
  const Colour people = Hex(0x1A0A0C);
  constexpr double crowd[][4] = {{40, 232, 46, 2.6}, {78, 236, 40, 2.9}, {236, 234, 44, 2.7},
                                 {276, 232, 48, 2.5}, {120, 240, 34, 2.8}, {196, 240, 36, 2.6}};
  for (const auto& c : crowd) {
    Person(cr, c[0], c[1], c[2], people, 0.4, c[3]);
    const double hx = c[0] + c[2] * 0.12 + std::sin(c[3]) * c[2] * 0.34;
    const double hy = c[1] - c[2] * 0.68 + std::cos(c[3]) * c[2] * 0.34;
    Glow(cr, hx, hy - 6, 18, Hex(0xFF9A3A), 0.6);
    Flame(cr, hx, hy, 7, 16, 0, 0.2, 1.0);
  }
  // Her flight up into the dark, a tear for what she leaves.
  GlowEllipse(cr, 160, 112, 9, 60, Hex(0xB8FFB0), 0.35);
  for (int i = 0; i < 7; ++i) {
    Twinkle(cr, 160 + rng.Range(-8, 8), 80 + i * 14, rng.Range(2, 4), Hex(0xE8FFD8), 0.8 - i * 0.09);
  }
  MemoryTone(cr, 0.4);
  Heroine(cr, {.x = 160, .y = 56, .size = 17, .eyes = Eyes::Sad, .glow = 1.0, .tear = true});
}

// Interlude page 4: her resolve — she leaves the Earth to burn herself up in the Sun.
void TrueResolve(cairo_t* cr, Rng& rng) {
  SpaceBack(cr, rng, Hex(0x3A4AA0), Hex(0x8A3A4A), 110);
  Sun(cr, rng, 372, 118, 100, 0.2);
  Earth(cr, 46, 168, 26, 0.0);
  DottedWay(cr, {76, 160, 100, 150, 120, 136, 138, 128}, Hex(0xCFF8D8), 0.5, 1.3);
  Glow(cr, 172, 120, 90, Hex(0xFF9A4A), 0.25);
  Capsule(cr, {.x = 176, .y = 118, .size = 38, .angle = -0.08, .leaf = {.eyes = Eyes::Closed, .glow = 1.0},
               .trail = 40});
  Vignette(cr, 0.4, Hex(0x0A0612));
}

constexpr PageArt kOpening[] = {OpeningBelt, OpeningFragment, OpeningSetOut};
constexpr PageArt kEarthTrue[] = {TrueArrival, TrueMemoryFall, TrueMemoryWelcome, TrueMemoryFire, TrueResolve};

}  // namespace

std::span<const PageArt> OpeningPages() { return kOpening; }
std::span<const PageArt> EarthTruePages() { return kEarthTrue; }

}  // namespace assetgen::story
