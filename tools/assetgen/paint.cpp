/*
 * Holds the drawing helpers every picture uses. Scalar easing and straight-alpha colour arithmetic
 * come first. Thin wrappers then hand a Colour or a pattern to cairo and destroy the pattern after
 * its one use, and path builders add sub-paths. A Pixels view flushes the cairo surface when built
 * and marks it dirty when destroyed, so direct writes to the premultiplied ARGB words and cairo
 * drawing must come in turn, not together. A separable integer box blur and two black-floor passes
 * work on the same words.
 */
#include "tools/assetgen/paint.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace assetgen {

double Clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

// Clamps the position to 0..1, then applies the Hermite curve 3t² − 2t³. For x = 0.25 between 0
// and 1 this gives 0.15625. Edges given in reverse make a falling ramp: with edges 8 and 0, x = 0
// gives 1 and x = 8 gives 0.
double Smoothstep(double edge0, double edge1, double x) {
  const double t = Clamp01((x - edge0) / (edge1 - edge0));
  return t * t * (3.0 - 2.0 * t);
}

double Lerp(double a, double b, double t) { return a + (b - a) * t; }

// A channel of 255 becomes 1.0 and 0 becomes 0.0. Alpha passes through unchanged.
Colour Rgb(int r, int g, int b, double a) { return {r / 255.0, g / 255.0, b / 255.0, a}; }

// Alpha is not set here, so it takes Colour's default of 1. For example, 0xFF8000 gives r = 1, g =
// 128/255 ≈ 0.502 and b = 0.
Colour Hex(std::uint32_t rgb) {
  return {static_cast<double>((rgb >> 16) & 0xFF) / 255.0, static_cast<double>((rgb >> 8) & 0xFF) / 255.0,
          static_cast<double>(rgb & 0xFF) / 255.0};
}

Colour Mix(const Colour& a, const Colour& b, double t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

Colour Times(const Colour& c, double k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

Colour Plus(const Colour& a, const Colour& b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a}; }

Colour WithAlpha(const Colour& c, double a) { return {c.r, c.g, c.b, a}; }

void SetSource(cairo_t* cr, const Colour& c, double alpha) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha);
}

void AddStop(cairo_pattern_t* pattern, double offset, const Colour& c, double alpha) {
  cairo_pattern_add_color_stop_rgba(pattern, offset, c.r, c.g, c.b, c.a * alpha);
}

// The pattern belongs to this call from here on. cairo keeps its own reference while drawing, so
// destroying it straight after the fill is fine, but the caller must not use the pattern
// afterwards.
void FillWith(cairo_t* cr, cairo_pattern_t* pattern, bool preserve) {
  cairo_set_source(cr, pattern);
  if (preserve) {
    cairo_fill_preserve(cr);
  } else {
    cairo_fill(cr);
  }
  cairo_pattern_destroy(pattern);
}

void StrokeWith(cairo_t* cr, cairo_pattern_t* pattern) {
  cairo_set_source(cr, pattern);
  cairo_stroke(cr);
  cairo_pattern_destroy(pattern);
}

void PaintWith(cairo_t* cr, cairo_pattern_t* pattern, double alpha) {
  cairo_set_source(cr, pattern);
  cairo_paint_with_alpha(cr, alpha);
  cairo_pattern_destroy(pattern);
}

// ---------------------------------------------------------------- paths

