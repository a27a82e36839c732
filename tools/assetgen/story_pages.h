// The pictures of the four story sequences, one drawing routine per page, in
// page order. Each routine paints a whole opaque 320 x 240 cell.
#pragma once

#include <cairo.h>

#include <span>

#include "tools/assetgen/canvas.h"

namespace assetgen::story {

using PageArt = void (*)(cairo_t* cr, Rng& rng);

std::span<const PageArt> OpeningPages();    // 3 pages
std::span<const PageArt> EarthBadPages();   // 14 pages
std::span<const PageArt> EarthTruePages();  // 5 pages
std::span<const PageArt> SunNormalPages();  // 8 pages

}  // namespace assetgen::story
