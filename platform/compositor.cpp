#include "platform/internal/compositor.h"

#include <SDL.h>
#include <SDL_image.h>
#include <pixman.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/internal/images.h"
#include "platform/inspect.h"
#include "platform/media.h"
#include "platform/platform_options.h"

namespace platform {
namespace {

std::vector<std::uint32_t> backPixels;
pixman_image_t* backBuffer = nullptr;
int blendMode = 0;
int blendParameter = 255;

// Plain drawing and alpha drawing reduce to one of three pixman operations:
// a straight copy, OVER through the picture's alpha, or OVER through the
// blend parameter as a constant mask.
struct Operation {
  pixman_op_t op;
  pixman_image_t* mask;  // null, or a solid alpha owned by the caller
  bool visible;
};

Operation ChooseOperation(bool transparent, pixman_image_t** solidMask) {
  *solidMask = nullptr;
  if (blendMode == 1) {
    if (blendParameter <= 0) return {PIXMAN_OP_OVER, nullptr, false};
    if (blendParameter < 255) {
      const pixman_color_t color = {0, 0, 0, static_cast<std::uint16_t>(blendParameter * 257)};
      *solidMask = pixman_image_create_solid_fill(&color);
      return {PIXMAN_OP_OVER, *solidMask, true};
    }
  }
  return {transparent ? PIXMAN_OP_OVER : PIXMAN_OP_SRC, nullptr, true};
}

pixman_image_t* CellImage(ImageEntry& entry, bool transparent) {
  Picture& picture = *entry.picture;
  pixman_image_t* whole = transparent ? picture.Transparent() : picture.Opaque();
  if (whole == nullptr) return nullptr;
  const bool isWhole = entry.x == 0 && entry.y == 0 && entry.width == picture.width &&
                       entry.height == picture.height;
  if (isWhole) return whole;
  OwnedPixmanImage& cell = transparent ? entry.cellTransparent : entry.cellOpaque;
  if (cell != nullptr) return cell.get();
  // A view of the cell alone, so that filtering never reaches into its neighbours.
  const int x0 = std::clamp(entry.x, 0, picture.width);
  const int y0 = std::clamp(entry.y, 0, picture.height);
  const int x1 = std::clamp(entry.x + entry.width, 0, picture.width);
  const int y1 = std::clamp(entry.y + entry.height, 0, picture.height);
  if (x1 <= x0 || y1 <= y0) return nullptr;
  std::uint32_t* bits = pixman_image_get_data(whole) + static_cast<size_t>(y0) * picture.width + x0;
  cell.reset(pixman_image_create_bits(pixman_image_get_format(whole), x1 - x0, y1 - y0, bits,
                                      picture.width * static_cast<int>(sizeof(std::uint32_t))));
  return cell.get();
}

// A body standing still is drawn at the same scale frame after frame (the Sun
// at 1.4 behind the last stage). The second identical scaled drawing keeps
// its scaled pixels, and later ones draw those unscaled: the same pixels at
// a quarter of the cost. A drawing knows its source by address, which the
// pictures loaded after a release may reuse: it counts only while the
// picture it was made of lives.
struct ScaledDrawing {
  const pixman_image_t* source = nullptr;
  std::weak_ptr<Picture> picture;
  double scale = 0.0;
  double left = 0.0;
  double top = 0.0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // on the screen
  pixman_image_t* scaled = nullptr;      // built on the second identical call
  std::vector<std::uint32_t> pixels;
};
std::array<ScaledDrawing, 4> scaledDrawings;
size_t nextScaledSlot = 0;

void ForgetScaledDrawing(ScaledDrawing& drawing) {
  if (drawing.scaled != nullptr) pixman_image_unref(drawing.scaled);
  drawing = ScaledDrawing{};
}

// Sets the source to sample the picture scaled, for a composite whose
// destination starts at (boxX, boxY).
void SampleScaled(pixman_image_t* source, double scale, double left, double top, int boxX, int boxY) {
  // pixman samples the source at transform x (destination pixel centre
  // relative to the composite origin); this maps it back into the picture.
  pixman_transform_t transform;
  const double inverse = 1.0 / scale;
  pixman_transform_init_identity(&transform);
  transform.matrix[0][0] = pixman_double_to_fixed(inverse);
  transform.matrix[1][1] = pixman_double_to_fixed(inverse);
  transform.matrix[0][2] = pixman_double_to_fixed((boxX - left) * inverse);
  transform.matrix[1][2] = pixman_double_to_fixed((boxY - top) * inverse);
  pixman_image_set_transform(source, &transform);
  pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_set_repeat(source, PIXMAN_REPEAT_NONE);
}

void StopSampling(pixman_image_t* source) {
  pixman_image_set_transform(source, nullptr);
  pixman_image_set_filter(source, PIXMAN_FILTER_NEAREST, nullptr, 0);
}

void ForgetScaledDrawings() {
  for (ScaledDrawing& drawing : scaledDrawings) ForgetScaledDrawing(drawing);
  nextScaledSlot = 0;
}

}  // namespace

void StartCompositor() {
  backPixels.assign(static_cast<size_t>(ScreenWidth) * ScreenHeight, 0);
  backBuffer = pixman_image_create_bits(PIXMAN_x8r8g8b8, ScreenWidth, ScreenHeight, backPixels.data(),
                                        ScreenWidth * static_cast<int>(sizeof(std::uint32_t)));
  blendMode = 0;
  blendParameter = 255;
}

void StopCompositor() {
  ForgetScaledDrawings();
  if (backBuffer != nullptr) pixman_image_unref(backBuffer);
  backBuffer = nullptr;
  backPixels.clear();
}

const std::uint32_t* BackBuffer() { return backPixels.data(); }

}  // namespace platform

