// A look at a picture file's bytes before any decoder sees them. The decoders
// we link trust what a file says about itself: a PNG chunk length far past
// the end of the data keeps one of them spinning for minutes, and a header
// that claims a huge size makes them allocate it. The game loads only PNG and
// JPEG files, so anything else is refused here too, and with it every other
// decoder the image library would otherwise try.
#pragma once

#include <cstdint>
#include <span>

namespace platform {

// The widest and tallest picture accepted, and the most pixels in one; the
// largest asset of the game (a 14-frame strip) is well inside.
constexpr std::uint32_t MaxPictureSide = 16384;
constexpr std::uint64_t MaxPicturePixels = 16u << 20;

enum class PictureVerdict {
  Png,      // every chunk lies inside the data, up to IEND; the header size is sane
  Jpeg,     // starts as a JPEG and its frame header (if found) has a sane size
  Refused,  // anything else: not handed to a decoder
};

PictureVerdict CheckPictureBytes(std::span<const std::uint8_t> bytes);

}  // namespace platform
