#include "platform/internal/images.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "platform/file_bytes.h"
#include "platform/inspect.h"
#include "platform/internal/late_files.h"
#include "platform/internal/picture_decoder.h"
#include "platform/internal/picture_guard.h"
#include "platform/platform_options.h"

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
  if (CurrentMediaOptions().RulesOnly()) {
    // Named, never read: nothing will draw it.
    auto named = std::make_shared<Picture>();
    named->path = path;
    decodedByPath.emplace(path, named);
    return named;
  }
  auto bytes = ReadFileBytes(path);
  if (!bytes && ArrivesLater(path)) {
    auto pending = std::make_shared<Picture>();
    pending->path = path;
    pending->pending = true;
    decodedByPath.emplace(path, pending);
    DecodeLater({[pending] { pending->EnsureDecoded(); },
                 [pending] { return !ArrivesLater(pending->path.c_str()); }});
    return pending;
  }
  if (!bytes) return nullptr;
  auto picture = PreparePicture(std::move(*bytes));
  // A failed load is not remembered: the file may appear later.
  if (picture) {
    picture->path = path;
    decodedByPath.emplace(path, picture);
    if (!picture->encoded.empty()) DecodeLater({[picture] { picture->EnsureDecoded(); }, {}});
  }
  return picture;
}

std::uint32_t BigEndian32(const std::uint8_t* bytes) {
  return (static_cast<std::uint32_t>(bytes[0]) << 24) | (static_cast<std::uint32_t>(bytes[1]) << 16) |
         (static_cast<std::uint32_t>(bytes[2]) << 8) | bytes[3];
}

// Width and height from a PNG's header chunk, or from a JPEG's frame marker.
bool HeaderSize(const std::vector<std::uint8_t>& bytes, int* width, int* height) {
  static constexpr std::uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (bytes.size() >= 24 && std::memcmp(bytes.data(), PngSignature, 8) == 0 &&
      std::memcmp(bytes.data() + 12, "IHDR", 4) == 0) {
    const std::uint32_t w = BigEndian32(bytes.data() + 16);
    const std::uint32_t h = BigEndian32(bytes.data() + 20);
    if (w == 0 || h == 0 || w > 16384 || h > 16384) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
  }
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
  size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (bytes[at] != 0xFF) return false;
    const std::uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {
      ++at;  // fill byte
      continue;
    }
    const size_t length = (static_cast<size_t>(bytes[at + 2]) << 8) | bytes[at + 3];
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 7 || at + 9 > bytes.size()) return false;
      *height = (bytes[at + 5] << 8) | bytes[at + 6];
      *width = (bytes[at + 7] << 8) | bytes[at + 8];
      return *width > 0 && *height > 0 && *width <= 16384 && *height <= 16384;
    }
    if (length < 2) return false;
    at += 2 + length;
  }
  return false;
}

}  // namespace

Picture::~Picture() {
  if (opaque != nullptr) pixman_image_unref(opaque);
  if (transparent != nullptr) pixman_image_unref(transparent);
}