using namespace platform;

int SetBlendMode(int mode, int parameter) {
  blendMode = mode;
  blendParameter = std::clamp(parameter, 0, 255);
  return 0;
}

int ClearBackBuffer(const ScreenRect* area) {
  if (backBuffer == nullptr) return -1;
  if (CurrentMediaOptions().RulesOnly()) return 0;
  if (area == nullptr) {
    std::fill(backPixels.begin(), backPixels.end(), 0u);
    return 0;
  }
  const int x0 = std::clamp(area->x, 0, ScreenWidth);
  const int y0 = std::clamp(area->y, 0, ScreenHeight);
  const int x1 = std::clamp(area->x + area->w, 0, ScreenWidth);
  const int y1 = std::clamp(area->y + area->h, 0, ScreenHeight);
  for (int y = y0; y < y1; ++y) {
    std::fill_n(backPixels.begin() + static_cast<long>(y) * ScreenWidth + x0, std::max(0, x1 - x0), 0u);
  }
  return 0;
}

int DrawImage(int x, int y, ImageHandle image, int transparent) {
  ImageEntry* entry = FindImage(image);
  if (entry == nullptr || backBuffer == nullptr) return -1;
  if (CurrentMediaOptions().RulesOnly()) return 0;
  Picture& picture = *entry->picture;
  pixman_image_t* source = transparent != 0 ? picture.Transparent() : picture.Opaque();
  if (source == nullptr) return 0;  // a file that does not decode draws nothing
  pixman_image_t* solidMask = nullptr;
  const Operation operation = ChooseOperation(transparent != 0, &solidMask);
  if (operation.visible) {
    // Only the part of the cell that lies inside its picture is drawn, and
    // through the alpha channel only its visible columns.
    const int sy0 = std::max(entry->y, 0);
    const int sy1 = std::min(entry->y + entry->height, picture.height);
    const auto drawColumns = [&](int first, int last) {
      const int sx0 = std::max(entry->x, first);
      const int sx1 = std::min(entry->x + entry->width, last);
      if (sx1 <= sx0 || sy1 <= sy0) return;
      // pixman clips to the back buffer, so any position is allowed.
      pixman_image_composite32(operation.op, source, operation.mask, backBuffer, sx0, sy0, 0, 0,
                               x + (sx0 - entry->x), y + (sy0 - entry->y), sx1 - sx0, sy1 - sy0);
    };
    if (transparent != 0) {
      for (const auto& [first, last] : picture.visibleColumns) drawColumns(first, last);
    } else {
      drawColumns(0, picture.width);
    }
  }
  if (solidMask != nullptr) pixman_image_unref(solidMask);
  return 0;
}

