// Painting helpers of the scene pictures: colours, gradient noise, direct pixel
// access to a canvas, blur, star fields, nebulae, and shaded spheres for the
// bodies of the solar system. Everything is seeded, so a run repeats exactly.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <functional>

#include "tools/assetgen/canvas.h"

namespace assetgen::scene {

constexpr double kPi = 3.14159265358979323846;

// A colour with straight (not premultiplied) alpha, channels 0..1.
struct Color {
  double r = 0.0;
  double g = 0.0;
  double b = 0.0;
  double a = 1.0;
};

double Clamp01(double v);
double Smoothstep(double edge0, double edge1, double x);
double Lerp(double a, double b, double t);
Color Rgb(int r, int g, int b, double a = 1.0);
Color Mix(const Color& a, const Color& b, double t);  // every channel
Color Times(const Color& c, double k);                // colour only, alpha kept
Color Plus(const Color& a, const Color& b);           // colour sum, alpha of a
Color WithAlpha(const Color& c, double a);
void SetSource(cairo_t* cr, const Color& c);
void AddStop(cairo_pattern_t* pattern, double offset, const Color& c);

struct Vec3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};
Vec3 Normalize(const Vec3& v);
double Dot(const Vec3& a, const Vec3& b);
Vec3 Cross(const Vec3& a, const Vec3& b);
Vec3 Add(const Vec3& a, const Vec3& b);
Vec3 Mul(const Vec3& v, double k);

// Improved gradient noise over three dimensions, about -1..1.
class Noise {
 public:
  explicit Noise(std::uint64_t seed);
  double At(double x, double y, double z) const;
  // Sum of octaves, each twice the frequency and `gain` times the weight of the one before;
  // normalised so that the result stays about -1..1.
  double Fbm(double x, double y, double z, int octaves, double gain = 0.5) const;
  double Fbm(const Vec3& p, int octaves, double gain = 0.5) const {
    return Fbm(p.x, p.y, p.z, octaves, gain);
  }

 private:
  std::uint8_t perm_[512];
};

// Direct access to a canvas's premultiplied pixels; flushes cairo on entry and
// tells it about the changes when it goes out of scope.
class Pixels {
 public:
  explicit Pixels(const Canvas& canvas);
  ~Pixels();
  Pixels(const Pixels&) = delete;
  Pixels& operator=(const Pixels&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  Color Get(int x, int y) const;
  void Put(int x, int y, const Color& c);   // replaces the pixel
  void Over(int x, int y, const Color& c);  // source-over
  void Add(int x, int y, const Color& c);   // light: adds colour x alpha, raises alpha alike

 private:
  std::uint32_t* Row(int y) const;
  cairo_surface_t* surface_;
  unsigned char* data_;
  int stride_;
  int width_;
  int height_;
};

// Approximately gaussian blur of all four channels (repeated box blur).
void BoxBlur(Canvas& canvas, int radius, int passes = 3);
// Paints `source` onto `target` at (x, y) with an operator and an alpha.
void PaintCanvas(const Canvas& target, const Canvas& source, double x, double y, double alpha,
                 cairo_operator_t op = CAIRO_OPERATOR_OVER);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

// Star field splatted into the rectangle (x, y, w, h) of the canvas: mostly
// faint points, a few brighter stars with a soft halo and thin spikes.
struct StarField {
  double x = 0.0;
  double y = 0.0;
  double w = 0.0;
  double h = 0.0;
  int count = 0;
  double brightness = 1.0;
};
void AddStars(const Canvas& canvas, std::uint64_t seed, const StarField& field);

// A coloured cloud added as light: density from domain-warped noise, shaped by
// `threshold` (density starts there) and `scale` (feature size in pixels).
struct Nebula {
  Color inner;  // colour of the dense parts
  Color outer;  // colour of the thin parts
  double scale = 200.0;
  double threshold = 0.0;
  double strength = 0.5;
  double warp = 1.0;
  std::function<double(double x, double y)> region;  // 0..1 weight; none = everywhere
};
void AddNebula(const Canvas& canvas, std::uint64_t seed, const Nebula& nebula);

// Fills the canvas with a vertical gradient of opaque colours (top to bottom).
void FillVertical(const Canvas& canvas, const Color& top, const Color& bottom);
// Makes every pixel opaque and no darker than `floor`, so that a JPEG drawn with
// the black colour key is never punched through.
void LiftBlacks(const Canvas& canvas, const Color& floor);
// Darkens the canvas towards `tint` by `amount` (0..1) inside a soft-edged rectangle.
void DarkenRect(const Canvas& canvas, double x, double y, double w, double h, double soft, const Color& tint,
                double amount);

// Text as a path, centred on centreX, with extra space between letters.
double TrackedTextWidth(cairo_t* cr, const char* text, double tracking);
void TrackedTextPath(cairo_t* cr, const char* text, double centreX, double baseline, double tracking);

// A shaded sphere. Surface functions get the point on the unit sphere in the
// body's own frame (y = north) and give its albedo, relief and shine.
struct SurfacePoint {
  Color albedo;
  double height = 0.0;             // relief, in radii
  double specular = 0.0;           // 0 dull .. 1 water
  Color glow{0.0, 0.0, 0.0, 0.0};  // self-lit colour (alpha = strength)
};
using SurfaceFn = std::function<SurfacePoint(const Vec3& body)>;
// Light reaching a surface point given in view space (y up); 1 = unshadowed.
using ShadowFn = std::function<double(const Vec3& view)>;

struct SphereLook {
  Vec3 light{-0.55, 0.42, 0.72};  // towards the light, view space, y up
  double ambient = 0.025;
  double wrap = 0.06;  // softness of the terminator
  double limbDarkening = 0.25;
  Color atmosphere{0.0, 0.0, 0.0, 0.0};  // rim colour; alpha = strength
  double rimPower = 3.0;
  double haloWidth = 0.05;  // glow outside the disc, in radii
  double haloStrength = 0.0;
  double bump = 0.0;
  double shininess = 30.0;
  double tilt = 0.0;     // axis lean on the screen, radians, positive leans the north pole right
  double incline = 0.0;  // north pole turned towards the viewer
  double spin = 0.0;     // longitude turned towards the viewer
  ShadowFn shadow;
};
void RenderSphere(const Canvas& canvas, double cx, double cy, double radius, const SphereLook& look,
                  const SurfaceFn& surface);
// The body-frame point of a view-space point under the look's orientation.
Vec3 ToBody(const SphereLook& look, const Vec3& view);

}  // namespace assetgen::scene
