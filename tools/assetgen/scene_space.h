// Space for the scene pictures, drawn with the painting kit: gradient noise,
// star fields, nebulae, and shaded spheres for the bodies of the solar system.
// Everything is seeded, so a run repeats exactly.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <functional>

#include "tools/assetgen/paint.h"

namespace assetgen::scene {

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
  Colour inner;  // colour of the dense parts
  Colour outer;  // colour of the thin parts
  double scale = 200.0;
  double threshold = 0.0;
  double strength = 0.5;
  double warp = 1.0;
  std::function<double(double x, double y)> region;  // 0..1 weight; none = everywhere
};
void AddNebula(const Canvas& canvas, std::uint64_t seed, const Nebula& nebula);
// A cloud over the whole canvas, the look most pictures want.
Nebula Cloud(const Colour& inner, const Colour& outer, double scale, double threshold, double strength,
             double warp = 1.0);

// Fills the canvas with a vertical gradient of opaque colours (top to bottom).
void FillVertical(const Canvas& canvas, const Colour& top, const Colour& bottom);
// Darkens the canvas towards `tint` by `amount` (0..1) inside a soft-edged rectangle.
void DarkenRect(const Canvas& canvas, double x, double y, double w, double h, double soft, const Colour& tint,
                double amount);

// Text as a path, centred on centreX, with extra space between letters.
double TrackedTextWidth(cairo_t* cr, const char* text, double tracking);
void TrackedTextPath(cairo_t* cr, const char* text, double centreX, double baseline, double tracking);

// A shaded sphere. Surface functions get the point on the unit sphere in the
// body's own frame (y = north) and give its albedo, relief and shine.
struct SurfacePoint {
  Colour albedo;
  double height = 0.0;             // relief, in radii
  double specular = 0.0;           // 0 dull .. 1 water
  Colour glow{0.0, 0.0, 0.0, 0.0};  // self-lit colour (alpha = strength)
};
using SurfaceFn = std::function<SurfacePoint(const Vec3& body)>;
// Light reaching a surface point given in view space (y up); 1 = unshadowed.
using ShadowFn = std::function<double(const Vec3& view)>;

struct SphereLook {
  Vec3 light{-0.55, 0.42, 0.72};  // towards the light, view space, y up
  double ambient = 0.025;
  double wrap = 0.06;  // softness of the terminator
  double limbDarkening = 0.25;
  Colour atmosphere{0.0, 0.0, 0.0, 0.0};  // rim colour; alpha = strength
  double rimPower = 3.0;
  double haloWidth = 0.05;  // glow outside the disc, in radii
  double haloStrength = 0.0;
  double bump = 0.0;
  double shininess = 30.0;
  double tilt = 0.0;     // axis lean on the screen, radians, positive leans the north pole right
  double incline = 0.0;  // north pole turned towards the viewer
  double spin = 0.0;     // longitude turned towards the viewer
  ShadowFn shadow{};
};
void RenderSphere(const Canvas& canvas, double cx, double cy, double radius, const SphereLook& look,
                  const SurfaceFn& surface);
// The body-frame point of a view-space point under the look's orientation.
Vec3 ToBody(const SphereLook& look, const Vec3& view);

}  // namespace assetgen::scene
