#include "tools/assetgen/interface_draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace assetgen::interface_art {

Rgb Mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(Rgb c, double f) {
  return {std::clamp(c.r * f, 0.0, 1.0), std::clamp(c.g * f, 0.0, 1.0), std::clamp(c.b * f, 0.0, 1.0)};
}

void SetColour(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void AddStop(cairo_pattern_t* pattern, double offset, Rgb c, double alpha) {
  cairo_pattern_add_color_stop_rgba(pattern, offset, c.r, c.g, c.b, alpha);
}

namespace {

// One box pass along a line of `count` samples `step` apart, channel by channel.
void BoxPass(std::uint32_t* line, int count, int step, int radius, std::vector<std::uint32_t>& scratch) {
  scratch.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) scratch[static_cast<size_t>(i)] = line[static_cast<ptrdiff_t>(i) * step];
  const int window = 2 * radius + 1;
  for (int shift = 0; shift < 32; shift += 8) {
    int sum = 0;
    auto at = [&](int i) -> int {
      if (i < 0 || i >= count) return 0;
      return static_cast<int>((scratch[static_cast<size_t>(i)] >> shift) & 0xFFu);
    };
    for (int i = -radius; i <= radius; ++i) sum += at(i);
    for (int i = 0; i < count; ++i) {
      const auto value = static_cast<std::uint32_t>((sum + window / 2) / window);
      std::uint32_t& out = line[static_cast<ptrdiff_t>(i) * step];
      out = (out & ~(0xFFu << shift)) | (value << shift);
      sum += at(i + radius + 1) - at(i - radius);
    }
  }
}

}  // namespace

void BlurSurface(cairo_surface_t* surface, int radius) {
  if (radius <= 0) return;
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface) / 4;
  auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
  std::vector<std::uint32_t> scratch;
  // Three box passes of half the radius each come close to a Gaussian.
  const int box = std::max(1, radius / 2);
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < height; ++y) BoxPass(pixels + static_cast<ptrdiff_t>(y) * stride, width, 1, box, scratch);
    for (int x = 0; x < width; ++x) BoxPass(pixels + x, height, stride, box, scratch);
  }
  cairo_surface_mark_dirty(surface);
}

void PaintBlurred(cairo_t* target, const Canvas& layer, int radius, double alpha) {
  BlurSurface(layer.surface(), radius);
  cairo_save(target);
  cairo_set_source_surface(target, layer.surface(), 0, 0);
  cairo_paint_with_alpha(target, alpha);
  cairo_restore(target);
}

void RoundedRectangle(cairo_t* cr, double x, double y, double width, double height, double radius) {
  const double r = std::min(radius, std::min(width, height) / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + width - r, y + r, r, -Pi / 2, 0);
  cairo_arc(cr, x + width - r, y + height - r, r, 0, Pi / 2);
  cairo_arc(cr, x + r, y + height - r, r, Pi / 2, Pi);
  cairo_arc(cr, x + r, y + r, r, Pi, 3 * Pi / 2);
  cairo_close_path(cr);
}

void PlaceCell(const Canvas& strip, const Canvas& cell, int x, int y) {
  cairo_t* cr = strip.cr();
  cairo_save(cr);
  cairo_set_source_surface(cr, cell.surface(), x, y);
  cairo_rectangle(cr, x, y, cell.width(), cell.height());
  cairo_fill(cr);
  cairo_restore(cr);
}

namespace {

std::uint32_t* PixelAt(const Canvas& canvas, int x, int y) {
  if (x < 0 || y < 0 || x >= canvas.width() || y >= canvas.height()) return nullptr;
  cairo_surface_flush(canvas.surface());
  auto* data = cairo_image_surface_get_data(canvas.surface());
  const int stride = cairo_image_surface_get_stride(canvas.surface());
  return reinterpret_cast<std::uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride) + x;
}

std::uint32_t Channel(double value) {
  return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

}  // namespace

void PutPixel(const Canvas& canvas, int x, int y, Rgb c, double alpha) {
  std::uint32_t* p = PixelAt(canvas, x, y);
  if (p == nullptr) return;
  *p = (Channel(alpha) << 24) | (Channel(c.r * alpha) << 16) | (Channel(c.g * alpha) << 8) | Channel(c.b * alpha);
  cairo_surface_mark_dirty(canvas.surface());
}

void FadePixel(const Canvas& canvas, int x, int y, double factor) {
  std::uint32_t* p = PixelAt(canvas, x, y);
  if (p == nullptr) return;
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const double v = static_cast<double>((*p >> shift) & 0xFFu) * factor;
    out |= static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 255.0))) << shift;
  }
  *p = out;
  cairo_surface_mark_dirty(canvas.surface());
}

void ScalePixelColour(const Canvas& canvas, int x, int y, double factor) {
  std::uint32_t* p = PixelAt(canvas, x, y);
  if (p == nullptr) return;
  const double alpha = static_cast<double>(*p >> 24);
  std::uint32_t out = *p & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const double v = static_cast<double>((*p >> shift) & 0xFFu) * factor;
    out |= static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, alpha))) << shift;
  }
  *p = out;
  cairo_surface_mark_dirty(canvas.surface());
}

double PixelAlpha(const Canvas& canvas, int x, int y) {
  const std::uint32_t* p = PixelAt(canvas, x, y);
  if (p == nullptr) return 0.0;
  return static_cast<double>(*p >> 24) / 255.0;
}

}  // namespace assetgen::interface_art
