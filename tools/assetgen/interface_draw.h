// What the interface pictures add to the painting kit: direct pixel work for the
// tiny pictures, and the parts of the group, one file each.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>

#include "tools/assetgen/paint.h"

// The interface group keeps its helpers in a namespace of its own, apart from
// those of the other picture groups.
namespace assetgen::interface_art {

// Straight access to one premultiplied pixel, for pictures drawn pixel by pixel.
void PutPixel(const Canvas& canvas, int x, int y, Colour c, double alpha = 1.0);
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