int DrawImageRotoZoom(int x, int y, int cx, int cy, double scale, double /*angle*/, ImageHandle image,
                      int transparent, int /*mirror*/) {
  ImageEntry* entry = FindImage(image);
  if (entry == nullptr || backBuffer == nullptr) return -1;
  if (CurrentMediaOptions().RulesOnly()) return 0;
  if (scale == 1.0) return DrawImage(x - cx, y - cy, image, transparent);
  // Below this a picture is smaller than a pixel; beyond the other bound the
  // inverse scale no longer fits pixman's fixed-point transform.
  if (!(scale > 1.0 / 16384.0) || scale > 16384.0) return 0;

  pixman_image_t* source = CellImage(*entry, transparent != 0);
  if (source == nullptr) return 0;
  const double left = x - cx * scale;
  const double top = y - cy * scale;
  const double right = left + pixman_image_get_width(source) * scale;
  const double bottom = top + pixman_image_get_height(source) * scale;
  const int x0 = std::max(static_cast<int>(std::floor(left)), 0);
  const int y0 = std::max(static_cast<int>(std::floor(top)), 0);
  const int x1 = std::min(static_cast<int>(std::ceil(right)), ScreenWidth);
  const int y1 = std::min(static_cast<int>(std::ceil(bottom)), ScreenHeight);
  if (x1 <= x0 || y1 <= y0) return 0;

  pixman_image_t* solidMask = nullptr;
  const Operation operation = ChooseOperation(transparent != 0, &solidMask);
  if (operation.visible) {
    ScaledDrawing* same = nullptr;
    for (ScaledDrawing& drawing : scaledDrawings) {
      if (drawing.source == source && !drawing.picture.expired() && drawing.scale == scale && drawing.left == left &&
          drawing.top == top && drawing.x0 == x0 && drawing.y0 == y0 && drawing.x1 == x1 && drawing.y1 == y1) {
        same = &drawing;
      }
    }
    if (same != nullptr && same->scaled == nullptr) {
      same->pixels.assign(static_cast<size_t>(x1 - x0) * static_cast<size_t>(y1 - y0), 0u);
      same->scaled = pixman_image_create_bits(PIXMAN_a8r8g8b8, x1 - x0, y1 - y0, same->pixels.data(),
                                              (x1 - x0) * static_cast<int>(sizeof(std::uint32_t)));
      SampleScaled(source, scale, left, top, x0, y0);
      pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, same->scaled, 0, 0, 0, 0, 0, 0, x1 - x0, y1 - y0);
      StopSampling(source);
    }
    // A scaled picture gets soft edges, so even an opaque one blends.
    if (same != nullptr) {
      pixman_image_composite32(PIXMAN_OP_OVER, same->scaled, operation.mask, backBuffer, 0, 0, 0, 0, x0, y0,
                               x1 - x0, y1 - y0);
    } else {
      ScaledDrawing& slot = scaledDrawings[nextScaledSlot];
      nextScaledSlot = (nextScaledSlot + 1) % scaledDrawings.size();
      ForgetScaledDrawing(slot);
      slot = ScaledDrawing{source, entry->picture, scale, left, top, x0, y0, x1, y1, nullptr, {}};
      SampleScaled(source, scale, left, top, x0, y0);
      pixman_image_composite32(PIXMAN_OP_OVER, source, operation.mask, backBuffer, 0, 0, 0, 0, x0, y0, x1 - x0,
                               y1 - y0);
      StopSampling(source);
    }
  }
  if (solidMask != nullptr) pixman_image_unref(solidMask);
  return 0;
}

const std::uint32_t* BackBufferPixels() { return platform::BackBuffer(); }

bool SavePixelsPng(const char* path, int width, int height, const std::uint32_t* pixels, bool withAlpha) {
  if (path == nullptr || pixels == nullptr || width <= 0 || height <= 0) return false;
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), width, height, 32,
                                                           width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (source == nullptr) return false;
  SDL_Surface* surface = withAlpha ? source : SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_RGB24, 0);
  const bool ok = surface != nullptr && IMG_SavePNG(surface, path) == 0;
  if (surface != nullptr && surface != source) SDL_FreeSurface(surface);
  SDL_FreeSurface(source);
  return ok;
}

bool SaveBackBufferPng(const char* path) {
  if (path == nullptr || backPixels.empty()) return false;
  return SavePixelsPng(path, ScreenWidth, ScreenHeight, backPixels.data(), false);
}
