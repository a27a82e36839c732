/*
 * Paints the storybook scenes with cairo: skies, nebulae and stars, planets, the Sun and Earth,
 * the leaf heroine in her seed capsule, and small land figures. A finished scene is a stack of
 * these calls on one context, and later calls paint over earlier ones. Several painters take a
 * shared `Rng`, so the order and number of their draws decide the picture a seed gives. Some parts
 * are fixed instead: Earth's continents, the capsule's seeds and cracks, and each planet's patches
 * use their own seeded `Rng`. After a cell is drawn, `Bloom` and `PlateEdge` finish it, and
 * `Bloom` works on the pixels directly.
 */
#include "tools/assetgen/story_art.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <cmath>
#include <vector>

namespace assetgen::story {

namespace {

// Bright star tints: white, a cool blue and a warm straw.
constexpr Colour kStarTints[] = {{1.0, 1.0, 1.0}, {0.78, 0.87, 1.0}, {1.0, 0.93, 0.78}};

// Darkens the side of a round body turned away from the light; the caller has
// clipped to the body.
void Shade(cairo_t* cr, double x, double y, double r, double lightAngle, double depth) {
  // The radial gradient's centre sits 0.55 r from the body's centre towards the light. From there
  // the night colour grows from clear to 0.97·depth at 1.9 r, so the far limb is darkest. Only the
  // part inside the caller's clip is painted.
  const double lx = x + std::cos(lightAngle) * r * 0.55;
  const double ly = y + std::sin(lightAngle) * r * 0.55;
  cairo_pattern_t* p = cairo_pattern_create_radial(lx, ly, 0, lx, ly, r * 1.9);
  const Colour night{0.02, 0.03, 0.09};
  AddStop(p, 0.0, night, 0.0);
  AddStop(p, 0.36, night, 0.04);
  AddStop(p, 0.6, night, 0.5 * depth);
  AddStop(p, 0.8, night, 0.9 * depth);
  AddStop(p, 1.0, night, 0.97 * depth);
  PaintWith(cr, p);
}

// A thin arc of light on the lit edge of a round body.
void RimLight(cairo_t* cr, double x, double y, double r, double lightAngle, Colour colour,
              double alpha) {
  cairo_save(cr);
  // The stroke keeps a visible width of at least 0.8 on tiny bodies. Otherwise it is 6 % of the
  // radius, for example 6 for r = 100.
  cairo_set_line_width(cr, std::max(0.8, r * 0.06));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  SetSource(cr, colour, alpha);
  // The arc spans 1.1 radians on each side of the light direction, about 126° in all. It sits just
  // inside the outline, so the caller's earlier clip does not cut off half the stroke.
  cairo_arc(cr, x, y, r * 0.97, lightAngle - 1.1, lightAngle + 1.1);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// A thin ring of air around a body, bright on the day side and fading to
// nothing on the night side.
void LitHalo(cairo_t* cr, double x, double y, double r, Colour colour, double alpha, double lightAngle) {
  cairo_save(cr);
  // The ring is built in a group so that the day/night mask below trims only the ring and leaves
  // the pixels already on the page alone.
  cairo_push_group(cr);
  // The band reaches inward by 10 % of r and outward by 14 %, capped at 8 and 12. For r = 100,
  // inner = 92 and outer = 112, so the alpha peak sits at (100 − 92) / 20 = 0.4 of the way, right
  // on the limb.
  const double inner = r - std::min(r * 0.1, 8.0);
  const double outer = r + std::min(r * 0.14, 12.0);
  cairo_pattern_t* ring = cairo_pattern_create_radial(x, y, inner, x, y, outer);
  AddStop(ring, 0.0, colour, 0);
  AddStop(ring, (r - inner) / (outer - inner), colour, alpha);
  AddStop(ring, 1.0, colour, 0);
  cairo_set_source(cr, ring);
  Disc(cr, x, y, outer);
  cairo_fill(cr);
  cairo_pattern_destroy(ring);
  const double dx = std::cos(lightAngle) * r;
  const double dy = std::sin(lightAngle) * r;
  // The gradient runs across the body from the lit limb to the dark limb. DEST_IN keeps the ring's
  // alpha times this mask, which is 1 on the day side, 0.75 at the middle and 0.08 at night.
  cairo_pattern_t* day = cairo_pattern_create_linear(x + dx, y + dy, x - dx, y - dy);
  cairo_pattern_add_color_stop_rgba(day, 0.0, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(day, 0.5, 0, 0, 0, 0.75);
  cairo_pattern_add_color_stop_rgba(day, 1.0, 0, 0, 0, 0.08);
  cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
  PaintWith(cr, day);
  // The masked group becomes the source and is painted once over the page, inside the caller's
  // save.
  cairo_pop_group_to_source(cr);
  cairo_paint(cr);
  cairo_restore(cr);
}

// A horizontal band across a planet, gently curved like a latitude line.
void Band(cairo_t* cr, double x, double y, double r, double at, double thick, Colour c, double a) {
  cairo_save(cr);
  SetSource(cr, c, a);
  // The band reaches 1.1 r past each side, so the planet clip in `Planet` trims its ends to the
  // disc. Both edges sag 0.08 r at the middle through their control points. For Jupiter's first
  // band, at = −0.7 and thick = 0.14, so it lies between 0.7 r and 0.56 r above the centre.
  cairo_move_to(cr, x - r * 1.1, y + r * at);
  cairo_curve_to(cr, x - r * 0.4, y + r * (at + 0.08), x + r * 0.4, y + r * (at + 0.08), x + r * 1.1,
                 y + r * at);
  cairo_line_to(cr, x + r * 1.1, y + r * (at + thick));
  cairo_curve_to(cr, x + r * 0.4, y + r * (at + thick + 0.08), x - r * 0.4,
                 y + r * (at + thick + 0.08), x - r * 1.1, y + r * (at + thick));
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_restore(cr);
}

// Draws a crater as a bowl flattened to 80 % height, with a lighter lip on its lower side. The
// lip's width is also squashed by the scale.
void Crater(cairo_t* cr, double x, double y, double r, Colour dark, Colour light) {
  SetSource(cr, dark, 0.45);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, 1.0, 0.8);
  Disc(cr, 0, 0, r);
  cairo_fill(cr);
  SetSource(cr, light, 0.35);
  cairo_set_line_width(cr, std::max(0.6, r * 0.25));
  // With y pointing down, angles 0.2 to π − 0.2 trace the lower half of the ellipse.
  cairo_arc(cr, 0, 0, r, 0.2, kPi - 0.2);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace

void Sky(cairo_t* cr, Colour top, Colour middle, Colour bottom) {
  // The gradient spans the full cell height, with the middle colour placed a little below halfway,
  // at 0.55.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, kCellHeight);
  AddStop(p, 0.0, top, 1);
  AddStop(p, 0.55, middle, 1);
  AddStop(p, 1.0, bottom, 1);
  PaintWith(cr, p);
}

void Glow(cairo_t* cr, double x, double y, double radius, Colour colour, double alpha) {
  // A zero or negative radius would give a degenerate radial pattern, so nothing is drawn.
  if (radius <= 0) return;
  cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, radius);
  AddStop(p, 0.0, colour, alpha);
  AddStop(p, 0.25, colour, alpha * 0.55);
  AddStop(p, 0.55, colour, alpha * 0.18);
  AddStop(p, 1.0, colour, 0.0);
  cairo_set_source(cr, p);
  // Only the bounding square of the glow is filled. The gradient is fully clear at its radius, so
  // the square's corners add nothing.
  cairo_rectangle(cr, x - radius, y - radius, radius * 2, radius * 2);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void GlowEllipse(cairo_t* cr, double x, double y, double rx, double ry, Colour colour, double alpha) {
  // A zero scale would leave cairo with a matrix it cannot invert, so flat ellipses are skipped.
  if (rx <= 0 || ry <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, rx, ry);
  // The unit glow is stretched to rx by ry by the scale. Any rotation the caller set also turns
  // the ellipse, which `Nebula` relies on.
  Glow(cr, 0, 0, 1.0, colour, alpha);
  cairo_restore(cr);
}

void Nebula(cairo_t* cr, Rng& rng, double x0, double y0, double x1, double y1, Colour colour, int blobs,
            double alpha) {
  // Each blob takes seven draws in a fixed order: centre x, centre y, width, aspect, turn,
  // whitening and alpha. Changing that order changes every later draw on the shared `Rng`.
  for (int i = 0; i < blobs; ++i) {
    const double x = rng.Range(x0, x1);
    const double y = rng.Range(y0, y1);
    const double rx = rng.Range(40, 110);
    // Blobs are always wider than tall before rotation: ry is 35 % to 80 % of rx, and rx is 40 to
    // 110.
    const double ry = rx * rng.Range(0.35, 0.8);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, rng.Range(-0.6, 0.6));
    GlowEllipse(cr, 0, 0, rx, ry, Mix(colour, Colour{1, 1, 1}, rng.Range(0.0, 0.2)),
                alpha * rng.Range(0.5, 1.0));
    cairo_restore(cr);
  }
}

void Stars(cairo_t* cr, Rng& rng, int count, double brightness, double x0, double y0, double x1,
           double y1) {
  for (int i = 0; i < count; ++i) {
    const double x = rng.Range(x0, x1);
    const double y = rng.Range(y0, y1);
    const double u = rng.Uniform();
    const Colour tint = kStarTints[rng.Below(3)];
    // Squaring u makes most stars small. u = 0.5 gives 0.625, and only u near 1 reaches the
    // maximum of 1.45.
    const double size = 0.35 + u * u * 1.1;
    const double a = brightness * rng.Range(0.35, 1.0);
    // Only the brightest sizes, u above 0.93, get a halo and a four-pointed sparkle. The same u
    // that sets the size picks them.
    if (u > 0.93) {
      Glow(cr, x, y, size * 5, tint, a * 0.35);
      Twinkle(cr, x, y, size * 4.5, tint, a * 0.8);
    }
    SetSource(cr, tint, a);
    Disc(cr, x, y, size);
    cairo_fill(cr);
  }
}

void Twinkle(cairo_t* cr, double x, double y, double size, Colour colour, double alpha) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  for (int k = 0; k < 2; ++k) {
    // Each pass fills its shape with a gradient that fades from the centre to clear at `size`, so
    // the points taper into light.
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, size);
    AddStop(p, 0.0, colour, alpha);
    AddStop(p, 1.0, colour, 0.0);
    cairo_set_source(cr, p);
    const double thin = size * 0.09;
    if (k == 0) {
      cairo_move_to(cr, -size, 0);
      // Each curve's two control points lie at (±thin, ±thin) near the centre. This pulls the
      // sides inward and gives four long needle points at distance `size`, with thin = 0.09·size.
      cairo_curve_to(cr, -thin, -thin, -thin, -thin, 0, -size);
      cairo_curve_to(cr, thin, -thin, thin, -thin, size, 0);
      cairo_curve_to(cr, thin, thin, thin, thin, 0, size);
      cairo_curve_to(cr, -thin, thin, -thin, thin, -size, 0);
    } else {
      // The second pass is a smaller cross of two thin diamonds with arms of 0.45·size. It is
      // turned 45° so that it sits between the main points.
      const double s = size * 0.45;
      cairo_rotate(cr, kPi / 4);
      cairo_move_to(cr, -s, 0);
      cairo_line_to(cr, 0, -thin);
      cairo_line_to(cr, s, 0);
      cairo_line_to(cr, 0, thin);
      cairo_close_path(cr);
      cairo_move_to(cr, 0, -s);
      cairo_line_to(cr, thin, 0);
      cairo_line_to(cr, 0, s);
      cairo_line_to(cr, -thin, 0);
    }
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  }
  cairo_restore(cr);
}

void BlobPath(cairo_t* cr, Rng& rng, double x, double y, double rx, double ry, int count,
              double roughness) {
  std::vector<double> px(static_cast<size_t>(count));
  std::vector<double> py(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Points are spread evenly round the ellipse with up to ±0.15 radians of jitter each. Their
    // distance is scaled by 1 ± roughness, so 0.3 lets a point sit anywhere from 70 % to 130 % of
    // the radius.
    const double a = 2 * kPi * i / count + rng.Range(-0.15, 0.15);
    const double k = 1.0 + rng.Range(-roughness, roughness);
    px[i] = x + std::cos(a) * rx * k;
    py[i] = y + std::sin(a) * ry * k;
  }
  // Closed Catmull-Rom spline through the points, as cubic Bézier pieces.
  cairo_new_sub_path(cr);
  // The path is only built, never filled here. Callers fill or clip it, and `EarthLand` collects
  // many blobs in one path before a single fill.
  cairo_move_to(cr, px[0], py[0]);
  for (int i = 0; i < count; ++i) {
    // Adding `count` before taking the modulus keeps the previous index non-negative at i = 0. For
    // count = 9 and i = 0, p0 = 8, p2 = 1 and p3 = 2, which wraps the spline round to close
    // smoothly.
    const size_t p0 = static_cast<size_t>((i + count - 1) % count);
    const size_t p1 = static_cast<size_t>(i);
    const size_t p2 = static_cast<size_t>((i + 1) % count);
    const size_t p3 = static_cast<size_t>((i + 2) % count);
    // The Catmull-Rom to Bézier conversion sets the control points to p1 + (p2 − p0)/6 and p2 −
    // (p3 − p1)/6. The curve then passes through every jittered point with a matching tangent at
    // each one.
    cairo_curve_to(cr, px[p1] + (px[p2] - px[p0]) / 6, py[p1] + (py[p2] - py[p0]) / 6,
                   px[p2] - (px[p3] - px[p1]) / 6, py[p2] - (py[p3] - py[p1]) / 6, px[p2], py[p2]);
  }
  cairo_close_path(cr);
}

namespace {

// Builds a rough, squashed, randomly turned outline, then paints the body inside it. The painting
// is a lit gradient, a few craters and the night-side shade, and a rim light drawn outside the
// clip.
void LumpyBody(cairo_t* cr, Rng& rng, double x, double y, double r, double lightAngle, Colour light,
               Colour mid, Colour dark, Colour rim, int craters) {
  cairo_save(cr);
  const double squash = rng.Range(0.7, 0.95);
  cairo_translate(cr, x, y);
  // The rotation turns only the outline's construction. cairo stores the path in device space, so
  // the turned outline survives the restore that follows, while the gradients and craters stay
  // unrotated.
  cairo_rotate(cr, rng.Range(-kPi, kPi));
  cairo_translate(cr, -x, -y);
  BlobPath(cr, rng, x, y, r, r * squash, 9, 0.16);
  cairo_restore(cr);
  cairo_save(cr);
  // `clip_preserve` keeps the outline as the current path, so the gradient fill below paints
  // exactly the body the clip allows.
  cairo_clip_preserve(cr);
  const double lx = x + std::cos(lightAngle) * r * 0.45;
  const double ly = y + std::sin(lightAngle) * r * 0.45;
  cairo_pattern_t* p = cairo_pattern_create_radial(lx, ly, r * 0.1, x, y, r * 1.2);
  AddStop(p, 0.0, light, 1);
  AddStop(p, 0.55, mid, 1);
  AddStop(p, 1.0, dark, 1);
  FillWith(cr, p);
  // Craters land within 0.6 r of the centre, with radii of 8 % to 20 % of r. The clip cuts off any
  // crater that overhangs the jagged edge.
  for (int i = 0; i < craters; ++i) {
    const double a = rng.Range(0, 2 * kPi);
    const double d = rng.Range(0, r * 0.6);
    Crater(cr, x + std::cos(a) * d, y + std::sin(a) * d, r * rng.Range(0.08, 0.2), dark, light);
  }
  Shade(cr, x, y, r, lightAngle, 0.85);
  // The clip ends here, so the rim light is not clipped to the outline. It is drawn at 0.9 r,
  // inside most of the squashed shape.
  cairo_restore(cr);
  RimLight(cr, x, y, r * 0.9, lightAngle, rim, 0.35);
}

}  // namespace

void IcyBody(cairo_t* cr, Rng& rng, double x, double y, double r, double lightAngle) {
  // Bodies of radius 8 or less get no craters, since they would be too small to read.
  LumpyBody(cr, rng, x, y, r, lightAngle, Hex(0xE6F2FF), Hex(0x7C93B8), Hex(0x1F2A48), Hex(0xDFF4FF),
            r > 8 ? 3 : 0);
}

void Rock(cairo_t* cr, Rng& rng, double x, double y, double r, double lightAngle, Colour tint) {
  // The lit colour is the tint taken 45 % towards warm white and the dark colour is the tint taken
  // 80 % towards near-black. This gives any rock tint a matching highlight and shadow.
  LumpyBody(cr, rng, x, y, r, lightAngle, Mix(tint, Colour{1, 0.95, 0.85}, 0.45), tint,
            Mix(tint, Colour{0.03, 0.03, 0.08}, 0.8), Colour{1, 0.9, 0.75}, r > 8 ? 2 : 0);
}

namespace {

// How one planet looks; sizes and places are in radii from the centre.
struct BandLook {
  // Both values are in radii from the disc's centre, with y down. `PlanetFace` skips entries whose
  // thickness is not above zero.
  double at = 0, thick = 0;  // a band's top edge and thickness, 0 = none
  std::uint32_t colour = 0;
  double alpha = 0;
};
struct SpotLook {
  double dx = 0, dy = 0, rx = 0, ry = 0;  // a soft elliptic mark, alpha 0 = none
  std::uint32_t colour = 0;
  double alpha = 0;
};
struct RingLook {
  std::uint32_t colour = 0;  // 0 = no rings
  double inner = 0, outer = 0;
  double backAlpha = 0, frontAlpha = 0;
};
struct PlanetLook {
  std::uint32_t light = 0, dark = 0;  // the disc's gradient, from the lit side
  // A look has room for five bands. Default entries have zero thickness, so a planet with fewer
  // bands leaves the rest out.
  std::array<BandLook, 5> bands{};
  int blobs = 0;    // dark patches of rust
  int craters = 0;  // craters of a dead rocky world
  SpotLook spot{};
  std::uint32_t atmosphere = 0;  // alpha 0 = airless
  double atmosphereAlpha = 0;
  // The rim light defaults to white when a look names no rim colour.
  std::uint32_t rim = 0xFFFFFF;
  RingLook rings{};
};

// One row a body, in the order of `Body`.
const PlanetLook kPlanetLooks[] = {
    // Pluto
    {.light = 0xE8CDAE, .dark = 0x7A5A44, .spot = {0.2, 0.2, 0.45, 0.35, 0xFFF4E6, 0.8}, .rim = 0xFFF0E0},
    // Neptune
    {.light = 0x5C8DFF,
     .dark = 0x1B3A9E,
     .bands = {{{-0.45, 0.1, 0x8FB4FF, 0.35}, {0.25, 0.16, 0x2348B8, 0.45}}},
     .spot = {-0.2, 0.05, 0.22, 0.1, 0x0E1E66, 0.9},
     .atmosphere = 0x6FA0FF,
     .atmosphereAlpha = 0.45,
     .rim = 0xBFD6FF},
    // Uranus
    {.light = 0xC6F6F4,
     .dark = 0x5BB6C4,
     .bands = {{{-0.2, 0.12, 0xE4FFFD, 0.25}}},
     .atmosphere = 0xA8F0F0,
     .atmosphereAlpha = 0.4,
     .rim = 0xE8FFFF,
     .rings = {0xBFEFF2, 1.5, 1.65, 0.35, 0.35}},
    // Saturn
    {.light = 0xF4E2B0,
     .dark = 0xB8955A,
     .bands = {{{-0.55, 0.12, 0xD9B778, 0.6},
                {-0.2, 0.1, 0xFFF1C9, 0.5},
                {0.15, 0.16, 0xC99C5C, 0.5},
                {0.5, 0.12, 0xE6C88E, 0.5}}},
     .atmosphere = 0xFFE6A8,
     .atmosphereAlpha = 0.3,
     .rim = 0xFFF4D8,
     .rings = {0xE8D6A8, 1.3, 2.2, 0.85, 0.9}},
    // Jupiter
    {.light = 0xF1DDBF,
     .dark = 0xA87A52,
     .bands = {{{-0.7, 0.14, 0xB58460, 0.6},
                {-0.35, 0.18, 0xC98A5A, 0.7},
                {-0.1, 0.12, 0xFFF3DE, 0.6},
                {0.12, 0.2, 0xB06E45, 0.65},
                {0.45, 0.12, 0xD8B08A, 0.6}}},
     .spot = {0.3, 0.3, 0.2, 0.11, 0xC2452A, 1.0},
     .atmosphere = 0xFFD9A8,
     .atmosphereAlpha = 0.3,
     .rim = 0xFFF0DA},
    // Mars: rusty patches and a white polar cap.
    {.light = 0xF08A55,
     .dark = 0x8E2F18,
     .blobs = 5,
     .spot = {0.0, -0.95, 0.45, 0.18, 0xFFFFFF, 0.9},
     .atmosphere = 0xFF9A6A,
     .atmosphereAlpha = 0.2,
     .rim = 0xFFD2B8},
    // Venus: even veils of cloud.
    {.light = 0xFFF2C8,
     .dark = 0xC9A060,
     .bands = {{{-0.6 + 0 * 0.33, 0.1, 0xFFFFF0, 0.3},
                {-0.6 + 1 * 0.33, 0.1, 0xFFFFF0, 0.3},
                {-0.6 + 2 * 0.33, 0.1, 0xFFFFF0, 0.3},
                {-0.6 + 3 * 0.33, 0.1, 0xFFFFF0, 0.3}}},
     .atmosphere = 0xFFEFB8,
     .atmosphereAlpha = 0.5,
     .rim = 0xFFFBEA},
    // Mercury
    {.light = 0xC9C4BE, .dark = 0x5E5954, .craters = 9, .rim = 0xF4F0EA},
    // GreyMoon: Mercury's twin.
    {.light = 0xC9C4BE, .dark = 0x5E5954, .craters = 9, .rim = 0xF4F0EA},
    // Pale
    {.light = 0xD9D2FF,
     .dark = 0x6A6AA8,
     .bands = {{{-0.3, 0.2, 0xB8F0D8, 0.35}, {0.25, 0.15, 0xF0E8FF, 0.3}}},
     .atmosphere = 0xD8E0FF,
     .atmosphereAlpha = 0.45,
     .rim = 0xF4F0FF},
};
// This checks only that the count matches `Body::Pale` + 1. The order of the rows is not checked,
// so a body added to `Body` needs its row at the same position here.
static_assert(std::size(kPlanetLooks) == static_cast<size_t>(Body::Pale) + 1, "one look for every body");

// Half of a ring system, tilted: the far half (behind the disc) or the near one.
void RingHalf(cairo_t* cr, double x, double y, double r, const RingLook& rings, bool front) {
  const Colour colour = Hex(rings.colour);
  const double alpha = front ? rings.frontAlpha : rings.backAlpha;
  cairo_save(cr);
  cairo_translate(cr, x, y);
  // The ring plane is tilted 0.32 radians, and the clip rectangle is set in that tilted frame
  // before the vertical squash. Its edge therefore passes through the centre along the ring's long
  // axis. The back half keeps y < 0 and the front half keeps y ≥ 0.
  cairo_rotate(cr, -0.32);
  cairo_rectangle(cr, -r * 3, front ? 0 : -r * 3, r * 6, r * 3);
  cairo_clip(cr);
  // Squashing y to 28 % turns the circular ring into the flat ellipse of a ring seen nearly
  // edge-on.
  cairo_scale(cr, 1.0, 0.28);
  // The two nested discs under the even-odd rule fill only the annulus between `inner` and `outer`
  // radii. For Saturn that is 1.3 r to 2.2 r.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, r * rings.inner, 0, 0, r * rings.outer);
  AddStop(p, 0.0, colour, alpha * 0.4);
  AddStop(p, 0.35, colour, alpha);
  // A darker, half-strength stop at 0.55 of the ring's width draws a gap between two bright bands.
  AddStop(p, 0.55, Mix(colour, Colour{0.2, 0.15, 0.1}, 0.5), alpha * 0.5);
  AddStop(p, 0.65, colour, alpha);
  AddStop(p, 1.0, colour, alpha * 0.5);
  Disc(cr, 0, 0, r * rings.outer);
  Disc(cr, 0, 0, r * rings.inner);
  FillWith(cr, p);
  cairo_restore(cr);
}

// A disc's body colour: brightest a little towards the light, darkest beyond the rim.
cairo_pattern_t* LitGradient(double x, double y, double r, double lightAngle) {
  // The focal circle starts at the point 0.4 r towards the light. The gradient ends at 1.2 r from
  // the centre, so the darkest stop lies just outside the disc. The caller adds the stops and
  // hands the pattern on.
  return cairo_pattern_create_radial(x + std::cos(lightAngle) * r * 0.4, y + std::sin(lightAngle) * r * 0.4, 0, x, y,
                                     r * 1.2);
}

// The face of the disc: gradient, bands, marks and craters; the caller clips to it.
void PlanetFace(cairo_t* cr, Body body, const PlanetLook& look, double x, double y, double r, double lightAngle) {
  cairo_pattern_t* base = LitGradient(x, y, r, lightAngle);
  AddStop(base, 0.0, Hex(look.light), 1);
  AddStop(base, 1.0, Hex(look.dark), 1);
  PaintWith(cr, base);
  for (const BandLook& band : look.bands) {
    if (band.thick > 0) Band(cr, x, y, r, band.at, band.thick, Hex(band.colour), band.alpha);
  }
  // Each body seeds its own `Rng` from its enum value, so its patches and craters come out the
  // same on every page. For example, value 2 gives seed 2 · 977 + 13 = 1967.
  Rng spots(static_cast<std::uint64_t>(body) * 977 + 13);
  for (int i = 0; i < look.blobs; ++i) {
    // A rust patch can be centred up to 0.6 r off-centre horizontally and 0.5 r vertically. It is
    // 15 % to 30 % of r wide and 8 % to 16 % tall, and the disc clip trims any overhang.
    BlobPath(cr, spots, x + spots.Range(-0.6, 0.6) * r, y + spots.Range(-0.5, 0.5) * r,
             r * spots.Range(0.15, 0.3), r * spots.Range(0.08, 0.16), 7, 0.3);
    SetSource(cr, Hex(0x7A2A16), 0.45);
    cairo_fill(cr);
  }
  for (int i = 0; i < look.craters; ++i) {
    // Planet craters use fixed grey and off-white, not the look's colours, because only the grey
    // worlds have any.
    Crater(cr, x + spots.Range(-0.75, 0.75) * r, y + spots.Range(-0.75, 0.75) * r, r * spots.Range(0.06, 0.16),
           Hex(0x4A4642), Hex(0xF2EEE8));
  }
  const SpotLook& spot = look.spot;
  if (spot.alpha > 0) {
    // A spot with zero alpha is skipped. Mars uses the spot as its polar cap at dy = −0.95, so
    // most of that glow falls above the disc and the clip cuts it off.
    GlowEllipse(cr, x + r * spot.dx, y + r * spot.dy, r * spot.rx, r * spot.ry, Hex(spot.colour), spot.alpha);
  }
}

}  // namespace

void Planet(cairo_t* cr, Body body, double x, double y, double r, double lightAngle) {
  // The look is found by the enum's value, so `Body` values must index `kPlanetLooks` directly.
  const PlanetLook& look = kPlanetLooks[static_cast<size_t>(body)];
  // Rings behind the disc come first, so the disc hides their far half.
  if (look.rings.colour != 0) RingHalf(cr, x, y, r, look.rings, false);
  // Everything up to the restore is clipped to the disc. The face and shade cannot spill, but the
  // halo, rim and near ring half must come after the restore.
  cairo_save(cr);
  Disc(cr, x, y, r);
  cairo_clip(cr);
  PlanetFace(cr, body, look, x, y, r, lightAngle);
  Shade(cr, x, y, r, lightAngle, 1.0);
  cairo_restore(cr);
  // The halo reaches beyond the disc, so it is drawn after the clip is gone. A look with zero
  // atmosphere alpha has no air at all.
  if (look.atmosphereAlpha > 0) LitHalo(cr, x, y, r, Hex(look.atmosphere), look.atmosphereAlpha, lightAngle);
  RimLight(cr, x, y, r, lightAngle, Hex(look.rim), 0.45);
  // The near half of the rings is drawn last, so it passes in front of the disc, halo and rim.
  if (look.rings.colour != 0) RingHalf(cr, x, y, r, look.rings, true);
}

namespace {

// Oceans, greener as life returns.
void EarthSeas(cairo_t* cr, double x, double y, double r, double lightAngle, double green) {
  cairo_pattern_t* p = LitGradient(x, y, r, lightAngle);
  // Each stop moves from blue towards green by at most 70 %. With green = 1 the seas are still
  // part blue.
  AddStop(p, 0.0, Mix(Hex(0x4FB2FF), Hex(0x6FE08A), green * 0.7), 1);
  AddStop(p, 0.6, Mix(Hex(0x1E6CD0), Hex(0x2FA85A), green * 0.7), 1);
  AddStop(p, 1.0, Mix(Hex(0x0C3480), Hex(0x17603A), green * 0.7), 1);
  PaintWith(cr, p);
}

// Always the same continents, whatever the page: chains of lumps, so the
// coasts come out ragged; shallow seas glowing around the coasts.
void EarthLand(cairo_t* cr, Rng& land, double x, double y, double r, double green, const Colour& vivid) {
  struct Lump {
    double u, v, w, h;
  };
  // The lumps are fixed in the disc's own units: u and v place the centre and w and h give the
  // half-size. Neighbouring lumps overlap and merge into continents.
  constexpr Lump lumps[] = {
      {-0.5, -0.45, 0.22, 0.15}, {-0.4, -0.24, 0.16, 0.13}, {-0.31, 0.02, 0.08, 0.1},  {-0.24, 0.24, 0.13, 0.16},
      {-0.2, 0.5, 0.07, 0.14},   {0.18, -0.52, 0.2, 0.11},  {0.36, -0.32, 0.27, 0.12}, {0.22, -0.07, 0.14, 0.15},
      {0.28, 0.2, 0.16, 0.2},    {0.31, 0.45, 0.08, 0.1},   {0.74, 0.34, 0.08, 0.06},  {-0.72, 0.18, 0.05, 0.04},
      {0.64, -0.1, 0.06, 0.05},  {0.58, 0.62, 0.1, 0.05}};
  // Land spreads as the world greens: each lump grows by up to 1.7 times at green = 1.
  const double spread = 1.0 + green * 0.7;
  cairo_new_path(cr);
  for (const Lump& m : lumps) {
    // All 14 blobs share one path, and each takes 11 × 2 = 22 draws, 308 in all. The clouds that
    // follow use the same `Rng`, so changing the lumps moves every cloud.
    BlobPath(cr, land, x + m.u * r, y + m.v * r, m.w * r * spread, m.h * r * spread, 11, 0.3);
  }
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  SetSource(cr, Mix(Hex(0x7FD8FF), vivid, green), 0.35);
  cairo_set_line_width(cr, r * 0.05);
  // The wide translucent stroke goes first and keeps the path. The land fill then covers the
  // stroke's inner half, so only a glow of shallow water shows outside each coast.
  cairo_stroke_preserve(cr);
  // The land gradient runs top to bottom over the whole disc. A sandy band around 0.7 of the way
  // stands for deserts, and every stop tends to the vivid green as the world greens.
  cairo_pattern_t* p = cairo_pattern_create_linear(x, y - r, x, y + r);
  AddStop(p, 0.0, Mix(Hex(0x7CC464), vivid, green), 1);
  AddStop(p, 0.45, Mix(Hex(0x4E9A46), vivid, green), 1);
  AddStop(p, 0.7, Mix(Hex(0xB8A064), Hex(0x3CD456), green), 1);
  AddStop(p, 1.0, Mix(Hex(0x6FA852), vivid, green), 1);
  FillWith(cr, p);
}

// Forests and deserts, then the ice caps, shrinking as the world greens.
void EarthPatches(cairo_t* cr, double x, double y, double r, double green, const Colour& vivid) {
  GlowEllipse(cr, x - r * 0.44, y - r * 0.3, r * 0.14, r * 0.1, Mix(Hex(0x2E7A36), vivid, green), 0.7);
  GlowEllipse(cr, x + r * 0.26, y - r * 0.02, r * 0.12, r * 0.1, Mix(Hex(0xE0C080), vivid, green), 0.7);
  GlowEllipse(cr, x + r * 0.42, y - r * 0.34, r * 0.12, r * 0.06, Mix(Hex(0xC8B078), vivid, green), 0.5);
  // The polar caps fade from 0.9 and 0.8 alpha at green = 0 to a fifth of that at green = 1, for
  // example 0.9 × 0.2 = 0.18 for the north cap.
  GlowEllipse(cr, x, y - r * 0.98, r * 0.55, r * 0.14, Colour{1, 1, 1}, 0.9 * (1 - green * 0.8));
  GlowEllipse(cr, x, y + r * 0.98, r * 0.45, r * 0.1, Colour{1, 1, 1}, 0.8 * (1 - green * 0.8));
}

// Clouds: thin white wisps along the latitudes.
void EarthClouds(cairo_t* cr, Rng& land, double x, double y, double r, double green) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Each wisp takes four draws: latitude, start, length and alpha. A wisp starts between −0.9 r
  // and 0.5 r and is at most 0.45 r long, so it ends by 0.95 r and stays on the disc.
  for (int i = 0; i < 14; ++i) {
    const double v = land.Range(-0.85, 0.85);
    const double u = land.Range(-0.9, 0.5);
    const double len = land.Range(0.15, 0.45);
    // Clouds thin to half strength at full green.
    const double a = land.Range(0.3, 0.6) * (1 - green * 0.5);
    // Each wisp is stroked twice: a broad faint pass at 30 % of its alpha, then a thin bright core
    // over it.
    for (int k = 0; k < 2; ++k) {
      cairo_set_line_width(cr, r * (k == 0 ? 0.05 : 0.02));
      SetSource(cr, Colour{1, 1, 1}, k == 0 ? a * 0.3 : a);
      cairo_move_to(cr, x + u * r, y + v * r);
      cairo_curve_to(cr, x + (u + len * 0.3) * r, y + (v - 0.05) * r, x + (u + len * 0.7) * r,
                     y + (v + 0.05) * r, x + (u + len) * r, y + (v - 0.02) * r);
      cairo_stroke(cr);
    }
  }
}

// Living green spreading in a soft veil over everything, and the air seen
// edge-on whitening the limb.
void EarthAir(cairo_t* cr, double x, double y, double r, double green, const Colour& vivid) {
  // The green veil is skipped at zero green. Otherwise it is a wide glow, offset down and to the
  // left, whose strength grows with green.
  if (green > 0) Glow(cr, x - r * 0.2, y + r * 0.1, r * 1.6, vivid, 0.4 * green);
  // The haze ring is clear out to 0.7 r and reaches 0.55 alpha at the limb, so the air looks
  // thickest edge-on.
  cairo_pattern_t* p = cairo_pattern_create_radial(x, y, r * 0.7, x, y, r);
  const Colour haze = Mix(Hex(0xA8D8FF), Hex(0xB8FFB0), green);
  AddStop(p, 0.0, haze, 0);
  AddStop(p, 1.0, haze, 0.55);
  PaintWith(cr, p);
}

}  // namespace

