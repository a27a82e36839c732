// Shared drawing frame of the asset generator: cairo canvases, PNG and JPEG
// output at the game's relative paths, fonts from Debian's font packages, and a
// seeded random source so that every run writes the same files.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace assetgen {

// An ARGB32 cairo surface with its context; transparent at creation.
class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surface_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
  int width_;
  int height_;
};

// Creates the folders of `relative` under `root` and returns the full path.
std::filesystem::path PrepareOutput(const std::filesystem::path& root, std::string_view relative);

// PNG with its alpha channel.
void SavePng(const Canvas& canvas, const std::filesystem::path& root, std::string_view relative);
// JPEG (no alpha): transparent parts come out black, which the game treats as
// see-through where it draws a JPEG with the transparent flag.
void SaveJpeg(const Canvas& canvas, const std::filesystem::path& root, std::string_view relative,
              int quality = 92);

// A font face from a file of Debian's font packages (for example
// "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"); aborts the generator
// when the file is missing, since text pictures without it would be wrong.
cairo_font_face_t* LoadFontFace(const char* file);

// Small deterministic random source (splitmix64); seed it per picture.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  double Uniform();                        // [0, 1)
  double Range(double low, double high);   // [low, high)
  int Below(int n);                        // 0 .. n-1

 private:
  std::uint64_t state_;
};

}  // namespace assetgen
