// The story pictures' own drawings, made with the painting kit: one storybook
// look for every page — deep space, soft glows, gentle gradients, simple
// silhouettes — and the two recurring characters, the green leaf and her seed
// capsule, drawn the same way on every page. Every routine draws in the coordinates of one 320 x 240 cell.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "tools/assetgen/paint.h"

namespace assetgen::story {

inline constexpr int kCellWidth = 320;
inline constexpr int kCellHeight = 240;

// Fills the whole cell with a vertical gradient through `stops` colours.
void Sky(cairo_t* cr, Colour top, Colour middle, Colour bottom);
// A round soft light that fades to nothing at `radius`.
void Glow(cairo_t* cr, double x, double y, double radius, Colour colour, double alpha);
// An elliptic soft light.
void GlowEllipse(cairo_t* cr, double x, double y, double rx, double ry, Colour colour, double alpha);
// Faint coloured clouds of gas inside the rectangle.
void Nebula(cairo_t* cr, Rng& rng, double x0, double y0, double x1, double y1, Colour colour, int blobs,
            double alpha);
// Small stars, a few of them with a cross of light.
void Stars(cairo_t* cr, Rng& rng, int count, double brightness, double x0 = 0, double y0 = 0,
           double x1 = kCellWidth, double y1 = kCellHeight);
// A four-pointed twinkle.
void Twinkle(cairo_t* cr, double x, double y, double size, Colour colour, double alpha);

// A closed smooth path through `count` points around (x, y) at radius r, each
// point pulled in or out by up to `roughness` of the radius.
void BlobPath(cairo_t* cr, Rng& rng, double x, double y, double rx, double ry, int count,
              double roughness);

// An icy body of the Kuiper belt, lit from `lightAngle` (radians, screen).
void IcyBody(cairo_t* cr, Rng& rng, double x, double y, double r, double lightAngle);
// A dark rocky fragment (the debris around the planets).
void Rock(cairo_t* cr, Rng& rng, double x, double y, double r, double lightAngle, Colour tint);

enum class Body { Pluto, Neptune, Uranus, Saturn, Jupiter, Mars, Venus, Mercury, GreyMoon, Pale };
// A planet disc lit from `lightAngle`; Saturn with its rings.
void Planet(cairo_t* cr, Body body, double x, double y, double r, double lightAngle);

// The Earth: oceans, continents, clouds and a blue rim of air. `green` (0..1)
// spreads living green over land and sea; `lightAngle` places the day side.
void Earth(cairo_t* cr, double x, double y, double r, double lightAngle, double green = 0.0);
// The blue star: the Earth remembered, a blue point with a soft halo and rays.
void BlueStar(cairo_t* cr, double x, double y, double size, double alpha = 1.0);

// The Sun's disc with a seething surface, a corona and tongues of fire.
void Sun(cairo_t* cr, Rng& rng, double x, double y, double r, double heat);
// A tongue of flame rising from (x, y) toward `angle` (radians, 0 = up).
void Flame(cairo_t* cr, double x, double y, double width, double height, double angle, double bend,
           double alpha);

enum class Eyes { Open, Closed, Sad, Wide, LookUp };
struct Leaf {
  double x = 160, y = 120;
  double size = 20;      // half the height of the leaf blade
  double angle = 0;      // tilt in radians, 0 = upright
  Eyes eyes = Eyes::Open;
  double look = 0;       // eyes shifted sideways, -1 .. 1
  double glow = 1;       // strength of her halo
  bool tear = false;
  bool blush = true;
  bool arms = false;     // two small leaflets held open
};
// The heroine: a leaf of vivid green with a small face and a soft green halo.
void Heroine(cairo_t* cr, const Leaf& leaf);

struct Pod {
  double x = 160, y = 120;
  double size = 40;      // half the length of the capsule
  double angle = 0;
  Leaf leaf{};           // her pose inside; position and size are set from the capsule
  double leafScale = 1;  // 1 = her usual size inside, more when she has grown
  double crack = 0;      // 0 whole, 1 bursting
  double trail = 0;      // length of the faint wake behind it
  double tendrils = 0;   // 0 none, 1 curling shoots filling the shell
  bool seeds = true;
  bool facingLeft = false;
};
// The seed capsule: a glassy ovoid with bronze end caps, seeds at its bottom
// and the green leaf glowing inside.
void Capsule(cairo_t* cr, const Pod& pod);

// Landscape pieces.
void Hill(cairo_t* cr, double baseY, double amplitude, double phase, double wavelength, Colour top,
          Colour bottom);
void Cloud(cairo_t* cr, double x, double y, double w, Colour colour, double alpha);
void Tree(cairo_t* cr, double x, double y, double h, Colour leaves, Colour trunk);
void Flower(cairo_t* cr, double x, double y, double r, Colour petals);
void Person(cairo_t* cr, double x, double y, double h, Colour colour, double armLeft, double armRight);
void Deer(cairo_t* cr, double x, double y, double h, Colour colour, bool facingLeft);
void Bird(cairo_t* cr, double x, double y, double w, Colour colour);
void Rabbit(cairo_t* cr, double x, double y, double h, Colour colour);
// A creeping vine with leaves along a path from (x0, y0) through (x1, y1) to (x2, y2).
void Vine(cairo_t* cr, double x0, double y0, double x1, double y1, double x2, double y2, double width,
          Colour colour, int leaves);

// The deep-space ground of most pages: a night-blue gradient, two faint
// clouds of gas and stars.
void SpaceBack(cairo_t* cr, Rng& rng, Colour gasA, Colour gasB, int stars);
// A splinter of the capsule's glass.
void Shard(cairo_t* cr, Rng& rng, double x, double y, double size, double angle);
// A bubble of her green light, turning away what strikes it on the side `facing`.
void Shield(cairo_t* cr, double x, double y, double r, double facing, double alpha);
// A scatter of tiny glints around a point.
void Sparkles(cairo_t* cr, Rng& rng, double x, double y, double spread, int count, Colour colour,
              double alpha);
// Fills the current path, then strokes its edge `width` wide.
void FillThenEdge(cairo_t* cr, Colour fill, double fillAlpha, Colour edge, double edgeAlpha, double width);
// A dotted way she goes or went: a curve from (x0, y0) to (x3, y3) with the
// control points between, in dots 2 long and `gap` apart.
struct Way {
  double x0, y0, x1, y1, x2, y2, x3, y3;
};
void DottedWay(cairo_t* cr, const Way& way, Colour colour, double alpha, double width, double gap = 5);
// Her joy bursting out: `count` short pale rays around (x, y), the first at
// angle `first` and each `step` further round, from `inner` to `outer` away.
struct Rays {
  double x = 0, y = 0;
  int count = 0;
  double first = 0, step = 0;
  double inner = 0, outer = 0;
  double width = 2, alpha = 1;
};
void JoyRays(cairo_t* cr, const Rays& rays);

// Finishing touches applied to a whole cell.
void Vignette(cairo_t* cr, double strength, Colour colour);
// The warm, hazy look of remembered pages.
void MemoryTone(cairo_t* cr, double strength);
// Lets bright parts bleed a soft light over their surroundings.
void Bloom(Canvas& cell, double threshold, double radius, double strength);
// The darkest colour of any page: a deep night blue, far enough from black that
// the compressed file never rounds a pixel down to it (the cells are drawn with
// a black colour key).
inline const Colour kNightFloor = Rgb(7, 9, 22);
// A thin bevelled plate edge around the cell.
void PlateEdge(cairo_t* cr);

}  // namespace assetgen::story
