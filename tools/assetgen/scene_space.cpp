/*
 * Draws procedural space-scene elements onto a Canvas: seeded gradient noise and its octave sums,
 * star fields, warped nebula clouds, a vertical background gradient, soft darkened rectangles,
 * letter-spaced text outlines and lit spheres with halos. A Noise is built once from a seed into a
 * permutation table, and At and Fbm then read that table without changing it. AddNebula samples
 * Fbm on a half-resolution grid and blends the grid back up to full size. RenderSphere first
 * bounds the sphere and its halo, then calls the surface function once per sampled pixel with a
 * body-frame normal from ToBody, and finally shades and composites each pixel. Stars and nebulae
 * add light through a Pixels view of the canvas, spheres composite over it, and the gradient fill
 * replaces it.
 */
#include "tools/assetgen/scene_space.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

namespace assetgen::scene {

// A zero-length vector becomes +z instead of being divided by zero, so callers get a finite
// direction; {3,0,4} has length 5 and becomes {0.6,0,0.8}.
Vec3 Normalize(const Vec3& v) {
  const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length <= 0.0) return {0.0, 0.0, 1.0};
  return {v.x / length, v.y / length, v.z / length};
}

double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Right-handed cross product: {1,0,0} × {0,1,0} gives {0,0,1}.
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3 Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

Vec3 Mul(const Vec3& v, double k) { return {v.x * k, v.y * k, v.z * k}; }

// ---------------------------------------------------------------- noise

Noise::Noise(std::uint64_t seed) {
  // The identity table 0..255 is shuffled from the back, each slot swapping with one picked by
  // rng.Below(i + 1), so the permutation depends only on the seed.
  Rng rng(seed);
  std::uint8_t order[256];
  for (int i = 0; i < 256; ++i) order[i] = static_cast<std::uint8_t>(i);
  for (int i = 255; i > 0; --i) std::swap(order[i], order[rng.Below(i + 1)]);
  // The table is stored twice over so that corner lookups such as perm_[aa + 1] stay below 512
  // without wrapping: aa is at most 255 + 255, so aa + 1 is at most 511.
  for (int i = 0; i < 512; ++i) perm_[i] = order[i & 255];
}

