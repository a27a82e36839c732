// Full-screen pictures around the play: the title (dawn breaking over a planet's
// rim) with its lettering, the result and congratulation pairs, and the settings
// pair. The second picture of each pair carries text drawn by the game, so it is
// a calmer, darker copy of the first; and since the game fades it in with the
// black colour key, it holds no pure black pixel at all.
#include <algorithm>
#include <cmath>

#include "state/assets.h"
#include "tools/assetgen/scene_parts.h"
#include "tools/assetgen/scene_space.h"

namespace assetgen::scene {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
const Colour kBlackFloor = Rgb(6, 7, 14);
constexpr const char* kTitleFont = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
constexpr const char* kSubtitleFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// ---------------------------------------------------------------- title

// The planet whose rim fills the lower part of the title: a huge sphere seen
// from its night side, the Sun about to rise (or risen) behind its limb.
constexpr double kPlanetX = 320.0;
constexpr double kPlanetY = 1822.0;
constexpr double kPlanetR = 1600.0;
constexpr double kSunX = 468.0;

double LimbY(double x) {
  const double dx = x - kPlanetX;
  return kPlanetY - std::sqrt(kPlanetR * kPlanetR - dx * dx);
}

void TitlePlanet(const Canvas& canvas, double dawn) {
  const Noise clouds(1401);
  const double sunAngle = std::atan2(kSunX - kPlanetX, kPlanetY - LimbY(kSunX));
  const Vec3 light = Normalize({0.32, 0.16, -0.93});
  Pixels px(canvas);
  for (int y = 150; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double dx = (x + 0.5 - kPlanetX) / kPlanetR;
      const double dy = (y + 0.5 - kPlanetY) / kPlanetR;
      const double d = std::sqrt(dx * dx + dy * dy);
      const double angle = std::atan2(dx, -dy);
      // How near along the rim to the point where the Sun rises.
      const double nearSun = std::exp(-std::abs(angle - sunAngle) / 0.05);
      const double warmth = std::exp(-std::abs(angle - sunAngle) / 0.12);
      const Colour hot = Rgb(255, 190, 110);
      const Colour cool = Rgb(70, 130, 255);
      const Colour air = Mix(cool, hot, warmth * dawn);
      const double strength =
          (0.3 + 0.7 * dawn) * (0.35 + 0.65 * std::max(nearSun * dawn, 0.4 + 0.6 * warmth));
      const double above = (d - 1.0) * kPlanetR;  // pixels above the rim (negative: on the planet)
      const double coverage = Clamp01(0.5 - above);
      if (coverage < 1.0) {
        const double height = std::max(0.0, above);
        const double glow = std::exp(-height / 5.0) * 0.9 + std::exp(-height / 28.0) * 0.35;
        const double a = glow * strength * (1.0 - coverage);
        if (a > 0.003) px.Add(x, y, WithAlpha(air, a));
        if (coverage <= 0.0) continue;
      }
      const double z = std::sqrt(std::max(0.0, 1.0 - d * d));
      const Vec3 n{dx, -dy, z};
      // Night side: cloud tops faintly lit by the sky; calm, for the menu over it.
      const double f = clouds.Fbm(n.x * 14.0, n.y * 14.0, n.z * 14.0, 5);
      const double cloud = Smoothstep(-0.1, 0.6, f);
      Colour c = Mix(Rgb(6, 9, 22), Rgb(16, 22, 44), cloud);
      // The thin crescent of day along the rim nearest the Sun.
      const double day = Smoothstep(-0.02, 0.12, Dot(n, light)) * dawn;
      c = Mix(c, Mix(Rgb(70, 110, 170), Rgb(240, 200, 150), cloud), day * (0.3 + 0.7 * warmth));
      // Atmosphere seen edge-on just inside the rim.
      const double rim =
          std::exp(std::min(0.0, above) / 6.0) * 0.8 + std::exp(std::min(0.0, above) / 40.0) * 0.2;
      c = Plus(c, Times(air, rim * strength));
      px.Over(x, y, WithAlpha(c, coverage));
    }
  }
}

