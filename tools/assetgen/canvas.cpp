/*
 * Supports the asset generator's drawing. A Canvas owns a cairo image surface and its context, and
 * pictures drawn on it are written as PNG or JPEG at a relative path under a root. Fonts are
 * loaded once per file and shared, and a splitmix64 generator gives repeatable random numbers. Any
 * failure to write a file or load a font prints a message and ends the process with status 1.
 */
#include "tools/assetgen/canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace assetgen {

// surface_ is declared before cr_, so it is created first and the context can be made on it.
Canvas::Canvas(int width, int height)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)),
      width_(width),
      height_(height) {}

Canvas::~Canvas() {
  // The context refers to the surface, so it is destroyed first.
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

std::filesystem::path PrepareOutput(const std::filesystem::path& root, std::string_view relative) {
  // Going through u8string reads relative as UTF-8 whatever the locale; missing folders are
  // created.
  std::filesystem::path full = root / std::filesystem::path(std::u8string(relative.begin(), relative.end()));
  std::filesystem::create_directories(full.parent_path());
  return full;
}

static void Fail(const std::string& what) {
  std::fprintf(stderr, "assetgen: %s\n", what.c_str());
  std::exit(1);
}

void SavePng(const Canvas& canvas, const std::filesystem::path& root, std::string_view relative) {
  std::filesystem::path full = PrepareOutput(root, relative);
  // Flushing makes pending drawing reach the pixel data before it is read.
  cairo_surface_flush(canvas.surface());
  if (cairo_surface_write_to_png(canvas.surface(), full.c_str()) != CAIRO_STATUS_SUCCESS) {
    Fail("cannot write " + full.string());
  }
}

void SaveJpeg(const Canvas& canvas, const std::filesystem::path& root, std::string_view relative,
              int quality) {
  std::filesystem::path full = PrepareOutput(root, relative);
  cairo_surface_flush(canvas.surface());
  const int width = canvas.width();
  const int height = canvas.height();
  // Rows are addressed by cairo's stride, which can be larger than width times 4.
  const int stride = cairo_image_surface_get_stride(canvas.surface());
  const unsigned char* data = cairo_image_surface_get_data(canvas.surface());

  FILE* file = std::fopen(full.c_str(), "wb");
  if (file == nullptr) Fail("cannot write " + full.string());
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  // Full-resolution chroma: thin coloured lines and lettering stay clean.
  info.comp_info[0].h_samp_factor = 1;
  info.comp_info[0].v_samp_factor = 1;
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
  while (info.next_scanline < info.image_height) {
    // Each pixel is one native 32-bit word with alpha in the top byte, so the shifts take red,
    // green and blue on any byte order; alpha is dropped.
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(info.next_scanline) * stride);
    for (int x = 0; x < width; ++x) {
      // Premultiplied ARGB over black is the premultiplied colour itself.
      const std::uint32_t p = pixels[x];
      row[static_cast<size_t>(x) * 3 + 0] = static_cast<unsigned char>((p >> 16) & 0xFF);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<unsigned char>((p >> 8) & 0xFF);
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<unsigned char>(p & 0xFF);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(file);
}

cairo_font_face_t* LoadFontFace(const char* file) {
  static std::mutex lock;
  static FT_Library library = nullptr;
  static std::map<std::string, cairo_font_face_t*> faces;
  std::lock_guard<std::mutex> guard(lock);
  // Faces are cached by path for the whole run, so every call with one path returns the same face;
  // the lock covers the cache and the FreeType library, which is started on first need.
  auto found = faces.find(file);
  if (found != faces.end()) return found->second;
  if (library == nullptr && FT_Init_FreeType(&library) != 0) Fail("cannot start FreeType");
  FT_Face face = nullptr;
  if (FT_New_Face(library, file, 0, &face) != 0) Fail(std::string("missing font ") + file);
  cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
  faces.emplace(file, cairoFace);
  return cairoFace;
}

std::uint64_t Rng::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The top 53 bits divided by 2^53 give a value in [0, 1).
double Rng::Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

double Rng::Range(double low, double high) { return low + (high - low) * Uniform(); }

// The product is truncated: with n = 6, a draw of 0.99 gives 5.
int Rng::Below(int n) { return static_cast<int>(Uniform() * n); }

}  // namespace assetgen