void Earth(cairo_t* cr, double x, double y, double r, double lightAngle, double green) {
  const Colour vivid = Hex(0x46E85E);
  // Air first: a blue halo that the disc then covers in its middle.
  Glow(cr, x, y, r * 1.5, Mix(Hex(0x5AA8FF), vivid, green), 0.42);
  cairo_save(cr);
  Disc(cr, x, y, r);
  cairo_clip(cr);
  EarthSeas(cr, x, y, r, lightAngle, green);
  // A fixed seed gives the same continents and clouds on every page. Land and clouds share this
  // generator, so they must be drawn in this order.
  Rng land(20120115);
  EarthLand(cr, land, x, y, r, green, vivid);
  EarthPatches(cr, x, y, r, green, vivid);
  EarthClouds(cr, land, x, y, r, green);
  EarthAir(cr, x, y, r, green, vivid);
  // The shade comes after every surface layer, clouds and air included, so the night side darkens
  // all of them together.
  Shade(cr, x, y, r, lightAngle, 0.95);
  cairo_restore(cr);
  // The halo and rim light come after the restore, so they can reach past the disc's edge.
  LitHalo(cr, x, y, r, Mix(Hex(0x8CCBFF), Hex(0x9CFFA8), green), 0.8, lightAngle);
  RimLight(cr, x, y, r, lightAngle, Colour{0.85, 0.95, 1}, 0.5);
}