void TitleSunrise(const Canvas& canvas) {
  const double sx = kSunX;
  const double sy = LimbY(kSunX) + 4.0;
  Pixels px(canvas);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double dx = x + 0.5 - sx;
      const double dy = y + 0.5 - sy;
      const double r = std::sqrt(dx * dx + dy * dy);
      const bool sky = y + 0.5 < LimbY(x + 0.5);
      double light = 0.0;
      // The Sun's own disc shows only above the rim.
      if (sky) light += 1.2 * (1.0 - Smoothstep(7.0, 11.0, r));
      light += 0.55 * std::exp(-r / 22.0) + 0.22 * std::exp(-r / 90.0) + 0.06 * std::exp(-r / 260.0);
      // A long flat streak and a few thin rays.
      light += 0.4 * std::exp(-std::abs(dy) / 1.6) * std::exp(-std::abs(dx) / 240.0);
      light += 0.12 * std::exp(-std::abs(dy) / 6.0) * std::exp(-std::abs(dx) / 110.0);
      const double a = std::atan2(dy, dx);
      const double rays = std::pow(std::abs(std::cos(a * 3.0)), 60.0) +
                          std::pow(std::abs(std::cos(a * 3.0 + 0.5)), 80.0) * 0.5;
      light += 0.25 * rays * std::exp(-r / 70.0);
      if (light < 0.004) continue;
      const Colour c = Mix(Rgb(255, 170, 90), Rgb(255, 248, 228), Clamp01(light * 1.2));
      px.Add(x, y, WithAlpha(c, light));
    }
  }
}

void TitlePicture(const std::filesystem::path& root, bool dawn) {
  const Canvas canvas(kWidth, kHeight);
  if (dawn) {
    FillVertical(canvas, Rgb(6, 8, 22), Rgb(20, 24, 54));
  } else {
    FillVertical(canvas, Rgb(3, 4, 10), Rgb(8, 10, 24));
  }
  const double level = dawn ? 1.0 : 0.45;
  Nebula veil = Cloud(Rgb(170, 80, 170), Rgb(50, 60, 150), 240.0, -0.3, 0.3 * level, 1.5);
  veil.region = [](double, double y) { return 1.0 - Smoothstep(120.0, 260.0, y) * 0.7; };
  AddNebula(canvas, 1410, veil);
  AddNebula(canvas, 1411, Cloud(Rgb(90, 180, 220), Rgb(40, 70, 140), 150.0, 0.05, 0.22 * level));
  AddStars(canvas, 1412, {0, 0, kWidth, 300, 650, dawn ? 1.0 : 0.75});
  TitlePlanet(canvas, dawn ? 1.0 : 0.15);
  if (dawn) TitleSunrise(canvas);
  LiftBlacks(canvas, dawn ? kBlackFloor : Rgb(2, 2, 5));
  SaveJpeg(canvas, root, dawn ? assets::Title2Picture.path : assets::TitlePicture.path, 93);
}

// The game's name: on the first title unlit metal, on the second lit and glowing.
constexpr int kLetterWidth = 640;
constexpr int kLetterHeight = 176;
constexpr double kBaseline = 104.0;
constexpr double kLetterSize = 92.0;
constexpr double kTracking = 16.0;
constexpr double kLetterTop = kBaseline - kLetterSize * 0.73;

// The name as the current path.
void NamePath(cairo_t* cr) {
  cairo_set_font_face(cr, LoadFontFace(kTitleFont));
  cairo_set_font_size(cr, kLetterSize);
  TrackedTextPath(cr, "TALVERA", kLetterWidth / 2.0, kBaseline, kTracking);
}

void SubtitlePath(cairo_t* cr) {
  cairo_set_font_face(cr, LoadFontFace(kSubtitleFont));
  cairo_set_font_size(cr, 13.0);
  TrackedTextPath(cr, "A  VOYAGE  TO  THE  SUN", kLetterWidth / 2.0, kBaseline + 42.0, 5.0);
}

// Paints a fill through the current path, keeping the path, and outlines it.
void FillAndOutline(cairo_t* cr, cairo_pattern_t* fill, Colour outline) {
  FillWith(cr, fill, true);
  SetSource(cr, outline);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
}

