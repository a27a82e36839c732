#include "tools/assetgen/interface_draw.h"

#include <algorithm>
#include <cmath>

namespace assetgen::interface_art {

void PlaceCell(const Canvas& strip, const Canvas& cell, int x, int y) {
  cairo_t* cr = strip.cr();
  cairo_save(cr);
  cairo_set_source_surface(cr, cell.surface(), x, y);
  cairo_rectangle(cr, x, y, cell.width(), cell.height());
  cairo_fill(cr);
  cairo_restore(cr);
}

namespace {

// The bytes of a word below bit `end` times `factor`, each held to 0..`limit`;
// the alpha byte is kept when `end` leaves it out.
std::uint32_t ScaleBytes(std::uint32_t word, double factor, int end, double limit) {
  std::uint32_t out = end < 32 ? word & 0xFF000000u : 0u;
  for (int shift = 0; shift < end; shift += 8) {
    const double v = static_cast<double>((word >> shift) & 0xFFu) * factor;
    out |= static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, limit))) << shift;
  }
  return out;
}

}  // namespace

void PutPixel(const Canvas& canvas, int x, int y, Colour c, double alpha) {
  Pixels px(canvas);
  if (px.Inside(x, y)) px.Put(x, y, WithAlpha(c, alpha));
}

void FadePixel(const Canvas& canvas, int x, int y, double factor) {
  Pixels px(canvas);
  if (px.Inside(x, y)) px.Word(x, y) = ScaleBytes(px.Word(x, y), factor, 32, 255.0);
}

void ScalePixelColour(const Canvas& canvas, int x, int y, double factor) {
  Pixels px(canvas);
  if (!px.Inside(x, y)) return;
  // Premultiplied colour never exceeds its alpha.
  const auto alpha = static_cast<double>(px.Word(x, y) >> 24);
  px.Word(x, y) = ScaleBytes(px.Word(x, y), factor, 24, alpha);
}

double PixelAlpha(const Canvas& canvas, int x, int y) {
  const Pixels px(canvas);
  return px.Inside(x, y) ? static_cast<double>(px.Word(x, y) >> 24) / 255.0 : 0.0;
}

}  // namespace assetgen::interface_art