void BlueStar(cairo_t* cr, double x, double y, double size, double alpha) {
  // The outer wide halo, inner halo and sparkle are painted before the disc, which then covers
  // their bright centres. All of them scale with `alpha`.
  Glow(cr, x, y, size * 6, Hex(0x3D8BFF), 0.45 * alpha);
  Glow(cr, x, y, size * 2.6, Hex(0x7FC4FF), 0.8 * alpha);
  Twinkle(cr, x, y, size * 5, Hex(0xBFE4FF), 0.9 * alpha);
  cairo_save(cr);
  // The gradient's focus sits 0.3·size up and to the left, so the white core looks lit from that
  // side.
  cairo_pattern_t* p = cairo_pattern_create_radial(x - size * 0.3, y - size * 0.3, 0, x, y, size);
  AddStop(p, 0.0, Colour{1, 1, 1}, alpha);
  AddStop(p, 0.45, Hex(0x9AD8FF), alpha);
  AddStop(p, 1.0, Hex(0x2F7DF0), alpha);
  cairo_set_source(cr, p);
  Disc(cr, x, y, size);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
}

// In the flame's own frame the base sits at the origin and the tip points towards −y. The flame is
// turned by `angle`, and `bend` moves the tip sideways by bend × width.
void Flame(cairo_t* cr, double x, double y, double width, double height, double angle, double bend,
           double alpha) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  // An outer veil of red heat, then the bright tongue inside it.
  for (int layer = 0; layer < 2; ++layer) {
    // The outer red layer is wider and 10 % taller than the inner tongue, so a rim of red always
    // shows around the yellow.
    const double w = width * (layer == 0 ? 0.8 : 0.5);
    const double h = height * (layer == 0 ? 1.1 : 1.0);
    const double tip = bend * width;
    cairo_move_to(cr, -w, 0);
    cairo_curve_to(cr, -w * 1.1, -h * 0.45, tip - w * 0.3, -h * 0.75, tip, -h);
    cairo_curve_to(cr, tip + w * 0.35, -h * 0.7, w * 1.1, -h * 0.4, w, 0);
    // The last curve closes the base with a bulge 0.6·w on the +y side, which rounds the flame's
    // root.
    cairo_curve_to(cr, w * 0.6, w * 0.6, -w * 0.6, w * 0.6, -w, 0);
    cairo_close_path(cr);
    // The gradient runs from just below the base to the tip, where both layers fade to clear.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, w * 0.4, 0, -h);
    if (layer == 0) {
      AddStop(p, 0.0, Hex(0xFF8A2A), alpha * 0.45);
      AddStop(p, 0.6, Hex(0xE8401A), alpha * 0.3);
      AddStop(p, 1.0, Hex(0xB02010), 0.0);
    } else {
      AddStop(p, 0.0, Hex(0xFFF6C0), alpha);
      AddStop(p, 0.3, Hex(0xFFC23A), alpha * 0.95);
      AddStop(p, 0.7, Hex(0xFF6A1A), alpha * 0.6);
      AddStop(p, 1.0, Hex(0xD42A10), 0.0);
    }
    FillWith(cr, p);
  }
  cairo_restore(cr);
}

