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

// One decoded picture, held once in the form the transparent flag wants:
// premultiplied through its alpha channel, or, for a picture without one,
// with pure black made clear. A view of the same pixels that ignores alpha
// serves plain drawing, so most pictures need a single buffer.
struct Picture {
  int width = 0;
  int height = 0;
  bool hasAlpha = false;
  bool allOpaque = true;                // no pixel below full alpha
  std::vector<std::uint32_t> pixels;    // as described above
  std::vector<std::uint32_t> straight;  // the decoded colours, only if ever drawn plain
  std::string path;                     // where to decode them again from
  pixman_image_t* transparent = nullptr;
  pixman_image_t* opaque = nullptr;
  ~Picture();
  pixman_image_t* Transparent() const { return transparent; }
  // The picture with its alpha channel ignored.
  pixman_image_t* Opaque();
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
// The decoded 0xAARRGGBB pixels as they stand in the file, not premultiplied.
bool DecodeStraight(const std::vector<std::uint8_t>& bytes, int width, int height,
                    std::vector<std::uint32_t>& pixels);
void ReleaseAllImages();

}  // namespace platform
