#include "platform/internal/picture_guard.h"

#include <algorithm>
#include <array>

namespace platform {
namespace {

constexpr std::array<std::uint8_t, 8> PngSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

std::uint32_t BigEndian32(std::span<const std::uint8_t> bytes, size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 8 | static_cast<std::uint32_t>(bytes[at + 3]);
}

std::uint32_t BigEndian16(std::span<const std::uint8_t> bytes, size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) << 8 | static_cast<std::uint32_t>(bytes[at + 1]);
}

bool SaneSize(std::uint32_t width, std::uint32_t height) {
  return width > 0 && height > 0 && width <= MaxPictureSide && height <= MaxPictureSide &&
         static_cast<std::uint64_t>(width) * height <= MaxPicturePixels;
}

bool ChunkTypeIs(std::span<const std::uint8_t> bytes, size_t at, const char (&type)[5]) {
  return std::equal(type, type + 4, bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// Length, type, data and CRC of every chunk must fit in what is left of the
// data, from IHDR up to IEND; a file that stops before IEND is refused.
PictureVerdict CheckPng(std::span<const std::uint8_t> bytes) {
  constexpr size_t ChunkOverhead = 12;  // length, type and CRC
  constexpr size_t HeaderEnd = 8 + ChunkOverhead + 13;
  if (bytes.size() < HeaderEnd || BigEndian32(bytes, 8) != 13 || !ChunkTypeIs(bytes, 12, "IHDR")) {
    return PictureVerdict::Refused;
  }
  if (!SaneSize(BigEndian32(bytes, 16), BigEndian32(bytes, 20))) return PictureVerdict::Refused;
  size_t at = 8;
  while (bytes.size() - at >= ChunkOverhead) {
    const std::uint32_t length = BigEndian32(bytes, at);
    if (length > 0x7FFFFFFFu || length > bytes.size() - at - ChunkOverhead) return PictureVerdict::Refused;
    if (ChunkTypeIs(bytes, at + 4, "IEND")) return PictureVerdict::Png;
    at += ChunkOverhead + length;
  }
  return PictureVerdict::Refused;
}

// Walks the marker segments up to the frame header, whose size must be sane;
// the scans after it are left to the decoder, which ends short data itself.
PictureVerdict CheckJpeg(std::span<const std::uint8_t> bytes) {
  size_t at = 2;
  while (at < bytes.size()) {
    if (bytes[at] != 0xFF) return PictureVerdict::Refused;
    while (at < bytes.size() && bytes[at] == 0xFF) ++at;  // fill bytes
    if (at >= bytes.size()) break;
    const std::uint8_t marker = bytes[at++];
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length follows
    if (marker == 0xD9 || marker == 0xDA || marker == 0xD8) return PictureVerdict::Refused;  // no frame yet
    if (bytes.size() - at < 2) break;
    const std::uint32_t length = BigEndian16(bytes, at);
    if (length < 2 || length > bytes.size() - at) return PictureVerdict::Refused;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 8) return PictureVerdict::Refused;
      const std::uint32_t height = BigEndian16(bytes, at + 3);
      const std::uint32_t width = BigEndian16(bytes, at + 5);
      return SaneSize(width, height) ? PictureVerdict::Jpeg : PictureVerdict::Refused;
    }
    at += length;
  }
  return PictureVerdict::Refused;
}

}  // namespace

PictureVerdict CheckPictureBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= PngSignature.size() && std::equal(PngSignature.begin(), PngSignature.end(), bytes.begin())) {
    return CheckPng(bytes);
  }
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return CheckJpeg(bytes);
  return PictureVerdict::Refused;
}

}  // namespace platform