void Sun(cairo_t* cr, Rng& rng, double x, double y, double r, double heat) {
  // `heat` moves the Sun from golden at 0 to deep orange at 1. The same mix tints the glows, rays
  // and flames.
  const Colour hot = Mix(Hex(0xFFB23A), Hex(0xFF5A1E), heat);
  Glow(cr, x, y, r * 2.4, hot, 0.5);
  Glow(cr, x, y, r * 1.45, Mix(Hex(0xFFD36A), hot, heat), 0.65);
  // Streamers of the corona: long faint rays.
  for (int i = 0; i < 70; ++i) {
    const double a = rng.Range(0, 2 * kPi);
    const double len = r * rng.Range(0.12, 0.5);
    const double half = rng.Range(0.006, 0.02);
    cairo_move_to(cr, x + std::cos(a - half) * r, y + std::sin(a - half) * r);
    cairo_line_to(cr, x + std::cos(a) * (r + len), y + std::sin(a) * (r + len));
    cairo_line_to(cr, x + std::cos(a + half) * r, y + std::sin(a + half) * r);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(x, y, r, x, y, r + len);
    AddStop(p, 0.0, Mix(Hex(0xFFE8A0), hot, heat * 0.5), 0.2);
    AddStop(p, 1.0, hot, 0.0);
    FillWith(cr, p);
  }
  // Small flickering flames all along the limb; their size does not grow
  // without bound with the disc, so a huge Sun still has fine fire.
  const double flameScale = std::min(r, 90.0);
  // The flame count follows the radius but is clamped to 30..140. r = 100 gives 70 flames, r = 20
  // would give 14 and is raised to 30, and r = 300 is capped at 140.
  const int flames = static_cast<int>(std::clamp(r * 0.7, 30.0, 140.0));
  for (int i = 0; i < flames; ++i) {
    // Flames are evenly spaced with each one pushed forward by up to 0.8 of a step, which roughens
    // the ring without gaps or piles.
    const double a = 2 * kPi * (i + rng.Range(0.0, 0.8)) / flames;
    // Turning by a + π/2 makes the frame's −y axis point along (cos a, sin a), so every flame
    // points straight out from the limb. Each base sits at 0.97 r, so the disc drawn next hides
    // the roots.
    Flame(cr, x + std::cos(a) * r * 0.97, y + std::sin(a) * r * 0.97, flameScale * rng.Range(0.05, 0.11),
          flameScale * rng.Range(0.08, 0.24) * (1 + heat * 0.5), a + kPi / 2, rng.Range(-0.6, 0.6), 0.7);
  }
  cairo_save(cr);
  Disc(cr, x, y, r);
  cairo_clip(cr);
  cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
  AddStop(p, 0.0, Mix(Hex(0xFFFBE0), Hex(0xFFE08A), heat), 1);
  AddStop(p, 0.5, Mix(Hex(0xFFD45A), Hex(0xFFA030), heat), 1);
  AddStop(p, 0.85, Mix(Hex(0xFF9A2A), Hex(0xF05A18), heat), 1);
  AddStop(p, 1.0, Mix(Hex(0xE8601A), Hex(0xC0300E), heat), 1);
  PaintWith(cr, p);
  // A seething surface of small cells and darker lanes.
  const int cells = static_cast<int>(std::clamp(r * r / 30, 40.0, 600.0));
  const double cellSize = std::min(r, 110.0);
  for (int i = 0; i < cells; ++i) {
    const double a = rng.Range(0, 2 * kPi);
    // Taking the square root of a uniform draw spreads the cells evenly over the disc's area
    // instead of crowding them at the centre.
    const double d = r * std::sqrt(rng.Uniform());
    const double sz = cellSize * rng.Range(0.025, 0.07);
    // Just over half of the cells are bright granules. The rest are dark lanes at lower alpha.
    const bool bright = rng.Uniform() < 0.55;
    GlowEllipse(cr, x + std::cos(a) * d, y + std::sin(a) * d, sz * 1.3, sz,
                bright ? Hex(0xFFF2B0) : Hex(0xC8400E), bright ? 0.3 : 0.22);
  }
  // Brighter rim where the fire wraps round the limb.
  cairo_pattern_t* rim = cairo_pattern_create_radial(x, y, r * 0.9, x, y, r);
  // The rim glow is clear inside 0.9 r and brightens to 0.45 alpha at the limb, still within the
  // disc clip.
  AddStop(rim, 0.0, Hex(0xFFC060), 0.0);
  AddStop(rim, 1.0, Hex(0xFFE8A0), 0.45);
  PaintWith(cr, rim);
  cairo_restore(cr);
}

namespace {

// The parts of the heroine, each drawn in her own frame: the blade two units
// tall, centred on the origin, tip up.

// Stem with its little curl.
void LeafStem(cairo_t* cr) {
  // Coordinates here are in the heroine's unit frame, so a width of 0.1 is a tenth of her
  // half-height. The stem starts just inside the blade's base at y = 0.9 and curls right.
  SetSource(cr, Hex(0x2FAE48));
  cairo_set_line_width(cr, 0.1);
  cairo_move_to(cr, 0, 0.9);
  cairo_curve_to(cr, 0.02, 1.2, 0.2, 1.35, 0.3, 1.22);
  cairo_curve_to(cr, 0.38, 1.12, 0.26, 1.04, 0.2, 1.12);
  cairo_stroke(cr);
}

// Two small leaflets held open.
void LeafArms(cairo_t* cr) {
  // `side` takes only −1 and 1, which mirrors the same leaflet to the left and right. Each leaflet
  // is a unit lens shape, scaled to 0.2 by 0.36 and tipped outward by 1.05 radians.
  for (int side = -1; side <= 1; side += 2) {
    cairo_save(cr);
    cairo_translate(cr, side * 0.42, 0.55);
    cairo_rotate(cr, side * 1.05);
    cairo_scale(cr, 0.2, 0.36);
    cairo_move_to(cr, 0, -1);
    cairo_curve_to(cr, 0.9, -0.5, 0.7, 0.6, 0, 1);
    cairo_curve_to(cr, -0.7, 0.6, -0.9, -0.5, 0, -1);
    SetSource(cr, Hex(0x52DA5E));
    cairo_fill(cr);
    cairo_restore(cr);
  }
}

// The blade: pointed tip up, a round base.
void LeafBlade(cairo_t* cr) {
  // The blade is slightly asymmetric: the tip leans to x = 0.04 and the right side bulges further,
  // so she doesn't look stamped out.
  cairo_move_to(cr, 0.04, -1.0);
  cairo_curve_to(cr, 0.5, -0.72, 0.72, 0.35, 0.02, 0.95);
  cairo_curve_to(cr, -0.66, 0.42, -0.6, -0.6, 0.04, -1.0);
  cairo_close_path(cr);
  cairo_pattern_t* fill = cairo_pattern_create_linear(-0.5, -0.8, 0.5, 0.9);
  AddStop(fill, 0.0, Hex(0xC8FF8A), 1);
  AddStop(fill, 0.35, Hex(0x5CEB5A), 1);
  AddStop(fill, 0.8, Hex(0x22B84A), 1);
  AddStop(fill, 1.0, Hex(0x168A3C), 1);
  FillWith(cr, fill, true);
  // The dark outline is stroked over the same blade path after the gradient fill.
  SetSource(cr, Hex(0x0F6E30), 0.8);
  cairo_set_line_width(cr, 0.05);
  cairo_stroke(cr);
}

void LeafVeins(cairo_t* cr) {
  SetSource(cr, Hex(0xE6FFB8), 0.7);
  cairo_set_line_width(cr, 0.045);
  cairo_move_to(cr, 0.02, 0.88);
  cairo_curve_to(cr, 0.0, 0.3, 0.02, -0.4, 0.04, -0.86);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 0.03);
  // Three pairs of side veins start on the midrib at y = −0.43, −0.21 and 0.01. They slant up and
  // outward to reach 0.26, 0.30 and 0.34 from the centre, so the lower veins spread wider. All of
  // them are stroked in one call.
  for (int i = 0; i < 3; ++i) {
    const double vy = -0.55 + i * 0.22;
    for (int side = -1; side <= 1; side += 2) {
      cairo_move_to(cr, 0.02, vy + 0.12);
      cairo_line_to(cr, side * (0.26 + 0.04 * i), vy - 0.06);
    }
  }
  cairo_stroke(cr);
}

