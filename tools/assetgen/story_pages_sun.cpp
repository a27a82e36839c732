// The ending at the Sun: the fire ahead, her wavering, the road of wandering
// refused, the blue star remembered and the moment left unfinished.
#include <cmath>

#include "tools/assetgen/story_art.h"
#include "tools/assetgen/story_pages.h"

namespace assetgen::story {

namespace {


// Space near the Sun: the night blue warmed toward the fire.
void HotSpace(cairo_t* cr, Rng& rng, int stars) {
  Sky(cr, Hex(0x120A26), Hex(0x2A0E22), Hex(0x4A1414));
  Nebula(cr, rng, -40, -20, 360, 260, Hex(0xA84A2A), 4, 0.18);
  Stars(cr, rng, stars, 0.7);
}

// A thought bubble: a soft round window with two small rising bubbles.
void ThoughtBubble(cairo_t* cr, double x, double y, double r, double fromX, double fromY, double alpha) {
  Glow(cr, x, y, r * 1.5, Hex(0xDDEBFF), 0.25 * alpha);
  cairo_arc(cr, x, y, r, 0, 2 * kPi);
  cairo_pattern_t* p = cairo_pattern_create_radial(x, y - r * 0.3, 0, x, y, r);
  cairo_pattern_add_color_stop_rgba(p, 0, 0.14, 0.2, 0.42, 0.85 * alpha);
  cairo_pattern_add_color_stop_rgba(p, 1, 0.08, 0.1, 0.26, 0.85 * alpha);
  FillWith(cr, p, true);
  SetSource(cr, Hex(0xDDEBFF), 0.6 * alpha);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  for (int k = 1; k <= 2; ++k) {
    const double t = k / 3.0;
    const double bx = fromX + (x - fromX) * t * 0.8;
    const double by = fromY + (y - fromY) * t * 0.8;
    cairo_arc(cr, bx, by, 2.0 + k * 1.5, 0, 2 * kPi);
    SetSource(cr, Hex(0xDDEBFF), 0.55 * alpha);
    cairo_fill(cr);
  }
}

// Page 0: the scorching Sun.
void SunScorching(cairo_t* cr, Rng& rng) {
  HotSpace(cr, rng, 60);
  Glow(cr, 160, 250, 300, Hex(0xFF6A2A), 0.45);
  // Great tongues of fire leaping from its rim, their roots hidden behind it.
  for (int i = 0; i < 11; ++i) {
    const double a = -kPi / 2 + rng.Range(-0.75, 0.75);
    Flame(cr, 160 + std::cos(a) * 220, 352 + std::sin(a) * 220, rng.Range(16, 30), rng.Range(40, 90),
          a + kPi / 2 + rng.Range(-0.25, 0.25), rng.Range(-0.5, 0.5), 0.65);
  }
  Sun(cr, rng, 160, 352, 230, 0.55);
  // The white heat at its heart.
  Glow(cr, 160, 250, 150, Hex(0xFFF4C0), 0.45);
  // Waves of heat rising off it.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 9; ++i) {
    const double x = rng.Range(10, 310);
    const double y = rng.Range(40, 110);
    cairo_set_line_width(cr, 1.2);
    SetSource(cr, Hex(0xFFD0A0), 0.3);
    cairo_move_to(cr, x, y + 16);
    cairo_curve_to(cr, x + 5, y + 10, x - 5, y + 6, x, y);
    cairo_stroke(cr);
  }
  Capsule(cr, {.x = 160, .y = 52, .size = 18, .leaf = {.eyes = Eyes::Wide, .glow = 0.8}});
  Vignette(cr, 0.35, Hex(0x1A0608));
}

// Page 1: before the fire she wavers, a traveller of the universe from the start.
void SunWavering(cairo_t* cr, Rng& rng) {
  Sky(cr, Hex(0x0A0E2E), Hex(0x1A1034), Hex(0x2A1024));
  Stars(cr, rng, 120, 0.85, 0, 0, 200, 240);
  Sun(cr, rng, 440, 116, 190, 0.5);
  // The long way she came, from the far dark.
  DottedWay(cr, {4, 200, 40, 130, 70, 200, 110, 140}, Hex(0xCFE8FF), 0.5, 1.2);
  Planet(cr, Body::Neptune, 22, 168, 5, 0.0);
  Planet(cr, Body::Saturn, 56, 178, 6, 0.0);
  BlueStar(cr, 86, 164, 1.8, 0.8);
  Planet(cr, Body::Pluto, 12, 216, 3, 0.0);
  Glow(cr, 150, 124, 80, Hex(0xFF9A4A), 0.25);
  Capsule(cr, {.x = 150, .y = 124, .size = 40, .leaf = {.eyes = Eyes::Sad, .look = -1, .glow = 0.9}});
  Vignette(cr, 0.4, Hex(0x0A0612));
}

// Page 2: she could still wander on, in search of a peaceful land.
void SunWanderChoice(cairo_t* cr, Rng& rng) {
  Sky(cr, Hex(0x0C0C30), Hex(0x1A1440), Hex(0x2A1A3A));
  Nebula(cr, rng, -40, -20, 220, 160, Hex(0x8A6AD8), 4, 0.2);
  Stars(cr, rng, 130, 0.85);
  Glow(cr, 340, 260, 170, Hex(0xFF7A3A), 0.5);
  // Far worlds, dim and gentle.
  Glow(cr, 78, 70, 60, Hex(0xD0D8FF), 0.3);
  Planet(cr, Body::Pale, 78, 70, 24, 0.6);
  Planet(cr, Body::Uranus, 170, 34, 9, 0.6);
  Planet(cr, Body::GreyMoon, 30, 150, 6, 0.6);
  // A way she might still take.
  DottedWay(cr, {222, 168, 170, 150, 150, 120, 106, 86}, Hex(0xE0E4FF), 0.55, 1.3);
  Capsule(cr, {.x = 250, .y = 178, .size = 30, .angle = 0.25, .leaf = {.eyes = Eyes::LookUp, .look = 1},
               .facingLeft = true});
  Vignette(cr, 0.4, Hex(0x06061A));
}

// Page 3: "no." — she turns away from that road.
void SunRefusal(cairo_t* cr, Rng& rng) {
  Sky(cr, Hex(0x100A22), Hex(0x1E0E26), Hex(0x2E1018));
  Stars(cr, rng, 50, 0.6);
  Glow(cr, 330, 150, 200, Hex(0xFF6A2A), 0.45);
  Capsule(cr, {.x = 160, .y = 152, .size = 185, .leaf = {.eyes = Eyes::Closed, .look = 0.3, .glow = 0.7},
               .leafScale = 0.82});
  // The far, peaceful world fading from the glass.
  cairo_push_group(cr);
  Planet(cr, Body::Pale, 66, 90, 20, 0.6);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, 0.25);
  // Her head shaking: little arcs to either side.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 2.2);
  SetSource(cr, Hex(0xF0FFE0), 0.8);
  for (int side = -1; side <= 1; side += 2) {
    for (int k = 0; k < 2; ++k) {
      const double r = 70 + k * 10;
      const double mid = side < 0 ? kPi : 0;
      cairo_new_sub_path(cr);
      cairo_arc(cr, 160, 128, r, mid - 0.28, mid + 0.28);
    }
  }
  cairo_stroke(cr);
  Glow(cr, 330, 150, 120, Hex(0xFF8A3A), 0.3);
  Vignette(cr, 0.5, Hex(0x0A0410));
}

