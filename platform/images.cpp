#include "platform/images.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <map>
#include <string>

#include "platform/file_bytes.h"
#include "platform/inspect.h"

namespace platform {
namespace {

std::vector<ImageEntry> entries;  // handle h is entries[h - 1]
std::map<std::string, std::shared_ptr<Picture>> decodedByPath;

pixman_image_t* MakeView(pixman_format_code_t format, const Picture& picture, std::uint32_t* bits) {
  return pixman_image_create_bits(format, picture.width, picture.height, bits,
                                  picture.width * static_cast<int>(sizeof(std::uint32_t)));
}

ImageHandle AddEntry(std::shared_ptr<Picture> picture, int x, int y, int width, int height) {
  ImageEntry entry;
  entry.picture = std::move(picture);
  entry.x = x;
  entry.y = y;
  entry.width = width;
  entry.height = height;
  entries.push_back(std::move(entry));
  return static_cast<ImageHandle>(entries.size());
}

std::shared_ptr<Picture> LoadShared(const char* path) {
  if (path == nullptr) return nullptr;
  auto found = decodedByPath.find(path);
  if (found != decodedByPath.end()) return found->second;
  auto bytes = ReadFileBytes(path);
  if (!bytes) return nullptr;
  auto picture = DecodePicture(*bytes);
  // A failed decode is not remembered: the file may appear later.
  if (picture) {
    picture->path = path;
    decodedByPath.emplace(path, picture);
  }
  return picture;
}

}  // namespace

Picture::~Picture() {
  if (opaque != nullptr) pixman_image_unref(opaque);
  if (transparent != nullptr) pixman_image_unref(transparent);
}

pixman_image_t* Picture::Opaque() {
  if (opaque != nullptr) return opaque;
  if (!hasAlpha || allOpaque) {
    // Colour keyed or fully opaque pixels read the same with alpha ignored.
    opaque = MakeView(PIXMAN_x8r8g8b8, *this, pixels.data());
    return opaque;
  }
  // A picture with see-through parts drawn plain shows the colours stored
  // under its alpha; only then are they decoded again and kept.
  auto bytes = ReadFileBytes(path.c_str());
  if (!bytes || !DecodeStraight(*bytes, width, height, straight)) {
    straight.resize(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
      const std::uint32_t p = pixels[i];
      const std::uint32_t a = p >> 24;
      auto undo = [a](std::uint32_t c) { return a == 0 ? 0u : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
      straight[i] = (a << 24) | (undo((p >> 16) & 0xFF) << 16) | (undo((p >> 8) & 0xFF) << 8) | undo(p & 0xFF);
    }
  }
  opaque = MakeView(PIXMAN_x8r8g8b8, *this, straight.data());
  return opaque;
}

namespace {

// Decodes to an ARGB8888 surface; null when the bytes are not a picture.
SDL_Surface* DecodeSurface(const std::vector<std::uint8_t>& bytes, bool* hasAlpha) {
  if (bytes.empty()) return nullptr;
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (stream == nullptr) return nullptr;
  SDL_Surface* decoded = IMG_Load_RW(stream, 1);
  if (decoded == nullptr) return nullptr;
  *hasAlpha = SDL_ISPIXELFORMAT_ALPHA(decoded->format->format) || SDL_HasColorKey(decoded) ||
              (decoded->format->palette != nullptr && decoded->format->Amask != 0);
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(decoded);
  return argb;
}

template <typename PerPixel>
void ForEachPixel(SDL_Surface* surface, PerPixel perPixel) {
  SDL_LockSurface(surface);
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                              static_cast<size_t>(y) * surface->pitch);
    for (int x = 0; x < surface->w; ++x) perPixel(row[x]);
  }
  SDL_UnlockSurface(surface);
}

}  // namespace

bool DecodeStraight(const std::vector<std::uint8_t>& bytes, int width, int height, std::vector<std::uint32_t>& pixels) {
  bool hasAlpha = false;
  SDL_Surface* argb = DecodeSurface(bytes, &hasAlpha);
  if (argb == nullptr) return false;
  const bool fits = argb->w == width && argb->h == height;
  if (fits) {
    pixels.clear();
    pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    ForEachPixel(argb, [&pixels](std::uint32_t p) { pixels.push_back(p); });
  }
  SDL_FreeSurface(argb);
  return fits;
}

std::shared_ptr<Picture> DecodePicture(const std::vector<std::uint8_t>& bytes) {
  bool hasAlpha = false;
  SDL_Surface* argb = DecodeSurface(bytes, &hasAlpha);
  if (argb == nullptr) return nullptr;
  auto picture = std::make_shared<Picture>();
  picture->width = argb->w;
  picture->height = argb->h;
  picture->hasAlpha = hasAlpha;
  picture->pixels.reserve(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
  ForEachPixel(argb, [&picture, hasAlpha](std::uint32_t p) {
    if (!hasAlpha) {
      // The colour key: pure black is see-through when drawn transparent.
      picture->pixels.push_back((p & 0x00FFFFFFu) == 0 ? 0u : (p | 0xFF000000u));
      return;
    }
    const std::uint32_t a = p >> 24;
    if (a == 255) {
      picture->pixels.push_back(p);
      return;
    }
    picture->allOpaque = false;
    auto scale = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    picture->pixels.push_back((a << 24) | (scale((p >> 16) & 0xFF) << 16) | (scale((p >> 8) & 0xFF) << 8) |
                              scale(p & 0xFF));
  });
  SDL_FreeSurface(argb);
  picture->transparent = MakeView(PIXMAN_a8r8g8b8, *picture, picture->pixels.data());
  return picture;
}

ImageEntry* FindImage(ImageHandle handle) {
  if (handle <= 0 || static_cast<size_t>(handle) > entries.size()) return nullptr;
  return &entries[static_cast<size_t>(handle) - 1];
}

void ReleaseAllImages() {
  for (auto& entry : entries) {
    if (entry.cellOpaque != nullptr) pixman_image_unref(entry.cellOpaque);
    if (entry.cellTransparent != nullptr) pixman_image_unref(entry.cellTransparent);
  }
  entries.clear();
  decodedByPath.clear();
}

}  // namespace platform

using platform::AddEntry;

ImageHandle LoadImageFile(const char* path, int /*flag*/) {
  auto picture = platform::LoadShared(path);
  if (!picture) return -1;
  const int width = picture->width;
  const int height = picture->height;
  return AddEntry(std::move(picture), 0, 0, width, height);
}

int LoadImageStrip(const char* path, int count, int columns, int rows, int cellWidth, int cellHeight,
                   ImageHandle* handles, int /*flag*/) {
  if (handles == nullptr || columns <= 0 || rows <= 0 || cellWidth <= 0 || cellHeight <= 0) return -1;
  auto picture = platform::LoadShared(path);
  if (!picture) return -1;
  const long made = std::min(static_cast<long>(count), static_cast<long>(columns) * rows);
  for (long i = 0; i < made; ++i) {
    const int column = static_cast<int>(i % columns);
    const int row = static_cast<int>(i / columns);
    // A cell that lies partly or wholly outside a too-small picture keeps its
    // place and shows only the pixels that exist.
    handles[i] = AddEntry(picture, column * cellWidth, row * cellHeight, cellWidth, cellHeight);
  }
  return 0;
}

bool GetImageSize(ImageHandle image, int* width, int* height) {
  const platform::ImageEntry* entry = platform::FindImage(image);
  if (entry == nullptr) return false;
  if (width != nullptr) *width = entry->width;
  if (height != nullptr) *height = entry->height;
  return true;
}