// An open eye: its size and the glint of light in it.
struct EyeShape {
  // rx and ry are the eye's half-width and half-height in leaf units. The glint is placed relative
  // to the eye's centre.
  double rx, ry;
  double glintX, glintY, glintR, glintAlpha;
};
constexpr EyeShape kOpenEye{0.06, 0.08, 0.02, -0.03, 0.022, 0.9};
constexpr EyeShape kWideEye{0.075, 0.1, 0.025, -0.035, 0.03, 0.95};

// An open eye with its glint, raised by `up`; the source is left at `ink`.
void OpenEye(cairo_t* cr, double cx, double cy, double up, const EyeShape& eye, Colour ink) {
  cairo_save(cr);
  // The unit disc is built under the scale and the scale is then restored. The fill therefore uses
  // the ellipse outline while later strokes keep normal widths. The fill uses whatever source is
  // current, so the caller must have set the ink.
  cairo_translate(cr, cx, cy - up);
  cairo_scale(cr, eye.rx, eye.ry);
  Disc(cr, 0, 0, 1);
  cairo_restore(cr);
  cairo_fill(cr);
  SetSource(cr, Colour{1, 1, 1}, eye.glintAlpha);
  Disc(cr, cx + eye.glintX, cy + eye.glintY - up, eye.glintR);
  cairo_fill(cr);
  SetSource(cr, ink);
}

// Her eyes sit low on the blade, shifted by where she looks.
void LeafEyes(cairo_t* cr, const Leaf& leaf, double ex, Colour ink) {
  // The ink set here fills the first open eye. `OpenEye` resets the source to ink after its white
  // glint, which is needed for the second eye's fill.
  SetSource(cr, ink);
  cairo_set_line_width(cr, 0.055);
  for (int side = -1; side <= 1; side += 2) {
    // Both eyes sit 0.17 either side of `ex`, which is set by where she looks, and low on the
    // blade at y = 0.3.
    const double cx = ex + side * 0.17;
    const double cy = 0.3;
    const double up = leaf.eyes == Eyes::LookUp ? 0.04 : 0;
    switch (leaf.eyes) {
      case Eyes::Open:
      case Eyes::LookUp:
        OpenEye(cr, cx, cy, up, kOpenEye, ink);
        break;
      case Eyes::Wide:
        OpenEye(cr, cx, cy, 0, kWideEye, ink);
        break;
      case Eyes::Closed:
        // With y down, this arc is the lower half of a small circle, a downward curve of a happily
        // shut eye.
        cairo_arc(cr, cx, cy - 0.03, 0.07, 0.25, kPi - 0.25);
        cairo_stroke(cr);
        break;
      case Eyes::Sad:
        // Drawn counter-clockwise from −0.35 to −π + 0.35, this arc is an upper arch set 0.06
        // lower, which reads as a drooping eye.
        cairo_arc_negative(cr, cx, cy + 0.06, 0.07, -0.35, -kPi + 0.35);
        cairo_stroke(cr);
        break;
    }
  }
}

void LeafBlush(cairo_t* cr, double ex) {
  SetSource(cr, Hex(0xFF9AA8), 0.45);
  for (int side = -1; side <= 1; side += 2) {
    cairo_save(cr);
    // The cheeks sit 0.29 either side of the gaze point, just below and outside the eyes, as flat
    // ellipses 0.08 by 0.045.
    cairo_translate(cr, ex + side * 0.29, 0.43);
    cairo_scale(cr, 0.08, 0.045);
    Disc(cr, 0, 0, 1);
    cairo_restore(cr);
    cairo_fill(cr);
  }
}

void LeafTear(cairo_t* cr, double ex) {
  SetSource(cr, Hex(0xBFEAFF), 0.95);
  // The drop has its point at the top, at y = 0.42, and its rounded bottom at y = 0.6, under her
  // right-hand eye.
  cairo_move_to(cr, ex + 0.2, 0.42);
  cairo_curve_to(cr, ex + 0.26, 0.52, ex + 0.27, 0.58, ex + 0.2, 0.6);
  cairo_curve_to(cr, ex + 0.13, 0.58, ex + 0.14, 0.52, ex + 0.2, 0.42);
  cairo_fill(cr);
}

}  // namespace

void Heroine(cairo_t* cr, const Leaf& leaf) {
  const double s = leaf.size;
  if (leaf.glow > 0) {
    // The glows are drawn in page units before her transform, with radii of 3.2 and 1.7 times her
    // size. A zero `glow` skips them.
    Glow(cr, leaf.x, leaf.y, s * 3.2, Hex(0x8CFF7A), 0.35 * leaf.glow);
    Glow(cr, leaf.x, leaf.y, s * 1.7, Hex(0xD8FFB0), 0.35 * leaf.glow);
  }
  cairo_save(cr);
  cairo_translate(cr, leaf.x, leaf.y);
  cairo_rotate(cr, leaf.angle);
  // After this scale every part draws in her unit frame: the blade spans y from −1 to 1, so `size`
  // is her half-height in pixels.
  cairo_scale(cr, s, s);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // The drawing order sets the layers: stem and leaflets first, so the blade covers their roots,
  // then veins, eyes, blush and tear on top.
  LeafStem(cr);
  if (leaf.arms) LeafArms(cr);
  LeafBlade(cr);
  LeafVeins(cr);
  // `look` shifts the whole face sideways by 0.08 per unit, and the eyes, blush and tear share
  // that offset.
  const double ex = leaf.look * 0.08;
  LeafEyes(cr, leaf, ex, Hex(0x0B3A1A));
  if (leaf.blush) LeafBlush(cr, ex);
  if (leaf.tear) LeafTear(cr, ex);
  cairo_restore(cr);
}