// Page 4: she reconsiders.
void SunReconsider(cairo_t* cr, Rng& rng) {
  HotSpace(cr, rng, 90);
  Glow(cr, 330, 240, 200, Hex(0xFF7A3A), 0.45);
  Capsule(cr, {.x = 118, .y = 158, .size = 64, .leaf = {.eyes = Eyes::Closed, .glow = 1.0}});
  ThoughtBubble(cr, 232, 70, 50, 140, 120, 1.0);
  // Inside the bubble: other worlds, small and far.
  cairo_save(cr);
  cairo_arc(cr, 232, 70, 48, 0, 2 * kPi);
  cairo_clip(cr);
  Stars(cr, rng, 20, 0.7, 184, 22, 280, 118);
  Planet(cr, Body::Mars, 212, 58, 9, 0.0);
  Planet(cr, Body::Pale, 250, 84, 11, 0.0);
  Planet(cr, Body::Mercury, 252, 46, 6, 0.0);
  Planet(cr, Body::Venus, 214, 92, 7, 0.0);
  cairo_restore(cr);
  Vignette(cr, 0.4, Hex(0x0A0612));
}

// Page 5: no star could match the Earth; never to return would crush her.
void SunNoStarLikeEarth(cairo_t* cr, Rng& rng) {
  Sky(cr, Hex(0x0A0C2A), Hex(0x14123A), Hex(0x241430));
  Stars(cr, rng, 110, 0.75);
  struct World {
    Body body;
    double x, y, r;
  };
  constexpr World worlds[] = {{Body::Mars, 38, 96, 14},    {Body::Venus, 84, 58, 15},
                              {Body::Jupiter, 236, 58, 18}, {Body::Pale, 284, 98, 14},
                              {Body::Mercury, 110, 112, 9}, {Body::Neptune, 210, 114, 10}};
  cairo_push_group(cr);
  for (const World& w : worlds) Planet(cr, w.body, w.x, w.y, w.r, -1.2);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, 0.55);
  BlueStar(cr, 160, 62, 7);
  Capsule(cr, {.x = 160, .y = 188, .size = 34, .leaf = {.eyes = Eyes::Sad, .glow = 0.8, .tear = true}});
  Vignette(cr, 0.5, Hex(0x04041A));
}