pixman_image_t* Picture::Opaque() {
  if (!EnsureDecoded()) return nullptr;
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

// The pixel layouts read directly; anything else is converted first.
bool ReadDirectly(Uint32 format) {
  return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_ABGR8888 ||
         format == SDL_PIXELFORMAT_RGB24 || format == SDL_PIXELFORMAT_BGR24;
}

// Decodes to a surface in one of the layouts above; null when the bytes are
// not a picture. The decoders' own layouts (RGBA for PNG, RGB for JPEG) are
// kept, saving a converted copy of every picture.
SDL_Surface* DecodeSurface(const std::vector<std::uint8_t>& bytes, bool* hasAlpha) {
  if (CheckPictureBytes(bytes) == PictureVerdict::Refused) return nullptr;
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (stream == nullptr) return nullptr;
  SDL_Surface* decoded = IMG_Load_RW(stream, 1);
  if (decoded == nullptr) return nullptr;
  *hasAlpha = SDL_ISPIXELFORMAT_ALPHA(decoded->format->format) || SDL_HasColorKey(decoded) ||
              (decoded->format->palette != nullptr && decoded->format->Amask != 0);
  if (ReadDirectly(decoded->format->format) && !SDL_HasColorKey(decoded)) return decoded;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(decoded);
  return argb;
}

// Calls perPixel with every pixel as 0xAARRGGBB, row by row.
template <typename PerPixel>
void ForEachPixel(SDL_Surface* surface, PerPixel perPixel) {
  SDL_LockSurface(surface);
  const Uint32 format = surface->format->format;
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
    for (int x = 0; x < surface->w; ++x) {
      std::uint32_t p = 0;
      if (format == SDL_PIXELFORMAT_RGB24 || format == SDL_PIXELFORMAT_BGR24) {
        const std::uint8_t* bytes = row + static_cast<size_t>(x) * 3;
        const bool rgb = format == SDL_PIXELFORMAT_RGB24;
        p = 0xFF000000u | (static_cast<std::uint32_t>(bytes[rgb ? 0 : 2]) << 16) |
            (static_cast<std::uint32_t>(bytes[1]) << 8) | bytes[rgb ? 2 : 0];
      } else {
        std::memcpy(&p, row + static_cast<size_t>(x) * 4, 4);
        if (format == SDL_PIXELFORMAT_ABGR8888) p = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
      }
      perPixel(p);
    }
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

namespace {

// Wide overlays are mostly frames around a clear middle (the play field of
// the mask): finding the clear columns once lets every frame skip them.
void FindVisibleColumns(Picture& picture) {
  picture.visibleColumns.clear();
  if (picture.hasAlpha && picture.width >= 256) {
    std::vector<bool> visible(static_cast<size_t>(picture.width), false);
    for (int y = 0; y < picture.height; ++y) {
      const std::uint32_t* row = picture.pixels.data() + static_cast<size_t>(y) * picture.width;
      for (int x = 0; x < picture.width; ++x) {
        if ((row[x] >> 24) != 0) visible[static_cast<size_t>(x)] = true;
      }
    }
    for (int x = 0; x < picture.width;) {
      if (!visible[static_cast<size_t>(x)]) {
        ++x;
        continue;
      }
      const int first = x;
      while (x < picture.width && visible[static_cast<size_t>(x)]) ++x;
      picture.visibleColumns.emplace_back(first, x);
    }
    // Many narrow runs cost more calls than they save: then draw it whole.
    if (picture.visibleColumns.size() > 4) picture.visibleColumns.clear();
  }
  if (picture.visibleColumns.empty()) picture.visibleColumns.emplace_back(0, picture.width);
}

// Fills the picture's pixels from the file's bytes; false when they do not
// decode, or decode to another size than the picture already has.
bool DecodeInto(Picture& picture, const std::vector<std::uint8_t>& bytes) {
  bool hasAlpha = false;
  SDL_Surface* surface = DecodeSurface(bytes, &hasAlpha);
  if (surface == nullptr) return false;
  if (picture.width != 0 && (surface->w != picture.width || surface->h != picture.height)) {
    SDL_FreeSurface(surface);
    return false;
  }
  if (picture.width == 0) {
    // No header told the size. When one did, the loader has handed that size
    // out while this ran on the decoding thread: it is not written again.
    picture.width = surface->w;
    picture.height = surface->h;
  }
  picture.hasAlpha = hasAlpha;
  picture.pixels.reserve(static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h));
  ForEachPixel(surface, [&picture, hasAlpha](std::uint32_t p) {
    if (!hasAlpha) {
      // The colour key: pure black is see-through when drawn transparent.
      picture.pixels.push_back((p & 0x00FFFFFFu) == 0 ? 0u : (p | 0xFF000000u));
      return;
    }
    const std::uint32_t a = p >> 24;
    if (a == 255) {
      picture.pixels.push_back(p);
      return;
    }
    picture.allOpaque = false;
    auto scale = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    picture.pixels.push_back((a << 24) | (scale((p >> 16) & 0xFF) << 16) | (scale((p >> 8) & 0xFF) << 8) |
                             scale(p & 0xFF));
  });
  SDL_FreeSurface(surface);
  FindVisibleColumns(picture);
  picture.transparent = MakeView(PIXMAN_a8r8g8b8, picture, picture.pixels.data());
  return true;
}

}  // namespace

bool Picture::EnsureDecoded() {
  if (pending) {
    if (ArrivesLater(path.c_str())) return false;
    auto bytes = ReadFileBytes(path.c_str());
    if (!bytes) return false;
    encoded = std::move(*bytes);
    pending = false;
  }
  std::call_once(decodeOnce, [this] {
    if (encoded.empty()) return;
    usable = DecodeInto(*this, encoded);
    std::vector<std::uint8_t>().swap(encoded);
  });
  return usable;
}

std::shared_ptr<Picture> DecodePicture(const std::vector<std::uint8_t>& bytes) {
  auto picture = std::make_shared<Picture>();
  if (!DecodeInto(*picture, bytes)) return nullptr;
  picture->usable = true;
  return picture;
}

std::shared_ptr<Picture> PreparePicture(std::vector<std::uint8_t> bytes) {
  int width = 0;
  int height = 0;
  if (!HeaderSize(bytes, &width, &height)) return DecodePicture(bytes);
  auto picture = std::make_shared<Picture>();
  picture->width = width;
  picture->height = height;
  picture->encoded = std::move(bytes);
  return picture;
}

ImageEntry* FindImage(ImageHandle handle) {
  if (handle <= 0 || static_cast<size_t>(handle) > entries.size()) return nullptr;
  ImageEntry& entry = entries[static_cast<size_t>(handle) - 1];
  // A whole picture loaded before its file arrived learns its size once it is there.
  if (entry.wholeOnItsWay && entry.picture->EnsureDecoded()) {
    entry.width = entry.picture->width;
    entry.height = entry.picture->height;
    entry.wholeOnItsWay = false;
  }
  return &entry;
}

void ReleaseAllImages() {
  StopDecoding();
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
  const bool onItsWay = picture->pending;
  const ImageHandle handle = AddEntry(std::move(picture), 0, 0, width, height);
  platform::FindImage(handle)->wholeOnItsWay = onItsWay;
  return handle;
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
  if (entry == nullptr || !entry->picture->EnsureDecoded()) return false;
  if (width != nullptr) *width = entry->width;
  if (height != nullptr) *height = entry->height;
  return true;
}