namespace {

// The capsule's shell is an ellipse this much flatter than long.
constexpr double kShellAspect = 0.66;

// The outline of the shell as the current path, in the capsule's own frame.
void ShellPath(cairo_t* cr, double s) {
  cairo_save(cr);
  // The y scale of s·kShellAspect makes the shell 2s long and 1.32s tall. The path survives the
  // restore, but the line width and later drawing return to capsule units.
  cairo_scale(cr, s, s * kShellAspect);
  // The path is cleared first, so the shell outline is the only sub-path in it.
  cairo_new_path(cr);
  Disc(cr, 0, 0, 1);
  cairo_restore(cr);
}

void ClipToShell(cairo_t* cr, double s) {
  ShellPath(cr, s);
  cairo_clip(cr);
}

// A faint wake of sparkles behind the capsule, against its heading.
void Wake(cairo_t* cr, const Pod& pod) {
  const double s = pod.size;
  cairo_save(cr);
  cairo_translate(cr, pod.x, pod.y);
  // `Wake` runs outside `Capsule`'s transform, so it repeats the same mirror-then-rotate steps to
  // stay behind the capsule in either facing.
  if (pod.facingLeft) cairo_scale(cr, -1, 1);
  cairo_rotate(cr, pod.angle);
  cairo_pattern_t* p = cairo_pattern_create_linear(-s * 0.8, 0, -s * 0.8 - pod.trail, 0);
  AddStop(p, 0.0, Hex(0xB8FFC8), 0.45);
  AddStop(p, 1.0, Hex(0x6FB8FF), 0.0);
  cairo_move_to(cr, -s * 0.7, -s * 0.42);
  // The wake starts at ±0.42s just behind the left cap and narrows to a point `trail` beyond
  // −0.8s, where its gradient has faded to clear.
  cairo_curve_to(cr, -s - pod.trail * 0.4, -s * 0.3, -s - pod.trail * 0.7, -s * 0.06, -s * 0.8 - pod.trail, 0);
  cairo_curve_to(cr, -s - pod.trail * 0.7, s * 0.06, -s - pod.trail * 0.4, s * 0.3, -s * 0.7, s * 0.42);
  cairo_close_path(cr);
  FillWith(cr, p);
  cairo_restore(cr);
}

// Inside the glass: a dim green-blue hollow.
void Hollow(cairo_t* cr, double s) {
  ShellPath(cr, s);
  cairo_pattern_t* p = cairo_pattern_create_radial(0, s * 0.1, 0, 0, 0, s);
  AddStop(p, 0.0, Hex(0x2E6A6A), 0.95);
  AddStop(p, 1.0, Hex(0x0E1E34), 0.95);
  FillWith(cr, p);
}

// Seeds lying at the bottom of the shell; always the same heap.
void Seeds(cairo_t* cr, double s) {
  cairo_save(cr);
  ClipToShell(cr, s);
  // The fixed seed gives the same heap of nine seeds on every page, whatever the shared `Rng` has
  // done.
  Rng seedRng(42);
  for (int i = 0; i < 9; ++i) {
    const double sx = seedRng.Range(-0.62, 0.62) * s;
    // Seeds lie between 0.34s and 0.56s below the centre, raised by up to 0.18s of their distance
    // from the middle. A seed at the edge, |sx| = 0.62s, is lifted by about 0.11s, which follows
    // the shell's curved floor.
    const double sy = (0.34 + seedRng.Range(0.0, 0.22) - std::abs(sx / s) * 0.18) * s;
    cairo_save(cr);
    cairo_translate(cr, sx, sy);
    cairo_rotate(cr, seedRng.Range(-1.2, 1.2));
    cairo_scale(cr, s * 0.09, s * 0.055);
    Disc(cr, 0, 0, 1);
    cairo_restore(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(sx - s * 0.03, sy - s * 0.03, 0, sx, sy, s * 0.1);
    const bool pale = seedRng.Uniform() < 0.5;
    AddStop(p, 0.0, pale ? Hex(0xF2DFB0) : Hex(0xC89460), 1);
    AddStop(p, 1.0, pale ? Hex(0x9C7A48) : Hex(0x6A4424), 1);
    FillWith(cr, p);
  }
  cairo_restore(cr);
}

// Shoots of her own growth, curling out from her stem along the glass.
void Tendrils(cairo_t* cr, double s, double t) {
  cairo_save(cr);
  ClipToShell(cr, s);
  const Colour shoot = Hex(0x4CD860);
  // All four vines grow from the stem's base near (0, 0.3s). `t` scales only their sideways and
  // upward reach, so at t = 0 they lie along the centre line and at t = 1 they curl out to about
  // 0.75s.
  Vine(cr, 0, s * 0.3, -s * 0.5 * t, s * 0.5, -s * 0.75 * t, -s * 0.1 * t, s * 0.035, shoot, 4);
  Vine(cr, 0, s * 0.3, s * 0.5 * t, s * 0.55, s * 0.72 * t, -s * 0.05 * t, s * 0.035, shoot, 4);
  Vine(cr, 0, s * 0.32, -s * 0.3 * t, s * 0.7, -s * 0.5 * t, s * 0.52, s * 0.03, shoot, 3);
  Vine(cr, 0, s * 0.32, s * 0.25 * t, s * 0.7, s * 0.45 * t, s * 0.55, s * 0.03, shoot, 3);
  cairo_restore(cr);
}

// Her, standing in the middle: inside the shell while it is whole, rising out
// of it when it bursts.
void Passenger(cairo_t* cr, const Pod& pod) {
  const double s = pod.size;
  // She is a copy of the pod's leaf, so her face and glow come from there, while size and place
  // are set in the capsule's frame.
  Leaf inner = pod.leaf;
  inner.size = s * 0.36 * pod.leafScale;
  inner.x = 0;
  // She rises with the crack: with leafScale = 1 and crack = 1 she stands 0.46s above the centre,
  // clear of the broken rim.
  inner.y = -s * (0.06 * pod.leafScale + 0.4 * pod.crack);
  cairo_save(cr);
  // Below the burst threshold she is clipped inside the glass. From 0.5 on she may rise past it,
  // and the same threshold makes `Capsule` draw her last.
  if (pod.crack < 0.5) ClipToShell(cr, s);
  // Turning back by 60 % of the capsule's tilt keeps her more upright than the shell she rides in.
  cairo_rotate(cr, -pod.angle * 0.6);
  Heroine(cr, inner);
  cairo_restore(cr);
}

// Once she bursts out, the upper half of the glass is gone: what is left ends
// in this jagged edge.
void BrokenEdge(cairo_t* cr, double s) {
  cairo_move_to(cr, -s * 1.2, -s * 0.05);
  // The eleven teeth are heights in shell units, scaled by the shell aspect. They are spaced
  // evenly from −0.9s to 0.9s, 0.18s apart.
  constexpr double teeth[] = {-0.2, 0.05, -0.28, 0.0, -0.18, 0.08, -0.3, -0.02, -0.15, 0.04, -0.24};
  const int n = static_cast<int>(std::size(teeth));
  for (int i = 0; i < n; ++i) {
    cairo_line_to(cr, s * (-0.9 + 1.8 * i / (n - 1)), s * teeth[i] * kShellAspect);
  }
  // The edge starts and ends 1.2s out at both sides, beyond the shell, so it fully crosses the
  // outline. The path is left open for the caller to close or stroke.
  cairo_line_to(cr, s * 1.2, -s * 0.05);
}

// Keeps drawing to what is left of the glass once it has burst.
void ClipToBrokenShell(cairo_t* cr, double s) {
  cairo_new_path(cr);
  BrokenEdge(cr, s);
  // The jagged edge is closed downward to y = s, so the clip keeps only the lower glass under the
  // break.
  cairo_line_to(cr, s * 1.2, s);
  cairo_line_to(cr, -s * 1.2, s);
  cairo_close_path(cr);
  cairo_clip(cr);
}

// The glass: a bluish sheen and a bright window highlight.
void Glass(cairo_t* cr, double s, bool bursting) {
  cairo_save(cr);
  if (bursting) ClipToBrokenShell(cr, s);
  ShellPath(cr, s);
  cairo_pattern_t* sheen = cairo_pattern_create_radial(-s * 0.3, -s * 0.3, s * 0.1, 0, 0, s * 1.05);
  AddStop(sheen, 0.0, Hex(0xDFF6FF), 0.12);
  AddStop(sheen, 0.7, Hex(0x9BD2FF), 0.10);
  AddStop(sheen, 1.0, Hex(0xBFE6FF), 0.45);
  FillWith(cr, sheen);
  cairo_save(cr);
  cairo_scale(cr, s, s * kShellAspect);
  // The even-odd rule fills only the sliver between a disc of 0.94 and a slightly smaller disc
  // shifted down and right. This leaves a thin crescent along the upper left, which the linear
  // gradient fades into the window highlight.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  Disc(cr, 0, 0, 0.94);
  Disc(cr, 0.07, 0.12, 0.92);
  cairo_pattern_t* window = cairo_pattern_create_linear(-0.6, -0.75, -0.1, -0.1);
  AddStop(window, 0.0, Colour{1, 1, 1}, 0.6);
  AddStop(window, 1.0, Colour{1, 1, 1}, 0.0);
  FillWith(cr, window);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_restore(cr);
  // A small bright glint sits on that crescent. When the shell is bursting it is cut by the
  // broken-glass clip like the sheen.
  Glow(cr, -s * 0.5, -s * kShellAspect * 0.62, s * 0.12, Colour{1, 1, 1}, 0.8);
  cairo_restore(cr);
}

// Bronze caps at both ends, like the husk of a seed.
void EndCaps(cairo_t* cr, double s) {
  for (int side = -1; side <= 1; side += 2) {
    cairo_save(cr);
    // The clip is set again for each side inside its own save, so each cap is the part of a 0.38s
    // wide band that falls inside the shell. The left cap spans −1.1s to −0.72s and the right cap
    // 0.72s to 1.1s.
    ClipToShell(cr, s);
    cairo_rectangle(cr, side < 0 ? -s * 1.1 : s * 0.72, -s, s * 0.38, s * 2);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, -s * kShellAspect, 0, s * kShellAspect);
    AddStop(p, 0.0, Hex(0xF2C98A), 1);
    AddStop(p, 0.45, Hex(0xB87A3A), 1);
    AddStop(p, 1.0, Hex(0x4E2E16), 1);
    FillWith(cr, p);
    SetSource(cr, Hex(0xFFE2B0), 0.8);
    cairo_set_line_width(cr, std::max(0.8, s * 0.03));
    // A bright seam marks each cap's inner edge at ±0.72s, and three rivets sit at ±0.8s, spaced
    // 0.2s apart.
    cairo_move_to(cr, side * s * 0.72, -s);
    cairo_line_to(cr, side * s * 0.72, s);
    cairo_stroke(cr);
    for (int k = -1; k <= 1; ++k) {
      SetSource(cr, Hex(0xFFE8C0), 0.8);
      Disc(cr, side * s * 0.8, k * s * 0.2, std::max(0.6, s * 0.025));
      cairo_fill(cr);
    }
    cairo_restore(cr);
  }
}

// A short stalk at the right cap: it is a seed after all.
void Stalk(cairo_t* cr, double s) {
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, std::max(1.0, s * 0.06));
  SetSource(cr, Hex(0x8A5A2A));
  // The stalk starts just inside the right cap's tip and curls up and out. The mirroring in
  // `Capsule` moves it with the facing.
  cairo_move_to(cr, s * 0.98, 0);
  cairo_curve_to(cr, s * 1.12, -s * 0.02, s * 1.18, -s * 0.12, s * 1.14, -s * 0.2);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// The pale rim of the glass, and the bright broken edge once it has burst.
void Rim(cairo_t* cr, double s, bool bursting) {
  cairo_save(cr);
  // Once bursting, the pale outline is drawn only below the break, so the missing upper glass
  // loses its rim as well.
  if (bursting) ClipToBrokenShell(cr, s);
  ShellPath(cr, s);
  SetSource(cr, Hex(0xCFEFFF), 0.75);
  cairo_set_line_width(cr, std::max(0.8, s * 0.035));
  cairo_stroke(cr);
  cairo_restore(cr);
  if (!bursting) return;
  cairo_save(cr);
  // The bright broken edge is clipped to the shell, so its 1.2s run-outs past each side are
  // trimmed to the glass.
  ClipToShell(cr, s);
  cairo_new_path(cr);
  BrokenEdge(cr, s);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, std::max(0.8, s * 0.03));
  SetSource(cr, Colour{1, 1, 1}, 0.9);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Cracks running over the glass from where she pushes.
void Cracks(cairo_t* cr, double s, double crack) {
  // A fixed seed keeps every crack on the same course, and its draws do not depend on `crack`. As
  // `crack` grows, the same cracks only lengthen.
  Rng cracks(7);
  cairo_set_line_width(cr, std::max(0.7, s * 0.025));
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (int i = 0; i < 6; ++i) {
    double cx = cracks.Range(-0.15, 0.15) * s;
    double cy = -s * 0.55;
    // The six directions fan out by 0.55 radians apiece around straight up: −π/2 ± 1.375 at the
    // outermost.
    const double dir = -kPi / 2 + (i - 2.5) * 0.55;
    cairo_move_to(cr, cx, cy);
    for (int k = 0; k < 4; ++k) {
      const double len = s * 0.16 * crack;
      // Each of four steps goes 0.16s·crack against `dir`, with its own ±0.6 wobble. From the
      // start near the top, at −0.55s, the cracks run down across the glass.
      cx += std::cos(dir + cracks.Range(-0.6, 0.6)) * len * -1;
      cy += std::sin(dir + cracks.Range(-0.6, 0.6)) * len * -1;
      cairo_line_to(cr, cx, cy);
    }
    SetSource(cr, Colour{1, 1, 1}, 0.85);
    cairo_stroke(cr);
  }
  // A glow grows from the start of the cracks as `crack` rises, in both radius and strength.
  Glow(cr, 0, -s * 0.5, s * 0.9 * crack, Hex(0xE8FFC8), 0.6 * crack);
}

}  // namespace

void Capsule(cairo_t* cr, const Pod& pod) {
  const double s = pod.size;
  // The 0.5 threshold matches the clip test in `Passenger`. Below it the shell is whole and she is
  // clipped inside it; from it on, the glass is broken and she is drawn on top.
  const bool bursting = pod.crack >= 0.5;
  if (pod.trail > 0) Wake(cr, pod);
  // A leaf with zero glow gets a fully clear halo here.
  Glow(cr, pod.x, pod.y, s * 2.2, Hex(0x8CFFB0), 0.22 * pod.leaf.glow);
  cairo_save(cr);
  cairo_translate(cr, pod.x, pod.y);
  if (pod.facingLeft) cairo_scale(cr, -1, 1);
  cairo_rotate(cr, pod.angle);
  // The layers run from back to front: hollow, seeds, shoots, a passenger inside an unbroken
  // shell, glass, caps, stalk, rim and cracks. A passenger who has burst out comes last, above
  // everything else.
  Hollow(cr, s);
  if (pod.seeds) Seeds(cr, s);
  if (pod.tendrils > 0) Tendrils(cr, s, pod.tendrils);
  if (!bursting) Passenger(cr, pod);
  Glass(cr, s, bursting);
  EndCaps(cr, s);
  Stalk(cr, s);
  Rim(cr, s, bursting);
  if (pod.crack > 0) Cracks(cr, s, pod.crack);
  if (bursting) Passenger(cr, pod);
  cairo_restore(cr);
}

void Hill(cairo_t* cr, double baseY, double amplitude, double phase, double wavelength, Colour top,
          Colour bottom) {
  // The outline starts and ends 2 pixels outside the cell, below and at the sides, so no edge of
  // the filled shape shows.
  cairo_move_to(cr, -2, kCellHeight + 2);
  for (int x = -2; x <= kCellWidth + 2; x += 4) {
    // One full main wave spans `wavelength` pixels. A faster wave at 2.3 times the frequency gives
    // 30 % of the height, so crests vary, and samples every 4 pixels keep the polyline smooth.
    const double t = (x + phase) / wavelength * 2 * kPi;
    cairo_line_to(cr, x, baseY - amplitude * (std::sin(t) * 0.7 + std::sin(t * 2.3 + 1.3) * 0.3));
  }
  cairo_line_to(cr, kCellWidth + 2, kCellHeight + 2);
  cairo_close_path(cr);
  // The gradient starts at the highest a crest can reach, baseY − amplitude, and ends at the
  // cell's bottom.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, baseY - amplitude, 0, kCellHeight);
  AddStop(p, 0.0, top, 1);
  AddStop(p, 1.0, bottom, 1);
  FillWith(cr, p);
}