// Page 6: the red flame draws near; she stops, remembering the blue star.
void SunRemembering(cairo_t* cr, Rng& rng) {
  HotSpace(cr, rng, 40);
  // Tongues of the red flame reaching out toward her.
  Glow(cr, 170, 170, 120, Hex(0xFF4A1A), 0.4);
  for (int i = 0; i < 9; ++i) {
    const double a = -kPi * rng.Range(0.62, 0.98);
    const double bx = 316 + std::cos(a) * 180;
    const double by = 282 + std::sin(a) * 180;
    Flame(cr, bx, by, rng.Range(16, 32), rng.Range(40, 100), a + kPi / 2 + rng.Range(-0.3, 0.3),
          rng.Range(-0.5, 0.5), 0.65);
  }
  Sun(cr, rng, 316, 282, 190, 1.0);
  ThoughtBubble(cr, 70, 58, 40, 100, 120, 1.0);
  cairo_save(cr);
  cairo_arc(cr, 70, 58, 38, 0, 2 * kPi);
  cairo_clip(cr);
  Stars(cr, rng, 14, 0.6, 32, 20, 108, 96);
  BlueStar(cr, 70, 58, 6);
  cairo_restore(cr);
  Capsule(cr, {.x = 100, .y = 150, .size = 44, .leaf = {.eyes = Eyes::LookUp, .look = -0.6, .glow = 1.0}});
  Glow(cr, 150, 160, 80, Hex(0xFF5A2A), 0.3);
  Vignette(cr, 0.35, Hex(0x1A0408));
}

// Page 7: "and ..." — the moment left unfinished in the glare.
void SunUnfinished(cairo_t* cr, Rng& rng) {
  Sky(cr, Hex(0xFFE8B0), Hex(0xFFC070), Hex(0xFF8A40));
  Sun(cr, rng, 360, 130, 170, 0.3);
  Glow(cr, 300, 120, 260, Colour{1, 0.98, 0.9}, 0.85);
  // The remembered blue, one faint point in the white.
  BlueStar(cr, 52, 46, 2.6, 0.7);
  // The capsule melting into the glare, her green the last colour in it.
  Capsule(cr, {.x = 130, .y = 132, .size = 36, .leaf = {.eyes = Eyes::Closed, .glow = 1.2}});
  Glow(cr, 250, 130, 300, Colour{1, 0.97, 0.88}, 0.75);
  Glow(cr, 130, 126, 26, Hex(0x7AFF8A), 0.6);
  Vignette(cr, 0.25, Hex(0xC86A3A));
}

constexpr PageArt kPages[] = {SunScorching,     SunWavering,        SunWanderChoice, SunRefusal,
                              SunReconsider,    SunNoStarLikeEarth, SunRemembering,  SunUnfinished};

}  // namespace

std::span<const PageArt> SunNormalPages() { return kPages; }

}  // namespace assetgen::story
