// The painting kit every picture group draws with: one colour type, the few
// numbers and shapes of smooth drawing, cairo patterns and paths, direct pixel
// access to a canvas and one blur. Every helper is deterministic, so a run of
// the generator repeats byte for byte.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <numbers>

#include "tools/assetgen/canvas.h"

namespace assetgen {

inline constexpr double kPi = std::numbers::pi;

// A colour with straight (not premultiplied) alpha, channels 0..1.
struct Colour {
  double r = 0.0;
  double g = 0.0;
  double b = 0.0;
  double a = 1.0;
};

double Clamp01(double v);
double Smoothstep(double edge0, double edge1, double x);
double Lerp(double a, double b, double t);

Colour Rgb(int r, int g, int b, double a = 1.0);  // channels 0..255
Colour Hex(std::uint32_t rgb);                    // 0xRRGGBB, opaque
Colour Mix(const Colour& a, const Colour& b, double t);  // every channel
Colour Times(const Colour& c, double k);                 // colour only, alpha kept
Colour Plus(const Colour& a, const Colour& b);           // colour sum, alpha of a
Colour WithAlpha(const Colour& c, double a);

// The colour as cairo's source, its alpha multiplied by `alpha`.
void SetSource(cairo_t* cr, const Colour& c, double alpha = 1.0);
void AddStop(cairo_pattern_t* pattern, double offset, const Colour& c, double alpha = 1.0);
// Fills the current path with the pattern (keeping the path when asked) and frees it.
void FillWith(cairo_t* cr, cairo_pattern_t* pattern, bool preserve = false);
// Strokes the current path with the pattern and frees it.
void StrokeWith(cairo_t* cr, cairo_pattern_t* pattern);
// Paints the pattern over the whole clip and frees it.
void PaintWith(cairo_t* cr, cairo_pattern_t* pattern, double alpha = 1.0);

// Paths: a full circle as a sub-path, and a rectangle with rounded corners (the
// radius never more than half the shorter side).
void Disc(cairo_t* cr, double x, double y, double r);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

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
  Colour Get(int x, int y) const;
  void Put(int x, int y, const Colour& c);   // replaces the pixel
  void Over(int x, int y, const Colour& c);  // source-over
  void Add(int x, int y, const Colour& c);   // light: adds colour x alpha, raises alpha alike
  // The raw premultiplied ARGB word, for work channel by channel.
  std::uint32_t& Word(int x, int y) const { return Row(y)[x]; }

 private:
  std::uint32_t* Row(int y) const;
  cairo_surface_t* surface_;
  unsigned char* data_;
  int stride_;
  int width_;
  int height_;
};

// The one blur: `passes` box passes of the given radius over all four channels,
// empty outside the canvas; three passes come close to a Gaussian.
void BoxBlur(const Canvas& canvas, int radius, int passes = 3);
// Paints `source` onto `target` at (x, y) with an operator and an alpha.
void PaintCanvas(const Canvas& target, const Canvas& source, double x, double y, double alpha,
                 cairo_operator_t op = CAIRO_OPERATOR_OVER);
// Paints `layer` blurred by about `radius` pixels onto `target` at `alpha`: the glow
// under a shape is the shape itself drawn on a scratch canvas, blurred and painted back.
void PaintBlurred(cairo_t* target, const Canvas& layer, int radius, double alpha);

// Make every pixel opaque and no darker than `floor`, so that a JPEG drawn with
// the black colour key is never punched through. LiftBlacks raises the whole
// range towards the floor, ClampBlacks only the channels below it.
void LiftBlacks(const Canvas& canvas, const Colour& floor);
void ClampBlacks(const Canvas& canvas, const Colour& floor);

}  // namespace assetgen
