// Drawing helpers shared by the interface pictures: colours, soft glows made by
// blurring a layer, bevelled shapes and direct pixel work for the tiny pictures.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <numbers>

#include "tools/assetgen/canvas.h"

// The interface group keeps its helpers in a namespace of its own, apart from
// those of the other picture groups.
namespace assetgen::interface_art {

constexpr double Pi = std::numbers::pi;

struct Rgb {
  double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t);
Rgb Scale(Rgb c, double f);
void SetColour(cairo_t* cr, Rgb c, double alpha = 1.0);
void AddStop(cairo_pattern_t* pattern, double offset, Rgb c, double alpha = 1.0);

// Three box passes per direction over a premultiplied ARGB32 surface: close to
// a Gaussian of the given radius, and the same on every machine.
void BlurSurface(cairo_surface_t* surface, int radius);

// Paints `layer` blurred by `radius` onto `target` at `alpha`: the glow under
// a shape is the shape itself drawn on a scratch canvas, blurred and painted back.
void PaintBlurred(cairo_t* target, const Canvas& layer, int radius, double alpha);

void RoundedRectangle(cairo_t* cr, double x, double y, double width, double height, double radius);

// Straight access to one premultiplied pixel, for pictures drawn pixel by pixel.
void PutPixel(const Canvas& canvas, int x, int y, Rgb c, double alpha = 1.0);
// Multiplies a pixel's alpha (and so its premultiplied colour) by `factor`.
void FadePixel(const Canvas& canvas, int x, int y, double factor);
// Brightens or darkens a pixel's colour, keeping its alpha.
void ScalePixelColour(const Canvas& canvas, int x, int y, double factor);
double PixelAlpha(const Canvas& canvas, int x, int y);

// Copies a finished cell picture into a strip at (x, y).
void PlaceCell(const Canvas& strip, const Canvas& cell, int x, int y);

// The parts of the interface group, one file each.
void GenerateInterfaceFonts(const std::filesystem::path& root);
void GenerateInterfaceCells(const std::filesystem::path& root);
void GenerateInterfacePaddles(const std::filesystem::path& root);
void GenerateInterfaceWidgets(const std::filesystem::path& root);
void GenerateInterfaceSprite(const std::filesystem::path& root);

}  // namespace assetgen::interface_art