void Cloud(cairo_t* cr, double x, double y, double w, Colour colour, double alpha) {
  cairo_save(cr);
  // Puffs are first drawn opaque in a group. Their overlaps then add no extra density, and the
  // single `paint_with_alpha` at the end fades the whole cloud evenly.
  cairo_push_group(cr);
  SetSource(cr, colour);
  constexpr double puffs[][3] = {{-0.32, 0.06, 0.17}, {-0.12, -0.08, 0.24}, {0.14, -0.03, 0.21},
                                 {0.34, 0.08, 0.14},  {0.0, 0.1, 0.18},    {-0.2, 0.14, 0.12},
                                 {0.2, 0.13, 0.12}};
  for (const auto& p : puffs) {
    // Puff offsets and radii are fractions of the cloud's width `w`, around the centre (x, y).
    Disc(cr, x + p[0] * w, y + p[1] * w, p[2] * w);
    cairo_fill(cr);
  }
  // Shaded underside.
  cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y - w * 0.3, 0, y + w * 0.25);
  AddStop(p, 0.0, Colour{1, 1, 1}, 0.3);
  AddStop(p, 0.6, colour, 0.0);
  AddStop(p, 1.0, Mix(colour, Colour{0.3, 0.3, 0.5}, 0.4), 0.6);
  PaintWith(cr, p);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

void Tree(cairo_t* cr, double x, double y, double h, Colour leaves, Colour trunk) {
  SetSource(cr, trunk);
  // The trunk is a trapezoid 0.12h wide at the ground, narrowing to 0.07h at half height, where
  // the crown covers it.
  cairo_move_to(cr, x - h * 0.06, y);
  cairo_line_to(cr, x - h * 0.035, y - h * 0.5);
  cairo_line_to(cr, x + h * 0.035, y - h * 0.5);
  cairo_line_to(cr, x + h * 0.06, y);
  cairo_close_path(cr);
  cairo_fill(cr);
  constexpr double puffs[][3] = {{0, -0.72, 0.26}, {-0.2, -0.55, 0.2}, {0.2, -0.56, 0.2}, {0, -0.5, 0.2}};
  cairo_pattern_t* p = cairo_pattern_create_radial(x - h * 0.1, y - h * 0.8, 0, x, y - h * 0.6, h * 0.5);
  AddStop(p, 0.0, Mix(leaves, Colour{1, 1, 0.8}, 0.35), 1);
  AddStop(p, 1.0, Mix(leaves, Colour{0, 0.1, 0.05}, 0.45), 1);
  // The four crown puffs form one path and take one fill, so the gradient lit from the upper left
  // runs unbroken across the whole crown.
  for (const auto& q : puffs) Disc(cr, x + q[0] * h, y + q[1] * h, q[2] * h);
  FillWith(cr, p);
}

void Flower(cairo_t* cr, double x, double y, double r, Colour petals) {
  SetSource(cr, Hex(0x2E8A3A));
  cairo_set_line_width(cr, std::max(0.6, r * 0.25));
  // (x, y) is the centre of the flower's head. The stem hangs 3r below it and is drawn first, so
  // the head covers its top.
  cairo_move_to(cr, x, y);
  cairo_line_to(cr, x, y + r * 3);
  cairo_stroke(cr);
  SetSource(cr, petals);
  for (int i = 0; i < 5; ++i) {
    const double a = i * 2 * kPi / 5;
    // Five petals sit at 72° steps, 0.7r from the centre with radius 0.55r, so neighbours overlap
    // and the yellow centre covers their inner ends.
    Disc(cr, x + std::cos(a) * r * 0.7, y + std::sin(a) * r * 0.7, r * 0.55);
    cairo_fill(cr);
  }
  SetSource(cr, Hex(0xFFE066));
  Disc(cr, x, y, r * 0.4);
  cairo_fill(cr);
}

void Person(cairo_t* cr, double x, double y, double h, Colour colour, double armLeft, double armRight) {
  cairo_save(cr);
  SetSource(cr, colour);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Legs.
  cairo_set_line_width(cr, h * 0.09);
  // (x, y) is where the feet stand and h is the full height. The legs reach up to 0.4h and the
  // coat from 0.36h to 0.74h.
  cairo_move_to(cr, x - h * 0.06, y - h * 0.02);
  cairo_line_to(cr, x - h * 0.05, y - h * 0.4);
  cairo_move_to(cr, x + h * 0.06, y - h * 0.02);
  cairo_line_to(cr, x + h * 0.05, y - h * 0.4);
  cairo_stroke(cr);
  // Body: a soft rounded coat.
  cairo_move_to(cr, x - h * 0.15, y - h * 0.36);
  cairo_curve_to(cr, x - h * 0.15, y - h * 0.62, x - h * 0.12, y - h * 0.74, x, y - h * 0.74);
  cairo_curve_to(cr, x + h * 0.12, y - h * 0.74, x + h * 0.15, y - h * 0.62, x + h * 0.15, y - h * 0.36);
  cairo_close_path(cr);
  cairo_fill(cr);
  // Arms, at angles from hanging down (0) to straight up (pi).
  cairo_set_line_width(cr, h * 0.075);
  const double sx = h * 0.12;
  const double sy = y - h * 0.68;
  const double len = h * 0.34;
  cairo_move_to(cr, x - sx, sy);
  // An arm angle of 0 hangs straight down and π points straight up. The left arm subtracts its
  // sine and the right arm adds it, so both swing outward: π/2 holds each arm out level to its
  // side.
  cairo_line_to(cr, x - sx - std::sin(armLeft) * len, sy + std::cos(armLeft) * len);
  cairo_move_to(cr, x + sx, sy);
  cairo_line_to(cr, x + sx + std::sin(armRight) * len, sy + std::cos(armRight) * len);
  cairo_stroke(cr);
  // The head's centre is at 0.87h with radius 0.12h, so its top is at 0.99h.
  Disc(cr, x, y - h * 0.87, h * 0.12);
  cairo_fill(cr);
  cairo_restore(cr);
}

void Deer(cairo_t* cr, double x, double y, double h, Colour colour, bool facingLeft) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  // Mirroring comes before the height scale, so a left-facing deer is the same unit drawing
  // flipped about x.
  if (facingLeft) cairo_scale(cr, -1, 1);
  // In the unit frame the hooves stand at y = 0 and the antlers reach y = −1.3, so the deer is
  // about 1.3h tall.
  cairo_scale(cr, h, h);
  SetSource(cr, colour);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 0.06);
  // Legs.
  constexpr double legs[][2] = {{-0.32, -0.02}, {-0.22, 0.0}, {0.2, 0.0}, {0.3, -0.02}};
  for (const auto& l : legs) {
    cairo_move_to(cr, l[0], -0.45);
    cairo_line_to(cr, l[0] + l[1], 0);
  }
  cairo_stroke(cr);
  // Body.
  cairo_save(cr);
  cairo_translate(cr, 0, -0.52);
  cairo_scale(cr, 0.42, 0.16);
  Disc(cr, 0, 0, 1);
  cairo_restore(cr);
  cairo_fill(cr);
  // Neck and head.
  cairo_move_to(cr, 0.26, -0.6);
  cairo_line_to(cr, 0.4, -0.9);
  cairo_line_to(cr, 0.5, -0.88);
  cairo_line_to(cr, 0.4, -0.5);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_save(cr);
  cairo_translate(cr, 0.5, -0.92);
  cairo_rotate(cr, 0.35);
  cairo_scale(cr, 0.13, 0.07);
  Disc(cr, 0, 0, 1);
  cairo_restore(cr);
  cairo_fill(cr);
  // Ears and small antlers.
  cairo_set_line_width(cr, 0.035);
  cairo_move_to(cr, 0.42, -0.98);
  cairo_line_to(cr, 0.36, -1.03);
  cairo_move_to(cr, 0.46, -0.99);
  cairo_line_to(cr, 0.44, -1.2);
  cairo_line_to(cr, 0.38, -1.3);
  cairo_move_to(cr, 0.44, -1.12);
  cairo_line_to(cr, 0.52, -1.2);
  cairo_stroke(cr);
  // Tail.
  cairo_move_to(cr, -0.4, -0.6);
  cairo_line_to(cr, -0.48, -0.66);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void Bird(cairo_t* cr, double x, double y, double w, Colour colour) {
  SetSource(cr, colour);
  // (x, y) is the point where the wings meet. The top and bottom curves make a gull-like shape 2w
  // wide, with wing tips 0.15w above that point.
  cairo_move_to(cr, x - w, y - w * 0.15);
  cairo_curve_to(cr, x - w * 0.5, y - w * 0.5, x - w * 0.2, y - w * 0.3, x, y);
  cairo_curve_to(cr, x + w * 0.2, y - w * 0.3, x + w * 0.5, y - w * 0.5, x + w, y - w * 0.15);
  cairo_curve_to(cr, x + w * 0.5, y - w * 0.3, x + w * 0.2, y - w * 0.1, x, y + w * 0.12);
  cairo_curve_to(cr, x - w * 0.2, y - w * 0.1, x - w * 0.5, y - w * 0.3, x - w, y - w * 0.15);
  cairo_fill(cr);
}

void Rabbit(cairo_t* cr, double x, double y, double h, Colour colour) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  // In the unit frame the rabbit sits on y = 0 facing right: the body is centred at −0.28, the
  // head sits forward at x = 0.3, and the tail sticks out at the back.
  cairo_scale(cr, h, h);
  SetSource(cr, colour);
  cairo_save(cr);
  cairo_translate(cr, 0, -0.28);
  cairo_scale(cr, 0.36, 0.28);
  Disc(cr, 0, 0, 1);
  cairo_restore(cr);
  cairo_fill(cr);
  Disc(cr, 0.3, -0.58, 0.2);
  cairo_fill(cr);
  for (int k = 0; k < 2; ++k) {
    cairo_save(cr);
    cairo_translate(cr, 0.26 + k * 0.12, -0.92);
    cairo_rotate(cr, -0.2 + k * 0.35);
    cairo_scale(cr, 0.07, 0.24);
    Disc(cr, 0, 0, 1);
    cairo_restore(cr);
    cairo_fill(cr);
  }
  Disc(cr, -0.36, -0.3, 0.1);
  cairo_fill(cr);
  cairo_restore(cr);
}

void Vine(cairo_t* cr, double x0, double y0, double x1, double y1, double x2, double y2, double width,
          Colour colour, int leaves) {
  // Quadratic curve written as a cubic.
  const double c1x = x0 + (x1 - x0) * 2 / 3;
  const double c1y = y0 + (y1 - y0) * 2 / 3;
  const double c2x = x2 + (x1 - x2) * 2 / 3;
  const double c2y = y2 + (y1 - y2) * 2 / 3;
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, width);
  SetSource(cr, Mix(colour, Colour{0, 0.15, 0.05}, 0.35));
  cairo_move_to(cr, x0, y0);
  cairo_curve_to(cr, c1x, c1y, c2x, c2y, x2, y2);
  cairo_stroke(cr);
  for (int i = 1; i <= leaves; ++i) {
    // Leaves sit at equal steps of t that never touch the ends. Three leaves go at t = 0.25, 0.5
    // and 0.75.
    const double t = static_cast<double>(i) / (leaves + 1);
    const double u = 1 - t;
    const double px = u * u * x0 + 2 * u * t * x1 + t * t * x2;
    const double py = u * u * y0 + 2 * u * t * y1 + t * t * y2;
    // The quadratic's derivative gives the stem's direction there, so each leaf is angled 0.9
    // radians off the stem, to the left and right alternately.
    const double dx = 2 * u * (x1 - x0) + 2 * t * (x2 - x1);
    const double dy = 2 * u * (y1 - y0) + 2 * t * (y2 - y1);
    const double along = std::atan2(dy, dx);
    const double side = (i % 2 == 0) ? 1.0 : -1.0;
    // Leaves shrink along the vine, from 2.6 widths near the start to 1.4 at the end.
    const double leafSize = width * (2.6 - 1.2 * t);
    cairo_save(cr);
    cairo_translate(cr, px, py);
    cairo_rotate(cr, along + side * 0.9);
    // Moving out by the leaf's own length puts the ellipse's base on the stem instead of centring
    // the leaf on it.
    cairo_translate(cr, leafSize, 0);
    cairo_scale(cr, leafSize, leafSize * 0.5);
    Disc(cr, 0, 0, 1);
    cairo_restore(cr);
    // Every third leaf takes the base colour, and the others are lightened by 12 % or 24 %.
    SetSource(cr, Mix(colour, Colour{1, 1, 0.7}, (i % 3) * 0.12));
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

void SpaceBack(cairo_t* cr, Rng& rng, Colour gasA, Colour gasB, int stars) {
  Sky(cr, Hex(0x080C26), Hex(0x0E1640), Hex(0x181340));
  // The nebulae spread over a box 40 pixels wider and 20 taller than the cell on each side, so
  // blobs can hang in from off the edge. They draw from the shared `Rng` before the stars do.
  Nebula(cr, rng, -40, -20, kCellWidth + 40, kCellHeight + 20, gasA, 4, 0.16);
  Nebula(cr, rng, -40, -20, kCellWidth + 40, kCellHeight + 20, gasB, 3, 0.12);
  Stars(cr, rng, stars, 0.9);
}

void Shard(cairo_t* cr, Rng& rng, double x, double y, double size, double angle) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  // Each corner lies in its own quadrant-like range, so the four random corners always form a
  // rough, convex-looking shard. This takes eight draws.
  cairo_move_to(cr, -size * rng.Range(0.5, 1.0), -size * rng.Range(0.1, 0.4));
  cairo_line_to(cr, size * rng.Range(0.2, 0.6), -size * rng.Range(0.4, 0.8));
  cairo_line_to(cr, size * rng.Range(0.6, 1.0), size * rng.Range(0.0, 0.3));
  cairo_line_to(cr, -size * rng.Range(0.0, 0.4), size * rng.Range(0.3, 0.7));
  cairo_close_path(cr);
  FillThenEdge(cr, Hex(0xBFE6FF), 0.35, Colour{1, 1, 1}, 0.8, 0.8);
  cairo_restore(cr);
}

