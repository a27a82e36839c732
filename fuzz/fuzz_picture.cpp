// Picture loading and strip cutting through the platform layer: the bytes as
// a picture file, loaded whole and cut into cells of a size taken from the
// first bytes, then drawn plain, transparent and scaled.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/internal/images.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterScratchFolder();
  StartHeadlessMedia();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const int columns = 1 + data[0] % 8;
  const int rows = 1 + data[1] % 4;
  const int cellWidth = 1 + data[2] % 64;
  const int cellHeight = 1 + data[3] % 64;
  // Decoded pictures are shared by path for the whole run: a fresh start each time.
  platform::ReleaseAllImages();
  StartInputAfresh();
  WriteWhole("picture", data + 4, size - 4);
  ImageHandle cells[32] = {};
  const ImageHandle whole = LoadImageFile("picture", 0);
  LoadImageStrip("picture", columns * rows, columns, rows, cellWidth, cellHeight, cells, 0);
  ClearBackBuffer(nullptr);
  DrawImage(-3, 5, whole, 0);
  DrawImage(600, 470, whole, 1);
  for (int i = 0; i < columns * rows; ++i) {
    DrawImage(10 * i, 7 * i, cells[i], i % 2);
    DrawImageRotoZoom(320, 240, cellWidth / 2, cellHeight / 2, 0.5 + i, 0.3 * i, cells[i], 1, i % 2);
  }
  return 0;
}
