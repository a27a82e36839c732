// Decoded pictures and the image handles that name them (or one cell of them).
// Loads of the same file share one decoded copy; each load still makes a new
// handle, since the game counts on that.
#pragma once

#include <pixman.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/media.h"

namespace platform {

// One picture, held once in the form the transparent flag wants:
// premultiplied through its alpha channel, or, for a picture without one,
// with pure black made clear. A view of the same pixels that ignores alpha
// serves plain drawing, so most pictures need a single buffer.
//
// Loading reads the file and its size at once; the pixels are decoded by a
// background thread in load order, or by whoever draws the picture first,
// so the window shows its first frames while the rest is still decoding.
struct Picture {
  int width = 0;
  int height = 0;
  bool hasAlpha = false;
  bool allOpaque = true;                // no pixel below full alpha
  bool usable = false;                  // decoded at the size its header gave
  std::vector<std::uint32_t> pixels;    // as described above
  std::vector<std::uint32_t> straight;  // the decoded colours, only if ever drawn plain
  std::string path;                     // where to decode them again from
  std::vector<std::uint8_t> encoded;    // the file, until decoded
  bool pending = false;                 // the file has not arrived yet (a page only)
  std::once_flag decodeOnce;
  // Runs of columns [first, last) that hold anything visible through the
  // alpha channel; transparent drawing skips the see-through columns between.
  std::vector<std::pair<int, int>> visibleColumns;
  pixman_image_t* transparent = nullptr;
  pixman_image_t* opaque = nullptr;
  ~Picture();
  // Decodes once, from any thread; false when the pixels cannot be had.
  bool EnsureDecoded();
  // The picture through its alpha or colour key; null if it cannot be decoded.
  pixman_image_t* Transparent() { return EnsureDecoded() ? transparent : nullptr; }
  // The picture with its alpha channel ignored; null if it cannot be decoded.
  pixman_image_t* Opaque();
};

struct ReleasePixmanImage {
  void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using OwnedPixmanImage = std::unique_ptr<pixman_image_t, ReleasePixmanImage>;

struct ImageEntry {
  std::shared_ptr<Picture> picture;
  int x = 0, y = 0, width = 0, height = 0;  // the cell inside the picture
  OwnedPixmanImage cellOpaque;                // sub-images for scaled drawing, made on demand
  OwnedPixmanImage cellTransparent;
  bool wholeOnItsWay = false;  // the whole picture, its size unknown until the file arrives
};

// The entry of a handle, or null for -1, 0 and unknown handles.
ImageEntry* FindImage(ImageHandle handle);
// Decodes a PNG or JPEG file from memory at once; null when it cannot be decoded.
std::shared_ptr<Picture> DecodePicture(const std::vector<std::uint8_t>& bytes);
// Reads the size from a PNG or JPEG header and leaves the decoding for later;
// other formats are decoded at once. Null when the bytes are no picture.
std::shared_ptr<Picture> PreparePicture(std::vector<std::uint8_t> bytes);
// The decoded 0xAARRGGBB pixels as they stand in the file, not premultiplied.
bool DecodeStraight(const std::vector<std::uint8_t>& bytes, int width, int height,
                    std::vector<std::uint32_t>& pixels);
void ReleaseAllImages();

}  // namespace platform
