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
  if (picture) decodedByPath.emplace(path, picture);
  return picture;
}

}  // namespace

Picture::~Picture() {
  if (opaque != nullptr) pixman_image_unref(opaque);
  if (transparent != nullptr) pixman_image_unref(transparent);
}

pixman_image_t* Picture::Transparent() {
  if (transparent != nullptr) return transparent;
  premultiplied.resize(straight.size());
  for (size_t i = 0; i < straight.size(); ++i) {
    const std::uint32_t p = straight[i];
    if (!hasAlpha) {
      // Colour key: pure black is left out, everything else is opaque.
      premultiplied[i] = (p & 0x00FFFFFFu) == 0 ? 0u : (p | 0xFF000000u);
      continue;
    }
    const std::uint32_t a = p >> 24;
    if (a == 255) {
      premultiplied[i] = p;
    } else if (a == 0) {
      premultiplied[i] = 0;
    } else {
      auto scale = [a](std::uint32_t c) { return (c * a + 127) / 255; };
      premultiplied[i] = (a << 24) | (scale((p >> 16) & 0xFF) << 16) | (scale((p >> 8) & 0xFF) << 8) |
                         scale(p & 0xFF);
    }
  }
  transparent = MakeView(PIXMAN_a8r8g8b8, *this, premultiplied.data());
  return transparent;
}

std::shared_ptr<Picture> DecodePicture(const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) return nullptr;
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (stream == nullptr) return nullptr;
  SDL_Surface* decoded = IMG_Load_RW(stream, 1);
  if (decoded == nullptr) return nullptr;
  const bool hasAlpha = SDL_ISPIXELFORMAT_ALPHA(decoded->format->format) || SDL_HasColorKey(decoded) ||
                        (decoded->format->palette != nullptr && decoded->format->Amask != 0);
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(decoded);
  if (argb == nullptr) return nullptr;

  auto picture = std::make_shared<Picture>();
  picture->width = argb->w;
  picture->height = argb->h;
  picture->hasAlpha = hasAlpha;
  picture->straight.resize(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
  SDL_LockSurface(argb);
  for (int y = 0; y < argb->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                              static_cast<size_t>(y) * argb->pitch);
    std::copy(row, row + argb->w, picture->straight.begin() + static_cast<long>(y) * argb->w);
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  if (!hasAlpha) {
    for (auto& p : picture->straight) p |= 0xFF000000u;
  }
  picture->opaque = MakeView(PIXMAN_x8r8g8b8, *picture, picture->straight.data());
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