// Streak of light through the middle of the name.
void NameStreak(cairo_t* cr) {
  const double mid = kBaseline - kLetterSize * 0.36;
  cairo_save(cr);
  cairo_translate(cr, kLetterWidth / 2.0, mid);
  cairo_scale(cr, 320.0, 10.0);
  cairo_pattern_t* streak = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1.0);
  AddStop(streak, 0.0, {0.75, 0.88, 1.0, 0.55});
  AddStop(streak, 1.0, {0.3, 0.5, 1.0, 0.0});
  cairo_arc(cr, 0, 0, 1.0, 0, 2 * kPi);
  FillWith(cr, streak);
  cairo_restore(cr);
}

// Polished face: bright above the middle, a cooler reflected band below.
void PolishedName(cairo_t* cr) {
  NamePath(cr);
  cairo_pattern_t* face = cairo_pattern_create_linear(0, kLetterTop, 0, kBaseline);
  AddStop(face, 0.0, {1.0, 1.0, 1.0, 1.0});
  AddStop(face, 0.5, {0.82, 0.9, 1.0, 1.0});
  AddStop(face, 0.54, {0.55, 0.7, 0.98, 1.0});
  AddStop(face, 1.0, {0.92, 0.96, 1.0, 1.0});
  FillAndOutline(cr, face, {1.0, 1.0, 1.0, 0.6});
}

// A glint on the first letter's shoulder.
void NameGlint(cairo_t* cr) {
  cairo_set_font_face(cr, LoadFontFace(kTitleFont));
  cairo_set_font_size(cr, kLetterSize);
  const double startX = kLetterWidth / 2.0 - TrackedTextWidth(cr, "TALVERA", kTracking) / 2.0;
  const double gx = startX + 12.0;
  const double gy = kLetterTop + 2.0;
  cairo_pattern_t* glint = cairo_pattern_create_radial(gx, gy, 0, gx, gy, 14.0);
  AddStop(glint, 0.0, {1.0, 1.0, 1.0, 0.95});
  AddStop(glint, 1.0, {0.6, 0.8, 1.0, 0.0});
  cairo_arc(cr, gx, gy, 14.0, 0, 2 * kPi);
  FillWith(cr, glint);
  cairo_set_line_width(cr, 1.0);
  cairo_move_to(cr, gx - 26.0, gy);
  cairo_line_to(cr, gx + 26.0, gy);
  cairo_move_to(cr, gx, gy - 16.0);
  cairo_line_to(cr, gx, gy + 16.0);
  cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.6);
  cairo_stroke(cr);
}

// The subtitle, small and softly lit, with fine rules either side.
void LitSubtitle(cairo_t* cr) {
  SubtitlePath(cr);
  cairo_set_source_rgba(cr, 0.85, 0.92, 1.0, 0.92);
  cairo_fill(cr);
  for (int side = -1; side <= 1; side += 2) {
    const double x0 = kLetterWidth / 2.0 + side * 150.0;
    const double x1 = kLetterWidth / 2.0 + side * 250.0;
    cairo_pattern_t* rule = cairo_pattern_create_linear(x0, 0, x1, 0);
    AddStop(rule, 0.0, {0.7, 0.85, 1.0, 0.7});
    AddStop(rule, 1.0, {0.7, 0.85, 1.0, 0.0});
    cairo_move_to(cr, x0, kBaseline + 36.5);
    cairo_line_to(cr, x1, kBaseline + 36.5);
    StrokeWith(cr, rule);
  }
}

// The name unlit: dark metal with a faint blue edge.
void DarkName(cairo_t* cr, const Canvas& near) {
  cairo_set_source_rgba(cr, 0.2, 0.3, 0.6, 0.3);
  cairo_mask_surface(cr, near.surface(), 0, 0);
  NamePath(cr);
  cairo_pattern_t* face = cairo_pattern_create_linear(0, kLetterTop, 0, kBaseline);
  AddStop(face, 0.0, Rgb(52, 60, 82));
  AddStop(face, 1.0, Rgb(22, 26, 40));
  FillAndOutline(cr, face, {0.5, 0.62, 0.85, 0.5});
  SubtitlePath(cr);
  cairo_set_source_rgba(cr, 0.45, 0.52, 0.68, 0.6);
  cairo_fill(cr);
}