void Disc(cairo_t* cr, double x, double y, double r) {
  // Starting a new sub-path stops cairo from drawing a line from the current point to the start of
  // the arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * kPi);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Capping the radius keeps the four corner arcs from crossing. With w = 40, h = 10 and r = 8, r
  // becomes 5, so the short sides become full half-circles.
  r = std::min(r, std::min(w, h) / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
  cairo_close_path(cr);
}

// ---------------------------------------------------------------- pixels

Pixels::Pixels(const Canvas& canvas)
    : surface_(canvas.surface()),
      data_(nullptr),
      stride_(cairo_image_surface_get_stride(canvas.surface())),
      width_(canvas.width()),
      height_(canvas.height()) {
  // The flush lands any pending cairo drawing in memory before the words are read.
  cairo_surface_flush(surface_);
  data_ = cairo_image_surface_get_data(surface_);
}

// Marking the surface dirty makes cairo drop any cached copy, so later drawing sees the direct
// writes.
Pixels::~Pixels() { cairo_surface_mark_dirty(surface_); }

std::uint32_t* Pixels::Row(int y) const {
  // The stride is in bytes and may include row padding, so the offset is taken on the byte buffer.
  // The ptrdiff_t keeps y × stride from overflowing int.
  return reinterpret_cast<std::uint32_t*>(data_ + static_cast<std::ptrdiff_t>(y) * stride_);
}

namespace {

// Rounds to the nearest of 0..255. A value of 0.5 gives lround(127.5) = 128.
std::uint32_t Channel(double v) { return static_cast<std::uint32_t>(std::lround(Clamp01(v) * 255.0)); }

std::uint32_t Pack(double r, double g, double b, double a) {
  // Premultiplied colour never exceeds its alpha.
  const double alpha = Clamp01(a);
  // Lays the bytes out as alpha, red, green, blue from high to low, the word order of cairo's
  // ARGB32. Capping each colour channel at alpha keeps the word a valid premultiplied value.
  return Channel(alpha) << 24 | Channel(std::min(r, alpha)) << 16 | Channel(std::min(g, alpha)) << 8 |
         Channel(std::min(b, alpha));
}

void Unpack(std::uint32_t p, double& r, double& g, double& b, double& a) {
  // These are the stored premultiplied values, not straight colour.
  a = ((p >> 24) & 0xFF) / 255.0;
  r = ((p >> 16) & 0xFF) / 255.0;
  g = ((p >> 8) & 0xFF) / 255.0;
  b = (p & 0xFF) / 255.0;
}

}  // namespace

Colour Pixels::Get(int x, int y) const {
  double r, g, b, a;
  Unpack(Row(y)[x], r, g, b, a);
  // A fully transparent pixel has no colour to recover, and returning zero also avoids dividing by
  // zero.
  if (a <= 0.0) return {0.0, 0.0, 0.0, 0.0};
  // Divides out the alpha: a stored red of 0.25 at alpha 0.5 reads back as 0.5. Low alphas lose
  // precision in the 8-bit rounding.
  return {r / a, g / a, b / a, a};
}

void Pixels::Put(int x, int y, const Colour& c) {
  const double a = Clamp01(c.a);
  // The colour is premultiplied by its clamped alpha before packing.
  Row(y)[x] = Pack(Clamp01(c.r) * a, Clamp01(c.g) * a, Clamp01(c.b) * a, a);
}

void Pixels::Over(int x, int y, const Colour& c) {
  double r, g, b, a;
  std::uint32_t& p = Row(y)[x];
  Unpack(p, r, g, b, a);
  const double sa = Clamp01(c.a);
  // Blends source-over in premultiplied space: out = source × sa + destination × (1 − sa). Pure
  // red at sa = 0.5 over opaque black gives r = 0.5 and a = 1.
  const double keep = 1.0 - sa;
  p = Pack(Clamp01(c.r) * sa + r * keep, Clamp01(c.g) * sa + g * keep, Clamp01(c.b) * sa + b * keep,
           sa + a * keep);
}

void Pixels::Add(int x, int y, const Colour& c) {
  double r, g, b, a;
  std::uint32_t& p = Row(y)[x];
  Unpack(p, r, g, b, a);
  // Negative colour or alpha adds nothing, and each channel saturates at 1. Alpha is raised to at
  // least the largest colour channel so the word stays premultiplied. For example, white at 0.3
  // added to a transparent pixel gives r = g = b = a = 0.3.
  const double k = std::max(0.0, c.a);
  r = std::min(1.0, r + std::max(0.0, c.r) * k);
  g = std::min(1.0, g + std::max(0.0, c.g) * k);
  b = std::min(1.0, b + std::max(0.0, c.b) * k);
  a = std::max({a, r, g, b});
  p = Pack(r, g, b, a);
}

// ---------------------------------------------------------------- blur and compositing

namespace {

// One box pass along a line of `count` values spaced `step` apart; outside is empty.
void BoxLine(std::uint32_t* line, int count, int step, int radius, std::vector<int>& scratch) {
  // The line is copied first, because writing results back into it would otherwise feed into the
  // window sums still to come.
  scratch.assign(static_cast<size_t>(count) * 4, 0);
  for (int i = 0; i < count; ++i) {
    const std::uint32_t p = line[static_cast<std::ptrdiff_t>(i) * step];
    // Byte c counts from the low end: 0 is blue and 3 is alpha. All four are blurred alike.
    for (int c = 0; c < 4; ++c)
      scratch[static_cast<size_t>(i) * 4 + c] = static_cast<int>((p >> (8 * c)) & 0xFF);
  }
  const int window = 2 * radius + 1;
  int sums[4] = {0, 0, 0, 0};
  // The first window, centred on index 0, covers indices 0..radius only. Positions before the line
  // start count as zero.
  for (int i = 0; i <= radius && i < count; ++i) {
    for (int c = 0; c < 4; ++c) sums[c] += scratch[static_cast<size_t>(i) * 4 + c];
  }
  for (int i = 0; i < count; ++i) {
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
      // The sum is always divided by the full window, with rounding, even at the ends, so the
      // edges fade towards empty. With radius 1, the values 0, 255, 0 give (255 + 1) / 3 = 85 in
      // the middle. Every channel uses the same divisor, so no colour channel can rise above
      // alpha.
      out |= static_cast<std::uint32_t>((sums[c] + window / 2) / window) << (8 * c);
    }
    line[static_cast<std::ptrdiff_t>(i) * step] = out;
    // Slides the window one step: the value at i + radius + 1 enters, and the value at i − radius
    // leaves.
    const int enter = i + radius + 1;
    const int leave = i - radius;
    for (int c = 0; c < 4; ++c) {
      if (enter < count) sums[c] += scratch[static_cast<size_t>(enter) * 4 + c];
      if (leave >= 0) sums[c] -= scratch[static_cast<size_t>(leave) * 4 + c];
    }
  }
}

}  // namespace