namespace {

// Quintic 6t^5 − 15t^4 + 10t^3 maps 0 to 0 and 1 to 1 with flat first and second derivatives at
// both ends, which hides cell seams; t = 0.5 gives 0.125 × 4 = 0.5.
inline double Fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

// The twelve edge directions of a cube, four of them repeated to make sixteen.
constexpr double kGradients[16][3] = {
    {1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
    {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}, {1, 1, 0}, {0, -1, 1}, {-1, 1, 0}, {0, -1, -1}};

// Only the low four bits of the hash choose the direction, and the result is its dot product with
// the offset from that corner.
inline double Gradient(int hash, double x, double y, double z) {
  const double* g = kGradients[hash & 15];
  return g[0] * x + g[1] * y + g[2] * z;
}

// Casting truncates toward zero, so negatives are corrected by one: −1.3 truncates to −1, which is
// above −1.3, giving −2, while 2.7 gives 2.
inline double FastFloor(double v) {
  const double t = static_cast<double>(static_cast<long long>(v));
  return t > v ? t - 1.0 : t;
}

}  // namespace

double Noise::At(double x, double y, double z) const {
  const double fx = FastFloor(x);
  const double fy = FastFloor(y);
  const double fz = FastFloor(z);
  // The mask wraps negative cells as well, −1 & 255 being 255, so the noise repeats every 256
  // units on each axis.
  const int xi = static_cast<int>(fx) & 255;
  const int yi = static_cast<int>(fy) & 255;
  const int zi = static_cast<int>(fz) & 255;
  // From here x, y and z are offsets in [0,1) from the cell's lower corner.
  x -= fx;
  y -= fy;
  z -= fz;
  const double u = Fade(x);
  const double v = Fade(y);
  const double w = Fade(z);
  // Hashes are chained through the table per axis: a and b hold the x corner plus yi, and aa, ab,
  // ba and bb add zi; reading index and index + 1 then yields all eight corners.
  const int a = perm_[xi] + yi;
  const int aa = perm_[a] + zi;
  const int ab = perm_[a + 1] + zi;
  const int b = perm_[xi + 1] + yi;
  const int ba = perm_[b] + zi;
  const int bb = perm_[b + 1] + zi;
  // Blends along x on the z = 0 face, then along y, repeats on the z = 1 face, and finally blends
  // the two faces along z with the faded weights.
  const double x1 = Lerp(Gradient(perm_[aa], x, y, z), Gradient(perm_[ba], x - 1, y, z), u);
  const double x2 = Lerp(Gradient(perm_[ab], x, y - 1, z), Gradient(perm_[bb], x - 1, y - 1, z), u);
  const double y1 = Lerp(x1, x2, v);
  const double x3 = Lerp(Gradient(perm_[aa + 1], x, y, z - 1), Gradient(perm_[ba + 1], x - 1, y, z - 1), u);
  const double x4 =
      Lerp(Gradient(perm_[ab + 1], x, y - 1, z - 1), Gradient(perm_[bb + 1], x - 1, y - 1, z - 1), u);
  const double y2 = Lerp(x3, x4, v);
  return Lerp(y1, y2, w);
}

// Each octave doubles the frequency and multiplies its weight by gain; with gain 0.5 and three
// octaves the weights are 1, 0.5 and 0.25, for a total of 1.75.
double Noise::Fbm(double x, double y, double z, int octaves, double gain) const {
  double sum = 0.0;
  double weight = 1.0;
  double total = 0.0;
  for (int i = 0; i < octaves; ++i) {
    // Each octave is shifted so that their lattice points never line up.
    sum += weight * At(x + 17.3 * i, y - 9.1 * i, z + 5.7 * i);
    total += weight;
    weight *= gain;
    x *= 2.0;
    y *= 2.0;
    z *= 2.0;
  }
  // Dividing by the weight total keeps the sum at the scale of a single At call before the 1.6
  // factor.
  return sum / total * 1.6;
}

// ---------------------------------------------------------------- stars and nebulae

namespace {

// Adds a Gaussian spot measured to pixel centres within a 3-sigma square; sigma 0.42 gives reach
// ceil(1.26) = 2, a 5×5 block, and weights at or below 0.002 are skipped.
void Splat(Pixels& px, double cx, double cy, double sigma, const Colour& c, double intensity) {
  const int reach = static_cast<int>(std::ceil(sigma * 3.0));
  const int ix = static_cast<int>(std::floor(cx));
  const int iy = static_cast<int>(std::floor(cy));
  // Holds 1/(2σ²), so the exponent below is −r²/(2σ²).
  const double inv = 1.0 / (2.0 * sigma * sigma);
  for (int y = iy - reach; y <= iy + reach; ++y) {
    for (int x = ix - reach; x <= ix + reach; ++x) {
      if (!px.Inside(x, y)) continue;
      const double dx = x + 0.5 - cx;
      const double dy = y + 0.5 - cy;
      const double w = std::exp(-(dx * dx + dy * dy) * inv) * intensity;
      if (w > 0.002) px.Add(x, y, WithAlpha(c, w));
    }
  }
}

}  // namespace

// Each star draws x, y, u and its tint from rng in that fixed order, and bright stars draw nothing
// extra, so a given seed and field always give the same stars; reordering these draws changes
// every star.
void AddStars(const Canvas& canvas, std::uint64_t seed, const StarField& field) {
  Rng rng(seed);
  Pixels px(canvas);
  const Colour tints[] = {{1.0, 1.0, 1.0, 1.0},
                         {0.74, 0.84, 1.0, 1.0},
                         {1.0, 0.88, 0.7, 1.0},
                         {0.86, 0.92, 1.0, 1.0},
                         {1.0, 0.95, 0.86, 1.0}};
  for (int i = 0; i < field.count; ++i) {
    const double x = field.x + rng.Uniform() * field.w;
    const double y = field.y + rng.Uniform() * field.h;
    const double u = rng.Uniform();
    // u = 0.5 gives magnitude 0.016, while u = 0.97 gives 0.833, hence intensity (0.14 + 0.833) ×
    // brightness and sigma about 0.84.
    const double magnitude = std::pow(u, 6.0);  // most stars faint, a few bright
    const Colour& tint = tints[rng.Below(5)];
    const double intensity = (0.14 + 1.0 * magnitude) * field.brightness;
    const double sigma = 0.42 + 0.5 * magnitude;
    Splat(px, x, y, sigma, tint, intensity);
    // Only u above 0.97, about one star in 33, gets a wide glow at 4.5× sigma and 7% intensity
    // plus the spikes.
    if (u > 0.97) {
      Splat(px, x, y, sigma * 4.5, tint, intensity * 0.07);
      // Thin cross spikes, as a telescope sees a bright star.
      const int length = static_cast<int>(3 + 12 * magnitude);
      for (int k = 1; k <= length; ++k) {
        // The falloff is linear in k and then squared: with length 12, k = 1 gives 12/13 and k =
        // 12 gives 1/13.
        const double fall = (1.0 - static_cast<double>(k) / (length + 1));
        const double w = fall * fall * 0.45 * intensity;
        const int cx = static_cast<int>(x);
        const int cy = static_cast<int>(y);
        const int spots[4][2] = {{cx + k, cy}, {cx - k, cy}, {cx, cy + k}, {cx, cy - k}};
        for (const auto& s : spots) {
          if (px.Inside(s[0], s[1])) px.Add(s[0], s[1], WithAlpha(tint, w));
        }
      }
    }
  }
}

// Copies the parameters into a Nebula and leaves region at its default.
Nebula Cloud(const Colour& inner, const Colour& outer, double scale, double threshold, double strength,
             double warp) {
  Nebula nebula;
  nebula.inner = inner;
  nebula.outer = outer;
  nebula.scale = scale;
  nebula.threshold = threshold;
  nebula.strength = strength;
  nebula.warp = warp;
  return nebula;
}

// Domain warping: two Fbm fields wx and wy shift where the main field f is read, and f becomes
// density through a threshold band, ridge filaments and an optional region mask, while shade
// chooses between the outer and inner colours.
void AddNebula(const Canvas& canvas, std::uint64_t seed, const Nebula& nebula) {
  const Noise noise(seed);
  const int w = canvas.width();
  const int h = canvas.height();
  // The cloud is smooth: sample every second pixel and interpolate.
  const int gw = w / 2 + 2;
  const int gh = h / 2 + 2;
  std::vector<double> density(static_cast<size_t>(gw) * gh);
  std::vector<double> shade(static_cast<size_t>(gw) * gh);
  for (int gy = 0; gy < gh; ++gy) {
    for (int gx = 0; gx < gw; ++gx) {
      // Grid node gx sits at canvas x = 2·gx, which matches fx = x / 2 in the upsampling loop.
      const double x = gx * 2.0;
      const double y = gy * 2.0;
      const double nx = x / nebula.scale;
      const double ny = y / nebula.scale;
      // The fixed offsets and z values read separate regions of one noise, so wx, wy and f behave
      // as unrelated fields from a single seed.
      const double wx = noise.Fbm(nx + 3.1, ny + 1.7, 0.3, 4);
      const double wy = noise.Fbm(nx - 2.3, ny + 5.2, 1.1, 4);
      const double f = noise.Fbm(nx + nebula.warp * wx, ny + nebula.warp * wy, 2.5, 5);
      // Density ramps across f from threshold to threshold + 0.55; raising it to the power 1.5
      // then thins the edges, so 0.5 becomes 0.354.
      double d = Smoothstep(nebula.threshold, nebula.threshold + 0.55, f);
      d = d * std::sqrt(d);
      // Filaments inside the cloud, so that it reads as gas rather than paint.
      const double ridge = 1.0 - std::abs(noise.Fbm(nx * 2.6 + wy, ny * 2.6 + wx, 4.2, 4));
      // The ridge is near 1 where the inner Fbm is near zero, which draws thin lines; for
      // Smoothstep outputs from 0 to 1 the multiplier runs from 0.25 to 1.35.
      d *= 0.25 + 1.1 * Smoothstep(0.3, 1.0, ridge);
      // The region is an optional callable in canvas coordinates that scales the density.
      if (nebula.region) d *= nebula.region(x, y);
      const size_t index = static_cast<size_t>(gy) * gw + gx;
      density[index] = d;
      // Shade uses a higher band and an f shifted by wx, so colour does not simply track density.
      shade[index] = Smoothstep(nebula.threshold + 0.1, nebula.threshold + 0.7, f + 0.25 * wx);
    }
  }
  Pixels px(canvas);
  for (int y = 0; y < h; ++y) {
    // Bilinear weights: pixel y = 5 gives fy = 2.5, gy = 2 and ty = 0.5, halfway between rows 2
    // and 3.
    const double fy = y / 2.0;
    const int gy = static_cast<int>(fy);
    const double ty = fy - gy;
    for (int x = 0; x < w; ++x) {
      const double fx = x / 2.0;
      const int gx = static_cast<int>(fx);
      const double tx = fx - gx;
      const size_t i00 = static_cast<size_t>(gy) * gw + gx;
      const size_t i10 = i00 + 1;
      const size_t i01 = i00 + static_cast<size_t>(gw);
      const size_t i11 = i01 + 1;
      const double d = Lerp(Lerp(density[i00], density[i10], tx), Lerp(density[i01], density[i11], tx), ty);
      // Near-empty pixels are skipped before the shade blend and the add.
      if (d <= 0.001) continue;
      const double s = Lerp(Lerp(shade[i00], shade[i10], tx), Lerp(shade[i01], shade[i11], tx), ty);
      const Colour c = Mix(nebula.outer, nebula.inner, s);
      px.Add(x, y, WithAlpha(c, d * nebula.strength));
    }
  }
}

// The SOURCE operator replaces the existing pixels, alpha included, instead of blending over them;
// save and restore keep that operator and source from reaching later drawing, and the pattern is
// released afterwards.
void FillVertical(const Canvas& canvas, const Colour& top, const Colour& bottom) {
  cairo_t* cr = canvas.cr();
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, canvas.height());
  AddStop(gradient, 0.0, top);
  AddStop(gradient, 1.0, bottom);
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source(cr, gradient);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_pattern_destroy(gradient);
}