void TitleLetters(const std::filesystem::path& root, bool lit) {
  // The glow comes from blurred copies of the letters.
  Canvas shape(kLetterWidth, kLetterHeight);
  NamePath(shape.cr());
  cairo_set_source_rgb(shape.cr(), 1, 1, 1);
  cairo_fill(shape.cr());
  Canvas wide(kLetterWidth, kLetterHeight);
  PaintCanvas(wide, shape, 0, 0, 1.0);
  BoxBlur(wide, 12, 3);
  Canvas near(kLetterWidth, kLetterHeight);
  PaintCanvas(near, shape, 0, 0, 1.0);
  BoxBlur(near, 3, 3);

  const Canvas canvas(kLetterWidth, kLetterHeight);
  cairo_t* cr = canvas.cr();
  if (lit) {
    NameStreak(cr);
    cairo_set_source_rgba(cr, 0.25, 0.45, 1.0, 0.7);
    cairo_mask_surface(cr, wide.surface(), 0, 0);
    cairo_set_source_rgba(cr, 0.55, 0.8, 1.0, 0.85);
    cairo_mask_surface(cr, near.surface(), 0, 0);
    PolishedName(cr);
    NameGlint(cr);
    LitSubtitle(cr);
  } else {
    DarkName(cr, near);
  }
  SavePng(canvas, root, lit ? assets::TitleLettersTruePicture.path : assets::TitleLettersFalsePicture.path);
}

// ---------------------------------------------------------------- result, congratulation, settings

// The calmer second picture of a pair: darker overall, darker still where the
// heading and the five rows are written.
void Calm(const Canvas& canvas, const Colour& tint) {
  DarkenRect(canvas, -50, -50, kWidth + 100, kHeight + 100, 1.0, tint, 0.45);
  DarkenRect(canvas, 20, 40, kWidth - 40, 44, 24, tint, 0.5);
  DarkenRect(canvas, 20, 130, kWidth - 40, 292, 30, tint, 0.6);
}

// Saves the first picture of a pair with its blacks lifted to `floor`, then
// its calmer copy under the name of the second.
void SavePair(const Canvas& canvas, const std::filesystem::path& root, const Colour& floor, const char* first,
              const Colour& calm, const char* second) {
  LiftBlacks(canvas, floor);
  SaveJpeg(canvas, root, first, 92);
  Calm(canvas, calm);
  LiftBlacks(canvas, kBlackFloor);
  SaveJpeg(canvas, root, second, 92);
}

// Concentric tilted orbits around a small sun: the chart of the voyage.
void OrbitChart(const Canvas& canvas, double cx, double cy, double scale, const Colour& line, double alpha) {
  cairo_t* cr = canvas.cr();
  const double radii[] = {34, 52, 72, 98, 150, 205, 262, 318, 372};
  const double phases[] = {0.5, 2.4, 4.0, 1.2, 5.1, 3.3, 0.2, 2.0, 4.6};
  cairo_set_line_width(cr, 1.0);
  for (int i = 0; i < 9; ++i) {
    const double r = radii[i] * scale;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, -0.18);
    cairo_scale(cr, 1.0, 0.34);
    cairo_arc(cr, 0, 0, r, 0, 2 * kPi);
    cairo_restore(cr);
    SetSource(cr, WithAlpha(line, alpha * (0.5 + 0.5 * (1.0 - i / 9.0))));
    cairo_stroke(cr);
    // The body on its orbit, with a faint halo.
    const double a = phases[i];
    const double bx = r * std::cos(a);
    const double by = 0.34 * r * std::sin(a);
    const double px = cx + bx * std::cos(-0.18) - by * std::sin(-0.18);
    const double py = cy + bx * std::sin(-0.18) + by * std::cos(-0.18);
    cairo_pattern_t* halo = cairo_pattern_create_radial(px, py, 0, px, py, 7.0);
    AddStop(halo, 0.0, WithAlpha(line, alpha * 2.5));
    AddStop(halo, 1.0, WithAlpha(line, 0.0));
    cairo_set_source(cr, halo);
    cairo_arc(cr, px, py, 7.0, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(halo);
    cairo_arc(cr, px, py, 1.8 + 0.2 * i, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 0.9, 0.95, 1.0, std::min(1.0, alpha * 4.0));
    cairo_fill(cr);
  }
}