// A radius of zero or less leaves the canvas untouched. Each pass blurs every row, then every
// column. The column step is the stride in 32-bit words.
void BoxBlur(const Canvas& canvas, int radius, int passes) {
  if (radius <= 0) return;
  cairo_surface_flush(canvas.surface());
  unsigned char* data = cairo_image_surface_get_data(canvas.surface());
  const int stride = cairo_image_surface_get_stride(canvas.surface()) / 4;
  auto* pixels = reinterpret_cast<std::uint32_t*>(data);
  std::vector<int> scratch;
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < canvas.height(); ++y) {
      BoxLine(pixels + static_cast<std::ptrdiff_t>(y) * stride, canvas.width(), 1, radius, scratch);
    }
    for (int x = 0; x < canvas.width(); ++x) BoxLine(pixels + x, canvas.height(), stride, radius, scratch);
  }
  cairo_surface_mark_dirty(canvas.surface());
}

void PaintCanvas(const Canvas& target, const Canvas& source, double x, double y, double alpha,
                 cairo_operator_t op) {
  cairo_t* cr = target.cr();
  // The save and restore keep the operator and source from reaching later drawing on the target.
  cairo_save(cr);
  cairo_set_operator(cr, op);
  cairo_set_source_surface(cr, source.surface(), x, y);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

void PaintBlurred(cairo_t* target, const Canvas& layer, int radius, double alpha) {
  // Three box passes of half the radius each.
  if (radius > 0) BoxBlur(layer, std::max(1, radius / 2));
  // The save and restore keep the layer as source from reaching later drawing on the target.
  cairo_save(target);
  cairo_set_source_surface(target, layer.surface(), 0, 0);
  cairo_paint_with_alpha(target, alpha);
  cairo_restore(target);
}

void LiftBlacks(const Canvas& canvas, const Colour& floor) {
  Pixels px(canvas);
  for (int y = 0; y < px.Height(); ++y) {
    for (int x = 0; x < px.Width(); ++x) {
      const Colour c = px.Get(x, y);
      // Unpremultiplied colour over black: what the JPEG would show.
      const double r = c.r * c.a;
      const double g = c.g * c.a;
      const double b = c.b * c.a;
      // Maps 0 to the floor and 1 to 1, linearly. With a floor of 0.1, a value of 0.5 becomes 0.1
      // + 0.5 × 0.9 = 0.55.
      px.Put(
          x, y,
          {floor.r + r * (1.0 - floor.r), floor.g + g * (1.0 - floor.g), floor.b + b * (1.0 - floor.b), 1.0});
    }
  }
}

void ClampBlacks(const Canvas& canvas, const Colour& floor) {
  Pixels px(canvas);
  // The floor as an opaque premultiplied word, so it can be compared with the stored words byte by
  // byte.
  const std::uint32_t lowest = 0xFF000000u | Channel(floor.r) << 16 | Channel(floor.g) << 8 | Channel(floor.b);
  for (int y = 0; y < px.Height(); ++y) {
    for (int x = 0; x < px.Width(); ++x) {
      std::uint32_t out = 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        // The mask binds before the &, so each comparison is between one byte left in place.
        // Comparing those masked values picks the larger channel. The stored premultiplied bytes
        // are used as they are, which means a translucent pixel counts as its colour over black.
        // Alpha is forced to 0xFF.
        out |= std::max(px.Word(x, y) & 0xFFu << shift, lowest & 0xFFu << shift);
      }
      px.Word(x, y) = out;
    }
  }
}

}  // namespace assetgen