void Shield(cairo_t* cr, double x, double y, double r, double facing, double alpha) {
  cairo_save(cr);
  // The bubble is clear inside 0.6r and brightens towards its edge, so it reads as a thin shell.
  cairo_pattern_t* p = cairo_pattern_create_radial(x, y, r * 0.6, x, y, r);
  AddStop(p, 0.0, Hex(0x8CFF9A), 0);
  AddStop(p, 0.85, Hex(0x8CFF9A), 0.22 * alpha);
  AddStop(p, 1.0, Hex(0xD8FFD0), 0.45 * alpha);
  cairo_set_source(cr, p);
  Disc(cr, x, y, r);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Three arcs centred on `facing` get narrower, thinner and whiter in turn. They span 1.8, 1.4
  // and 1.0 radians, with widths of 3, 2 and 1 pixels, and build a bright front where the shield
  // meets something.
  for (int k = 0; k < 3; ++k) {
    cairo_set_line_width(cr, 3.0 - k);
    SetSource(cr, Mix(Hex(0x9CFF8A), Colour{1, 1, 1}, k * 0.4), alpha * (0.35 + 0.25 * k));
    cairo_arc(cr, x, y, r, facing - 0.9 + k * 0.2, facing + 0.9 - k * 0.2);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

void Sparkles(cairo_t* cr, Rng& rng, double x, double y, double spread, int count, Colour colour,
              double alpha) {
  for (int i = 0; i < count; ++i) {
    const double a = rng.Range(0, 2 * kPi);
    // The square root spreads the sparkles evenly over the disc of radius `spread`.
    const double d = spread * std::sqrt(rng.Uniform());
    const double s = rng.Range(1.5, 4.5);
    Twinkle(cr, x + std::cos(a) * d, y + std::sin(a) * d, s, colour, alpha * rng.Range(0.5, 1.0));
  }
}

void FillThenEdge(cairo_t* cr, Colour fill, double fillAlpha, Colour edge, double edgeAlpha, double width) {
  SetSource(cr, fill, fillAlpha);
  // The fill keeps the path so the same outline can then be stroked. The stroke uses up the path.
  cairo_fill_preserve(cr);
  SetSource(cr, edge, edgeAlpha);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void DottedWay(cairo_t* cr, const Way& way, Colour colour, double alpha, double width, double gap) {
  cairo_set_line_width(cr, width);
  // The dashes are 2 units on and `gap` off, with the caps of the current line style.
  const double dash[] = {2, gap};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_move_to(cr, way.x0, way.y0);
  cairo_curve_to(cr, way.x1, way.y1, way.x2, way.y2, way.x3, way.y3);
  SetSource(cr, colour, alpha);
  cairo_stroke(cr);
  // The dash is cleared after the stroke, so later strokes on this context are solid again.
  cairo_set_dash(cr, nullptr, 0, 0);
}

void JoyRays(cairo_t* cr, const Rays& rays) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, rays.width);
  // All rays are gathered in one path and stroked once, so they share one width and colour.
  for (int k = 0; k < rays.count; ++k) {
    const double a = rays.first + k * rays.step;
    cairo_move_to(cr, rays.x + std::cos(a) * rays.inner, rays.y + std::sin(a) * rays.inner);
    cairo_line_to(cr, rays.x + std::cos(a) * rays.outer, rays.y + std::sin(a) * rays.outer);
  }
  SetSource(cr, Hex(0xF0FFD8), rays.alpha);
  cairo_stroke(cr);
}

void Vignette(cairo_t* cr, double strength, Colour colour) {
  // The darkening starts at 45 % of the cell's height from the centre and reaches full strength at
  // 68 % of its width, which is past the corners of a wide cell.
  cairo_pattern_t* p = cairo_pattern_create_radial(kCellWidth / 2.0, kCellHeight / 2.0, kCellHeight * 0.45,
                                                   kCellWidth / 2.0, kCellHeight / 2.0, kCellWidth * 0.68);
  AddStop(p, 0.0, colour, 0);
  AddStop(p, 1.0, colour, strength);
  PaintWith(cr, p);
}

void MemoryTone(cairo_t* cr, double strength) {
  cairo_save(cr);
  // HSL_COLOR takes the amber's hue and saturation and keeps the scene's luminosity, so the cell
  // turns sepia without losing its light and shade.
  cairo_set_operator(cr, CAIRO_OPERATOR_HSL_COLOR);
  SetSource(cr, Hex(0xE0A860), strength);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOFT_LIGHT);
  SetSource(cr, Hex(0xFFD8A0), strength * 0.6);
  cairo_paint(cr);
  // The restore returns the operator to normal before the haze, so the haze paints over the toned
  // picture.
  cairo_restore(cr);
  // A dreamy haze closing in from the edges.
  cairo_pattern_t* p = cairo_pattern_create_radial(kCellWidth / 2.0, kCellHeight / 2.0, kCellHeight * 0.38,
                                                   kCellWidth / 2.0, kCellHeight / 2.0, kCellWidth * 0.62);
  AddStop(p, 0.0, Hex(0xFFE9C8), 0);
  AddStop(p, 1.0, Hex(0xFFE9C8), 0.55 * strength);
  PaintWith(cr, p);
}

namespace {

// The parts of the cell brighter than `threshold`, scaled by how much brighter,
// on a layer `pad` pixels larger all round; the margin repeats the cell's edge,
// so that the blur sees light going on past the edge rather than darkness.
void BrightLayer(const Pixels& cell, const Pixels& layer, double threshold, int pad) {
  // The threshold is given in 0..1 and compared on the 0..255 scale. For example, 0.8 gives 204.
  const auto thr = static_cast<float>(threshold * 255.0);
  for (int y = 0; y < layer.Height(); ++y) {
    for (int x = 0; x < layer.Width(); ++x) {
      // Reads are clamped to the cell, so each margin pixel copies the nearest edge pixel of the
      // cell.
      const std::uint32_t p = cell.Word(std::clamp(x - pad, 0, cell.Width() - 1),
                                        std::clamp(y - pad, 0, cell.Height() - 1));
      // Each word is read as 0xAARRGGBB, with red in bits 16..23.
      const auto r = static_cast<float>((p >> 16) & 0xFF);
      const auto g = static_cast<float>((p >> 8) & 0xFF);
      const auto b = static_cast<float>(p & 0xFF);
      const float luma = 0.3f * r + 0.59f * g + 0.11f * b;
      if (luma <= thr) continue;
      // k grows from 0 at the threshold to 1 at white. For thr = 204, a pixel of luma 229.5 gives
      // k = 25.5 / 51 = 0.5, so its colour goes into the layer at half strength. The floor of 1
      // keeps a threshold of 1.0 from dividing by zero.
      const float k = (luma - thr) / std::max(1.0f, 255.0f - thr);
      layer.Word(x, y) = 0xFF000000u | static_cast<std::uint32_t>(std::lround(r * k)) << 16 |
                         static_cast<std::uint32_t>(std::lround(g * k)) << 8 |
                         static_cast<std::uint32_t>(std::lround(b * k));
    }
  }
}

}  // namespace

void Bloom(Canvas& cell, double threshold, double radius, double strength) {
  // The blur radius is half of `radius`, but never below 1. For example, radius 10 gives rad = 5,
  // a pad of 15 and a layer 30 pixels larger in each direction.
  const int rad = std::max(1, static_cast<int>(radius / 2));
  const int pad = 3 * rad;  // the reach of three box passes
  const Canvas layer(cell.width() + 2 * pad, cell.height() + 2 * pad);
  {
    const Pixels source(cell);
    const Pixels bright(layer);
    BrightLayer(source, bright, threshold, pad);
  }
  BoxBlur(layer, rad);
  const Pixels light(layer);
  const Pixels px(cell);
  const auto gain = static_cast<float>(strength);
  for (int y = 0; y < px.Height(); ++y) {
    for (int x = 0; x < px.Width(); ++x) {
      const std::uint32_t p = px.Word(x, y);
      // The glow is read at the offset of the pad, so the padded layer lines up with the cell.
      const std::uint32_t glow = light.Word(x + pad, y + pad);
      std::uint32_t out = p & 0xFF000000u;
      // The shifts 0, 8 and 16 blend blue, green and red in turn. The cell's alpha byte passes
      // through unchanged.
      for (int shift = 0; shift < 24; shift += 8) {
        const auto v = static_cast<float>((p >> shift) & 0xFF);
        // Screen blend keeps the light from clipping harshly.
        const float add = std::min(255.0f, static_cast<float>((glow >> shift) & 0xFF) * gain);
        // Screen blend: 255 − (255 − v)(255 − add)/255. With v = 100 and add = 100 it gives 255 −
        // 155·155/255 ≈ 160.8, stored as 160, which brightens without clipping.
        const float mixed = 255.0f - (255.0f - v) * (255.0f - add) / 255.0f;
        out |= static_cast<std::uint32_t>(std::clamp(mixed, 0.0f, 255.0f)) << shift;
      }
      px.Word(x, y) = out;
    }
  }
}

void PlateEdge(cairo_t* cr) {
  cairo_save(cr);
  // All three frames are 1 pixel wide, with rectangles set on half-pixel coordinates, so each line
  // covers exactly one row of pixels. They step inward one pixel at a time: a dark edge, a bright
  // bevel, then a soft dark inner line.
  cairo_set_line_width(cr, 1);
  SetSource(cr, Hex(0x050814), 0.85);
  cairo_rectangle(cr, 0.5, 0.5, kCellWidth - 1, kCellHeight - 1);
  cairo_stroke(cr);
  // The bevel is lightest at the top-left corner and dims towards the bottom right, so the plate
  // looks lit from the upper left.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, kCellWidth, kCellHeight);
  AddStop(p, 0.0, Hex(0xD8E8FF), 0.55);
  AddStop(p, 0.5, Hex(0x9FB8E8), 0.25);
  AddStop(p, 1.0, Hex(0x6A80B8), 0.45);
  cairo_set_source(cr, p);
  cairo_rectangle(cr, 1.5, 1.5, kCellWidth - 3, kCellHeight - 3);
  cairo_stroke(cr);
  cairo_pattern_destroy(p);
  SetSource(cr, Hex(0x050814), 0.35);
  cairo_rectangle(cr, 2.5, 2.5, kCellWidth - 5, kCellHeight - 5);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace assetgen::story