void RadialGlow(const Canvas& canvas, double x, double y, double radius, const Colour& inner,
                const Colour& outer) {
  cairo_t* cr = canvas.cr();
  cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, 0, x, y, radius);
  AddStop(glow, 0.0, inner);
  AddStop(glow, 0.25, Mix(inner, outer, 0.6));
  AddStop(glow, 1.0, WithAlpha(outer, 0.0));
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
  cairo_set_source(cr, glow);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_pattern_destroy(glow);
}

void ResultPair(const std::filesystem::path& root) {
  const Canvas canvas(kWidth, kHeight);
  FillVertical(canvas, Rgb(5, 8, 22), Rgb(10, 12, 30));
  AddNebula(canvas, 1510, Cloud(Rgb(70, 140, 230), Rgb(40, 50, 140), 230.0, -0.05, 0.38, 1.6));
  AddNebula(canvas, 1511, Cloud(Rgb(170, 90, 200), Rgb(60, 40, 120), 160.0, 0.25, 0.3));
  AddStars(canvas, 1512, {0, 0, kWidth, kHeight, 900, 1.0});
  OrbitChart(canvas, 430.0, 300.0, 1.0, Rgb(120, 190, 255), 0.3);
  RadialGlow(canvas, 430.0, 300.0, 120.0, Rgb(255, 230, 170, 0.9), Rgb(255, 150, 60, 0.5));
  SavePair(canvas, root, Rgb(3, 4, 9), assets::ResultPicture.path, Rgb(4, 6, 16), assets::Result2Picture.path);
}

// Rays from the Sun below the right corner, added as light.
void SunRays(const Canvas& canvas, double sx, double sy) {
  Pixels px(canvas);
  const Noise noise(1612);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double dx = x + 0.5 - sx;
      const double dy = y + 0.5 - sy;
      const double r = std::sqrt(dx * dx + dy * dy);
      const double a = std::atan2(dy, dx);
      const double beams = Smoothstep(0.15, 0.75, 0.5 + noise.Fbm(std::cos(a) * 5.0, std::sin(a) * 5.0, 0.5, 3));
      const double light = beams * 0.42 * std::exp(-r / 400.0) + 0.38 * std::exp(-r / 200.0);
      px.Add(x, y, WithAlpha(Mix(Rgb(255, 150, 70), Rgb(255, 230, 170), Clamp01(light)), light));
    }
  }
}

