// Decoded pictures and the image handles that name them (or one cell of them).
// Loads of the same file share one decoded copy; each load still makes a new
// handle, since the game counts on that.
#pragma once

#include <pixman.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media.h"

namespace platform {

struct Picture {
  int width = 0;
  int height = 0;
  bool hasAlpha = false;
  std::vector<std::uint32_t> straight;       // 0xAARRGGBB as decoded, not premultiplied
  std::vector<std::uint32_t> premultiplied;  // built on first transparent draw
  pixman_image_t* opaque = nullptr;          // x8r8g8b8 view of `straight`: alpha ignored
  pixman_image_t* transparent = nullptr;     // a8r8g8b8 view of `premultiplied`
  ~Picture();
  // The picture as the transparent flag wants it: through its alpha channel,
  // or, without one, with pure black left out.
  pixman_image_t* Transparent();
  pixman_image_t* Opaque() const { return opaque; }
};

struct ImageEntry {
  std::shared_ptr<Picture> picture;
  int x = 0, y = 0, width = 0, height = 0;  // the cell inside the picture
  pixman_image_t* cellOpaque = nullptr;       // sub-images for scaled drawing, made on demand
  pixman_image_t* cellTransparent = nullptr;
};

// The entry of a handle, or null for -1, 0 and unknown handles.
ImageEntry* FindImage(ImageHandle handle);
// Decodes a PNG or JPEG file from memory; null when it cannot be decoded.
std::shared_ptr<Picture> DecodePicture(const std::vector<std::uint8_t>& bytes);
void ReleaseAllImages();

}  // namespace platform