void DarkenRect(const Canvas& canvas, double x, double y, double w, double h, double soft, const Colour& tint,
                double amount) {
  // Each canvas pixel gets a mask that is 1 inside the rectangle and fades to 0 at distance soft
  // outside it; colour is pulled toward tint by amount × mask while alpha is kept.
  Pixels px(canvas);
  for (int py = 0; py < px.Height(); ++py) {
    // The three-way max yields the gap above the rectangle, the gap below it, or 0 within its
    // rows; with y = 10 and h = 20, row centre 35.5 gives 5.5.
    const double dy = std::max({y - (py + 0.5), (py + 0.5) - (y + h), 0.0});
    for (int pxx = 0; pxx < px.Width(); ++pxx) {
      const double dx = std::max({x - (pxx + 0.5), (pxx + 0.5) - (x + w), 0.0});
      const double distance = std::sqrt(dx * dx + dy * dy);
      const double m = 1.0 - Smoothstep(0.0, soft, distance);
      if (m <= 0.0) continue;
      const Colour c = px.Get(pxx, py);
      const double k = amount * m;
      px.Put(pxx, py, {Lerp(c.r, tint.r, k), Lerp(c.g, tint.g, k), Lerp(c.b, tint.b, k), c.a});
    }
  }
}

// ---------------------------------------------------------------- text