// Golden sparkles drifting up from the Sun.
void GoldenSparkles(const Canvas& canvas) {
  cairo_t* cr = canvas.cr();
  Rng rng(1614);
  for (int i = 0; i < 70; ++i) {
    const double x = rng.Range(0.0, kWidth);
    const double y = rng.Range(0.0, kHeight);
    const double size = 1.0 + 3.0 * std::pow(rng.Uniform(), 3.0);
    cairo_pattern_t* spark = cairo_pattern_create_radial(x, y, 0, x, y, size * 3.0);
    AddStop(spark, 0.0, Rgb(255, 240, 190, 0.9));
    AddStop(spark, 1.0, Rgb(255, 160, 60, 0.0));
    cairo_set_source(cr, spark);
    cairo_arc(cr, x, y, size * 3.0, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(spark);
  }
}

// The Sun itself rising into view: a granulated disc, darker towards its limb.
void RisingSun(const Canvas& canvas, double sx, double sy) {
  Pixels px(canvas);
  const double disc = 170.0;
  const Noise grain(1615);
  for (int y = static_cast<int>(sy - disc - 2); y < kHeight; ++y) {
    for (int x = static_cast<int>(sx - disc - 2); x < std::min(kWidth, static_cast<int>(sx + disc + 2)); ++x) {
      const double dx = (x + 0.5 - sx) / disc;
      const double dy = (y + 0.5 - sy) / disc;
      const double d = std::sqrt(dx * dx + dy * dy);
      const double coverage = Clamp01((1.0 - d) * disc + 0.5);
      if (coverage <= 0.0) continue;
      const double mu = std::sqrt(std::max(0.0, 1.0 - d * d));
      const double cells = 1.0 - std::abs(grain.At(dx * 30.0, dy * 30.0, mu * 30.0));
      const double intensity =
          Clamp01((1.0 - 0.6 * (1.0 - mu) - 0.2 * (1.0 - mu) * (1.0 - mu)) * (0.9 + 0.1 * cells));
      const Colour c = intensity < 0.7 ? Mix(Rgb(200, 60, 12), Rgb(255, 160, 50), intensity / 0.7)
                                      : Mix(Rgb(255, 160, 50), Rgb(255, 236, 170), (intensity - 0.7) / 0.3);
      px.Over(x, y, WithAlpha(c, coverage));
    }
  }
}

void CongratulationPair(const std::filesystem::path& root) {
  const Canvas canvas(kWidth, kHeight);
  FillVertical(canvas, Rgb(20, 8, 16), Rgb(44, 16, 12));
  AddNebula(canvas, 1610, Cloud(Rgb(255, 150, 90), Rgb(150, 40, 90), 220.0, -0.1, 0.45, 1.7));
  AddNebula(canvas, 1611, Cloud(Rgb(255, 220, 130), Rgb(200, 100, 40), 140.0, 0.2, 0.35));
  const double sx = 520.0;
  const double sy = 600.0;
  SunRays(canvas, sx, sy);
  AddStars(canvas, 1613, {0, 0, kWidth, kHeight, 500, 1.0});
  GoldenSparkles(canvas);
  RisingSun(canvas, sx, sy);
  RadialGlow(canvas, sx, sy, 330.0, Rgb(255, 210, 130, 0.75), Rgb(255, 130, 50, 0.45));
  SavePair(canvas, root, Rgb(4, 3, 4), assets::CongPicture.path, Rgb(18, 8, 8), assets::Cong2Picture.path);
}

// A blueprint over deep space: a grid, a wire globe with an orbit, dial arcs.
// A blueprint grid: fine lines every 20 pixels, stronger every 100.
void BlueprintGrid(cairo_t* cr, Colour ink) {
  cairo_set_line_width(cr, 1.0);
  const double alphas[] = {0.05, 0.09};
  const int steps[] = {20, 100};
  for (int level = 0; level < 2; ++level) {
    for (int x = 0; x <= kWidth; x += steps[level]) {
      cairo_move_to(cr, x + 0.5, 0);
      cairo_line_to(cr, x + 0.5, kHeight);
    }
    for (int y = 0; y <= kHeight; y += steps[level]) {
      cairo_move_to(cr, 0, y + 0.5);
      cairo_line_to(cr, kWidth, y + 0.5);
    }
    SetSource(cr, WithAlpha(ink, alphas[level]));
    cairo_stroke(cr);
  }
}

// The wire globe of the settings picture, drawn as its meridians and parallels projected.
struct WireGlobe {
  double x = 500.0;
  double y = 300.0;
  double r = 130.0;
  double tilt = 0.35;

  // Screen position and depth (towards the viewer) of a point at lat, lon.
  void Project(double lat, double lon, double& sx, double& sy, double& z) const {
    const double px = std::cos(lat) * std::sin(lon);
    const double py = std::sin(lat);
    const double pz = std::cos(lat) * std::cos(lon);
    const double ry = py * std::cos(tilt) - pz * std::sin(tilt);
    z = py * std::sin(tilt) + pz * std::cos(tilt);
    sx = x + r * px;
    sy = y - r * ry;
  }

  // Adds the segment between two points to the path when it lies on the wanted side.
  void Segment(cairo_t* cr, double lat0, double lon0, double lat1, double lon1, bool front) const {
    double x0, y0, z0, x1, y1, z1;
    Project(lat0, lon0, x0, y0, z0);
    Project(lat1, lon1, x1, y1, z1);
    if ((z0 + z1 > 0.0) != front) return;
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
  }
};

void GlobeBody(cairo_t* cr, const WireGlobe& globe, Colour ink) {
  cairo_arc(cr, globe.x, globe.y, globe.r, 0, 2 * kPi);
  cairo_pattern_t* body = cairo_pattern_create_radial(globe.x - 40, globe.y - 50, 10, globe.x, globe.y, globe.r);
  AddStop(body, 0.0, WithAlpha(ink, 0.14));
  AddStop(body, 1.0, WithAlpha(ink, 0.03));
  FillWith(cr, body, true);
  SetSource(cr, WithAlpha(ink, 0.5));
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
}

// Meridians and parallels: the far half faint, then the near half.
void GlobeWires(cairo_t* cr, const WireGlobe& globe, Colour ink) {
  cairo_set_line_width(cr, 0.8);
  for (int pass = 0; pass < 2; ++pass) {
    const bool front = pass == 1;
    for (int k = 0; k < 12; ++k) {
      const double lon = kPi * k / 6.0;
      for (int s = 0; s < 60; ++s) {
        globe.Segment(cr, -kPi / 2 + kPi * s / 60.0, lon, -kPi / 2 + kPi * (s + 1) / 60.0, lon, front);
      }
    }
    for (int k = -2; k <= 2; ++k) {
      const double lat = kPi * k / 6.0;
      for (int s = 0; s < 90; ++s) globe.Segment(cr, lat, 2 * kPi * s / 90.0, lat, 2 * kPi * (s + 1) / 90.0, front);
    }
    SetSource(cr, WithAlpha(ink, front ? 0.38 : 0.1));
    cairo_stroke(cr);
  }
}

// The globe's orbit ring and a small moon.
void GlobeOrbit(const Canvas& canvas, const WireGlobe& globe, Colour ink) {
  cairo_t* cr = canvas.cr();
  cairo_save(cr);
  cairo_translate(cr, globe.x, globe.y);
  cairo_rotate(cr, -0.3);
  cairo_scale(cr, 1.0, 0.28);
  cairo_arc(cr, 0, 0, globe.r * 1.55, 0, 2 * kPi);
  cairo_restore(cr);
  SetSource(cr, WithAlpha(ink, 0.35));
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  RadialGlow(canvas, globe.x - globe.r * 1.45, globe.y + 55.0, 16.0, Rgb(200, 240, 255, 0.8),
             Rgb(80, 160, 255, 0.3));
}

// Dial arcs with ticks in the upper left.
void Dial(cairo_t* cr, Colour ink) {
  const double dx = 120.0;
  const double dy = 120.0;
  for (int i = 0; i < 3; ++i) {
    const double r = 60.0 + 22.0 * i;
    cairo_arc(cr, dx, dy, r, kPi * (0.9 + 0.1 * i), kPi * (1.9 - 0.15 * i));
    SetSource(cr, WithAlpha(ink, 0.25 - 0.05 * i));
    cairo_stroke(cr);
  }
  for (int i = 0; i <= 36; ++i) {
    const double a = kPi + kPi * i / 36.0;
    const double inner = i % 6 == 0 ? 96.0 : 100.0;
    cairo_move_to(cr, dx + inner * std::cos(a), dy + inner * std::sin(a));
    cairo_line_to(cr, dx + 104.0 * std::cos(a), dy + 104.0 * std::sin(a));
  }
  SetSource(cr, WithAlpha(ink, 0.3));
  cairo_stroke(cr);
}

void SettingsPair(const std::filesystem::path& root) {
  const Canvas canvas(kWidth, kHeight);
  FillVertical(canvas, Rgb(5, 12, 26), Rgb(4, 18, 34));
  AddNebula(canvas, 1710, Cloud(Rgb(40, 150, 190), Rgb(20, 60, 120), 260.0, 0.05, 0.28));
  AddStars(canvas, 1711, {0, 0, kWidth, kHeight, 500, 0.8});
  cairo_t* cr = canvas.cr();
  const Colour ink = Rgb(110, 200, 255);
  BlueprintGrid(cr, ink);
  const WireGlobe globe;
  GlobeBody(cr, globe, ink);
  GlobeWires(cr, globe, ink);
  GlobeOrbit(canvas, globe, ink);
  Dial(cr, ink);
  SavePair(canvas, root, Rgb(3, 5, 9), assets::ConfigPicture.path, Rgb(3, 8, 18), assets::Config2Picture.path);
}

}  // namespace

void GenerateTitle(const std::filesystem::path& root) {
  TitlePicture(root, false);
  TitlePicture(root, true);
  TitleLetters(root, false);
  TitleLetters(root, true);
}

void GenerateMenuBackdrops(const std::filesystem::path& root) {
  ResultPair(root);
  CongratulationPair(root);
  SettingsPair(root);
}

}  // namespace assetgen::scene