double TrackedTextWidth(cairo_t* cr, const char* text, double tracking) {
  // Each byte is measured on its own with the current cairo font and the advances are summed, plus
  // tracking between letters: "ABC" has two gaps, and an empty string gives 0.
  double width = 0.0;
  int count = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    const char letter[2] = {*p, '\0'};
    cairo_text_extents_t extents;
    cairo_text_extents(cr, letter, &extents);
    width += extents.x_advance;
    ++count;
  }
  return width + tracking * std::max(0, count - 1);
}

void TrackedTextPath(cairo_t* cr, const char* text, double centreX, double baseline, double tracking) {
  // Centring depends on measuring with the same cr and font that lay the letters out; each
  // letter's outline joins the current path at the baseline and is left for the caller to fill or
  // stroke.
  double x = centreX - TrackedTextWidth(cr, text, tracking) / 2.0;
  for (const char* p = text; *p != '\0'; ++p) {
    const char letter[2] = {*p, '\0'};
    cairo_text_extents_t extents;
    cairo_text_extents(cr, letter, &extents);
    cairo_move_to(cr, x, baseline);
    cairo_text_path(cr, letter);
    x += extents.x_advance + tracking;
  }
}

// ---------------------------------------------------------------- spheres

Vec3 ToBody(const SphereLook& look, const Vec3& view) {
  // Rotates a view-space vector into the body frame: first by tilt about z, then by incline about
  // x, then by spin about y.
  const double ct = std::cos(look.tilt);
  const double st = std::sin(look.tilt);
  const Vec3 a{view.x * ct - view.y * st, view.x * st + view.y * ct, view.z};
  const double ci = std::cos(look.incline);
  const double si = std::sin(look.incline);
  const Vec3 b{a.x, a.y * ci + a.z * si, -a.y * si + a.z * ci};
  const double cs = std::cos(look.spin);
  const double ss = std::sin(look.spin);
  return {b.x * cs + b.z * ss, b.y, -b.x * ss + b.z * cs};
}

namespace {

// The pixels a sphere and its halo may touch, with the surface under each
// pixel of the disc (and its antialiased rim).
struct SphereGrid {
  int x0 = 0;
  // With x1 and y1 below x0 and y0 the default grid is empty, and Holds rejects every pixel.
  int x1 = -1;
  int y0 = 0;
  int y1 = -1;
  int width = 0;
  std::vector<SurfacePoint> samples;
  // Marks which entries of samples were filled; the rest hold default SurfacePoints.
  std::vector<unsigned char> inside;

  // Row-major index relative to the grid's corner, valid only once SampleSurface has set width.
  size_t Index(int x, int y) const { return static_cast<size_t>(y - y0) * width + (x - x0); }
  bool Holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// The light as the shading wants it: its direction, the half-way vector for
// highlights and its length across the screen for the halo's lit side.
struct SphereLight {
  Vec3 light;
  Vec3 halfway;
  // The length of the light's screen-plane component, 0 when the light points straight along z.
  double flat = 0.0;
};

// Bounds the disc plus halo with a 2-pixel margin and clips to the canvas; a sphere wholly off
// canvas gives x1 < x0, which RenderSphere checks.
SphereGrid GridAround(const Canvas& canvas, double cx, double cy, double radius, double halo) {
  SphereGrid grid;
  grid.x0 = std::max(0, static_cast<int>(std::floor(cx - radius - halo - 2)));
  grid.x1 = std::min(canvas.width() - 1, static_cast<int>(std::ceil(cx + radius + halo + 2)));
  grid.y0 = std::max(0, static_cast<int>(std::floor(cy - radius - halo - 2)));
  grid.y1 = std::min(canvas.height() - 1, static_cast<int>(std::ceil(cy + radius + halo + 2)));
  return grid;
}

void SampleSurface(SphereGrid& grid, double cx, double cy, double radius, const SphereLook& look,
                   const SurfaceFn& surface) {
  grid.width = grid.x1 - grid.x0 + 1;
  const size_t count = static_cast<size_t>(grid.width) * (grid.y1 - grid.y0 + 1);
  grid.samples.assign(count, SurfacePoint{});
  grid.inside.assign(count, 0);
  // Sampling reaches 1.5 pixels past the rim so that antialiased edge pixels have surface data:
  // radius 30 gives edge 1.05.
  const double edge = 1.0 + 1.5 / radius;
  for (int y = grid.y0; y <= grid.y1; ++y) {
    for (int x = grid.x0; x <= grid.x1; ++x) {
      const double dx = (x + 0.5 - cx) / radius;
      // Screen y grows downward while view y grows upward, hence the minus sign.
      const double dy = -(y + 0.5 - cy) / radius;
      const double d2 = dx * dx + dy * dy;
      if (d2 >= edge * edge) continue;
      Vec3 n{dx, dy, std::sqrt(std::max(0.0, 1.0 - d2))};
      // Past the unit circle there is no surface, so the normal lies flat and points outward from
      // the centre.
      if (d2 >= 1.0) n = Normalize({dx, dy, 0.0});
      const size_t i = grid.Index(x, y);
      grid.samples[i] = surface(ToBody(look, n));
      grid.inside[i] = 1;
    }
  }
}

// The normal tilted by the slope of the relief around the pixel.
Vec3 BumpedNormal(const SphereGrid& grid, const SphereLook& look, int x, int y, const Vec3& n, double radius) {
  // Central differences of height across neighbours, falling back to the pixel's own height where
  // a neighbour lies outside the grid or was not sampled, so the rim gains no false slope from
  // default heights.
  const SurfacePoint& s = grid.samples[grid.Index(x, y)];
  auto height = [&](int ox, int oy) {
    const int sx = x + ox;
    const int sy = y + oy;
    if (!grid.Holds(sx, sy)) return s.height;
    const size_t j = grid.Index(sx, sy);
    return grid.inside[j] != 0 ? grid.samples[j].height : s.height;
  };
  const double gx = (height(1, 0) - height(-1, 0)) * 0.5 * radius;
  const double gy = -(height(0, 1) - height(0, -1)) * 0.5 * radius;
  return Normalize({n.x - look.bump * gx, n.y - look.bump * gy, n.z});
}

// The lit colour of one disc pixel before clamping: albedo under light and
// relief, highlight, self-glow and the atmosphere's rim.
Colour ShadeDisc(const SphereGrid& grid, const SphereLook& look, const SphereLight& lighting, int x, int y,
                 double dx, double dy, double d, double radius) {
  // Pixels beyond the unit circle get z = 0 and the flat outward normal used in sampling.
  const double z = std::sqrt(std::max(0.0, 1.0 - d * d));
  const Vec3 n = d < 1.0 ? Vec3{dx, dy, z} : Normalize({dx, dy, 0.0});
  const SurfacePoint& s = grid.samples[grid.Index(x, y)];
  const Vec3 bumped = look.bump != 0.0 ? BumpedNormal(grid, look, x, y, n, radius) : n;
  const Vec3& light = lighting.light;
  const double facing = Dot(n, light);
  // Wrap lighting (n·l + wrap)/(1 + wrap): with wrap 0.5 and n·l = −0.2 this gives 0.2; the fade
  // uses the unbumped facing, so bumps cannot light the night side beyond facing −0.25.
  const double lit = Clamp01((Dot(bumped, light) + look.wrap) / (1.0 + look.wrap)) * Smoothstep(-0.25, 0.08, facing);
  const double shadow = look.shadow ? look.shadow(n) : 1.0;
  // At the centre z = 1 and limb = 1, and at the rim it drops to 1 − limbDarkening.
  const double limb = 1.0 - look.limbDarkening * (1.0 - std::sqrt(z));
  const double brightness = (look.ambient + (1.0 - look.ambient) * lit * shadow) * limb;
  Colour disc{s.albedo.r * brightness, s.albedo.g * brightness, s.albedo.b * brightness, 1.0};
  // Highlight about the halfway vector, tinted slightly warm by the unequal channel factors.
  if (s.specular > 0.0) {
    const double shine =
        s.specular * std::pow(std::max(0.0, Dot(bumped, lighting.halfway)), look.shininess) * lit * shadow;
    disc.r += shine * 0.95;
    disc.g += shine * 0.92;
    disc.b += shine * 0.85;
  }
  // Glow is added in proportion to its alpha, regardless of light or shadow.
  disc.r += s.glow.r * s.glow.a;
  disc.g += s.glow.g * s.glow.a;
  disc.b += s.glow.b * s.glow.a;
  if (look.atmosphere.a > 0.0) {
    // The rim grows toward the edge as (1 − z)^rimPower and weakens to 12% on the unlit side and
    // to 40% under full shadow.
    const double rim = std::pow(1.0 - z, look.rimPower) * look.atmosphere.a *
                       (0.12 + 0.88 * Smoothstep(-0.35, 0.6, facing)) * (0.4 + 0.6 * shadow);
    disc.r += look.atmosphere.r * rim;
    disc.g += look.atmosphere.g * rim;
    disc.b += look.atmosphere.b * rim;
  }
  return disc;
}

// The glow just outside the disc, strongest on the side towards the light.
double HaloAlpha(const SphereLook& look, const SphereLight& lighting, double dx, double dy, double d) {
  // t is the distance past the rim in halo widths; t = 0.5 gives exp(−1.6) × 0.5 ≈ 0.10, and at t
  // ≤ 0 the full strength applies.
  const double t = (d - 1.0) / look.haloWidth;
  if (t >= 1.0) return 0.0;
  const double fall = t <= 0.0 ? 1.0 : std::exp(-t * 3.2) * (1.0 - t);
  const Vec3& light = lighting.light;
  // Cosine between the pixel's screen direction and the light's screen projection; it is 0 when
  // the light has no screen component.
  const double toward = lighting.flat > 0.0 ? (dx * light.x + dy * light.y) / (d * lighting.flat) : 0.0;
  const double side = 0.12 + 0.88 * Smoothstep(-0.45, 0.7, toward);
  return Clamp01(look.haloStrength * fall * side);
}

// The disc over its own halo, then the whole over what the canvas holds.
void PutSpherePixel(Pixels& px, int x, int y, const Colour& disc, double coverage, const Colour& atm, double haloA) {
  // Disc over halo: coverage 0.5 with halo 0.4 gives outA 0.7, and colour is the alpha-weighted
  // average of the two, with disc channels clamped first.
  const double outA = coverage + haloA * (1.0 - coverage);
  if (outA <= 0.0) return;
  const double r = (Clamp01(disc.r) * coverage + atm.r * haloA * (1.0 - coverage)) / outA;
  const double g = (Clamp01(disc.g) * coverage + atm.g * haloA * (1.0 - coverage)) / outA;
  const double b = (Clamp01(disc.b) * coverage + atm.b * haloA * (1.0 - coverage)) / outA;
  px.Over(x, y, {r, g, b, outA});
}

}  // namespace

void RenderSphere(const Canvas& canvas, double cx, double cy, double radius, const SphereLook& look,
                  const SurfaceFn& surface) {
  // Halo width in pixels, 0 when haloStrength is not positive, which also drops the halo margin
  // from the grid.
  const double halo = look.haloStrength > 0.0 ? look.haloWidth * radius : 0.0;
  SphereGrid grid = GridAround(canvas, cx, cy, radius, halo);
  if (grid.x1 < grid.x0 || grid.y1 < grid.y0) return;
  SampleSurface(grid, cx, cy, radius, look, surface);

  SphereLight lighting;
  lighting.light = Normalize(look.light);
  // Halfway between the light and a viewer looking along +z, used by the highlight.
  lighting.halfway = Normalize({lighting.light.x, lighting.light.y, lighting.light.z + 1.0});
  lighting.flat = std::sqrt(lighting.light.x * lighting.light.x + lighting.light.y * lighting.light.y);
  Pixels px(canvas);
  for (int y = grid.y0; y <= grid.y1; ++y) {
    for (int x = grid.x0; x <= grid.x1; ++x) {
      const double dx = (x + 0.5 - cx) / radius;
      const double dy = -(y + 0.5 - cy) / radius;
      const double d = std::sqrt(dx * dx + dy * dy);
      Colour disc{0.0, 0.0, 0.0, 0.0};
      double coverage = 0.0;
      if (grid.inside[grid.Index(x, y)] != 0) {
        // A linear ramp across the rim: d = 1 gives 0.5, and at radius 40, d = 1 − 0.5/40 gives
        // full coverage.
        coverage = Clamp01((1.0 - d) * radius + 0.5);
        disc = ShadeDisc(grid, look, lighting, x, y, dx, dy, d, radius);
      }
      // The halo starts slightly inside the rim so that it also shows beneath partially covered
      // edge pixels.
      const double haloA = halo > 0.0 && d > 0.98 ? HaloAlpha(look, lighting, dx, dy, d) : 0.0;
      if (coverage <= 0.0 && haloA <= 0.0) continue;
      PutSpherePixel(px, x, y, disc, coverage, look.atmosphere, haloA);
    }
  }
}

}  // namespace assetgen::scene
