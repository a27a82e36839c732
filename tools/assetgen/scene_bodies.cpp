// The bodies behind the play field: eight planets on 460 x 792 canvases centred
// at (230, 396), Saturn with its rings on 500 x 792 centred at (250, 396), and
// the Sun on 998 x 998 centred at (499, 499). The game scales them about those
// centres from nothing up to twice their size, so each body fills most of its
// canvas width and everything around it stays transparent.
#include <algorithm>
#include <cmath>
#include <vector>

#include "state/assets.h"
#include "tools/assetgen/scene_parts.h"
#include "tools/assetgen/scene_space.h"

namespace assetgen::scene {
namespace {

constexpr int kPlanetWidth = 460;
constexpr int kPlanetHeight = 792;
constexpr double kCentreX = 230.0;
constexpr double kCentreY = 396.0;
constexpr double kPlanetRadius = 204.0;

// Clamping stops rounding from pushing y past ±1, where asin would return NaN. The result lies in
// −π/2..π/2 radians.
double Latitude(const Vec3& p) { return std::asin(std::clamp(p.y, -1.0, 1.0)); }
// Measured from +z towards +x, the same convention MakeSpot uses to place its centres.
double Longitude(const Vec3& p) { return std::atan2(p.x, p.z); }

// Loops until the angle lies in −π..π, so any number of whole turns is removed. For example, 4
// becomes 4 − 2π ≈ −2.28.
double WrapAngle(double a) {
  while (a > kPi) a -= 2.0 * kPi;
  while (a < -kPi) a += 2.0 * kPi;
  return a;
}

// A colour that follows latitude (degrees) through a table of stops.
struct BandStop {
  double latitude;
  Colour color;
};

// The stops must be non-empty and in ascending latitude. Latitudes past the ends take the end
// colours, so latitudes pushed past ±90 by noise still resolve. Between two stops the mix is
// eased: halfway between stops at −90 and −60, at −75, Smoothstep(0.5) = 0.5 gives the even blend.
Colour BandColor(const std::vector<BandStop>& stops, double latitudeDegrees) {
  if (latitudeDegrees <= stops.front().latitude) return stops.front().color;
  for (size_t i = 1; i < stops.size(); ++i) {
    if (latitudeDegrees <= stops[i].latitude) {
      const double t =
          (latitudeDegrees - stops[i - 1].latitude) / (stops[i].latitude - stops[i - 1].latitude);
      return Mix(stops[i - 1].color, stops[i].color, Smoothstep(0.0, 1.0, t));
    }
  }
  return stops.back().color;
}

// ---------------------------------------------------------------- craters

struct Crater {
  Vec3 centre;
  double radius;  // chord length on the unit sphere
  double depth;
  double rays;  // brightness of the ejecta rays of a young crater
};

// Every draw comes from one generator seeded per planet, so the same seed and count give the same
// craters. Changing the order of the draws moves them all. Raising u to the fourth power favours
// small craters: u = 0.5 gives 1/16 of the range, so 0.02..0.12 yields 0.02625.
std::vector<Crater> MakeCraters(std::uint64_t seed, int count, double smallest, double largest,
                                double rayShare) {
  Rng rng(seed);
  std::vector<Crater> craters;
  for (int i = 0; i < count; ++i) {
    // Uniform on the sphere.
    const double z = rng.Range(-1.0, 1.0);
    const double a = rng.Range(0.0, 2.0 * kPi);
    const double s = std::sqrt(1.0 - z * z);
    const double u = rng.Uniform();
    const double radius = smallest + (largest - smallest) * u * u * u * u;
    const double rays = rng.Uniform() < rayShare ? rng.Range(0.25, 0.6) : 0.0;
    // A braced list is evaluated left to right, so the depth draw always comes after the rays
    // draw. Depth is 8–16 % of the radius.
    craters.push_back({{s * std::cos(a), z, s * std::sin(a)}, radius, radius * rng.Range(0.08, 0.16), rays});
  }
  return craters;
}

void ApplyCraters(const std::vector<Crater>& craters, const Noise& noise, const Vec3& p, double& height,
                  double& brightness) {
  // Height and brightness accumulate over every crater, so overlapping craters add up.
  for (const Crater& c : craters) {
    const double reach = c.rays > 0.0 ? 4.0 : 2.0;
    // A chord c corresponds to cosine 1 − c²/2. Points beyond reach × radius are skipped by a dot
    // product alone. For radius 0.1 and reach 2 the limit is 1 − 0.04/2 = 0.98. Rayed craters
    // reach 4 radii so their streaks fit.
    const double limit = 1.0 - (reach * c.radius) * (reach * c.radius) * 0.5;
    const double cosine = Dot(p, c.centre);
    if (cosine < limit) continue;
    // The max guards against rounding when the cosine is just over 1.
    const double chord = std::sqrt(std::max(0.0, 2.0 - 2.0 * cosine));
    const double t = chord / c.radius;
    // Inside the rim the floor is a parabolic bowl, deepest at the centre. It is darkened to 0.9
    // there. Craters wider than 0.07 also get a central peak of width 0.16.
    if (t < 1.0) {
      height -= c.depth * (1.0 - t * t);
      brightness *= 0.9 + 0.1 * t;
      if (c.radius > 0.07) height += c.depth * 0.45 * std::exp(-(t / 0.16) * (t / 0.16));
    }
    // The rim is a Gaussian ridge centred at the crater edge (t = 1) with width 0.22. An apron
    // outside it falls linearly to nothing at two radii.
    const double rim = (t - 1.0) / 0.22;
    height += c.depth * 0.3 * std::exp(-rim * rim);
    if (t > 1.0 && t < 2.0) height += c.depth * 0.08 * (2.0 - t);
    if (c.rays > 0.0 && t > 0.6) {
      // Noise is sampled on the direction away from the crater centre, so bright streaks radiate
      // outwards. The crater's radius shifts the noise, so each crater gets its own pattern.
      const Vec3 dir = Normalize({p.x - c.centre.x, p.y - c.centre.y, p.z - c.centre.z});
      const double streak = std::max(0.0, noise.At(dir.x * 9.0, dir.y * 9.0, dir.z * 9.0 + c.radius * 40.0));
      // The streaks rise from t = 0.6 to 1.1 and fade exponentially beyond the rim. A flat bright
      // collar is added up to 1.2 radii.
      brightness += c.rays * streak * streak * 3.0 * std::exp(-(t - 1.0) * 0.9) * Smoothstep(0.6, 1.1, t);
      if (t < 1.2) brightness += c.rays * 0.35;
    }
  }
}

// A place on the sphere with its own east/north frame, for shapes drawn on the surface.
struct Spot {
  Vec3 centre;
  Vec3 east;
  Vec3 north;
};

// Converts degrees to a unit vector with longitude 0 at +z. East is normalised up × centre, and
// north = centre × east completes a frame tangent at the spot. Dot products with east and north
// then give local coordinates that approximate distances on the surface near the centre.
Spot MakeSpot(double latitudeDegrees, double longitudeDegrees) {
  const double lat = latitudeDegrees * kPi / 180.0;
  const double lon = longitudeDegrees * kPi / 180.0;
  const Vec3 centre{std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon)};
  const Vec3 east = Normalize(Cross({0.0, 1.0, 0.0}, centre));
  const Vec3 north = Cross(centre, east);
  return {centre, east, north};
}

// ---------------------------------------------------------------- the planets

// How each planet is turned, lit and wrapped in air: the planets differ here only
// in numbers, so their looks are rows of one table; their surfaces follow below.
constexpr Vec3 kPlanetLight{-0.7, 0.4, 0.59};
// Every look shares the same light direction, so all the planets are lit from one side. The
// designated initialisers must follow SphereLook's member order, and fields left out keep their
// defaults.
const SphereLook kPlutoLook{.light = kPlanetLight, .limbDarkening = 0.15,
    .atmosphere = {0.62, 0.72, 0.95, 0.35}, .rimPower = 5.0, .haloWidth = 0.035, .haloStrength = 0.35,
    .bump = 1.1, .tilt = 0.25, .incline = 0.25, .spin = 0.0};
const SphereLook kNeptuneLook{.light = kPlanetLight, .limbDarkening = 0.45,
    .atmosphere = {0.35, 0.55, 1.0, 0.65}, .rimPower = 2.6, .haloWidth = 0.08, .haloStrength = 0.55,
    .shininess = 12.0, .tilt = 0.3, .incline = 0.12};
// Rolled on its side: the axis lies almost across the screen.
const SphereLook kUranusLook{.light = kPlanetLight, .limbDarkening = 0.5,
    .atmosphere = {0.55, 0.9, 0.95, 0.55}, .rimPower = 2.4, .haloWidth = 0.07, .haloStrength = 0.45,
    .tilt = -1.35, .incline = 0.42};
const SphereLook kSaturnLook{.light = kPlanetLight, .limbDarkening = 0.35,
    .atmosphere = {0.95, 0.85, 0.6, 0.3}, .rimPower = 3.0, .haloWidth = 0.05, .haloStrength = 0.3,
    .tilt = -0.32, .incline = 0.4};
const SphereLook kJupiterLook{.light = kPlanetLight, .limbDarkening = 0.4,
    .atmosphere = {0.95, 0.85, 0.7, 0.3}, .rimPower = 3.0, .haloWidth = 0.05, .haloStrength = 0.3,
    .tilt = 0.05, .incline = 0.05};
const SphereLook kMarsLook{.light = kPlanetLight, .limbDarkening = 0.2, .atmosphere = {1.0, 0.66, 0.5, 0.45},
    .rimPower = 4.0, .haloWidth = 0.04, .haloStrength = 0.35, .bump = 0.9, .tilt = 0.3, .incline = 0.3,
    .spin = 0.4};
const SphereLook kEarthLook{.light = kPlanetLight, .limbDarkening = 0.1, .atmosphere = {0.36, 0.62, 1.0, 0.9},
    .rimPower = 2.2, .haloWidth = 0.09, .haloStrength = 0.75, .bump = 0.6, .shininess = 70.0, .tilt = 0.4,
    .incline = 0.18, .spin = 0.0};
const SphereLook kVenusLook{.light = kPlanetLight, .wrap = 0.12, .limbDarkening = 0.15,
    .atmosphere = {1.0, 0.92, 0.7, 0.75}, .rimPower = 2.0, .haloWidth = 0.1, .haloStrength = 0.65,
    .tilt = -0.05, .incline = 0.1};
const SphereLook kMercuryLook{.light = kPlanetLight, .ambient = 0.02, .wrap = 0.02, .limbDarkening = 0.05,
    .bump = 1.8, .tilt = 0.1};

// A planet without rings on its own canvas, written to `file`.
void PaintPlanet(const std::filesystem::path& root, const char* file, const SphereLook& look,
                 const SurfaceFn& surface) {
  // Every ringless planet uses the same canvas size, centre and radius, so they scale alike in the
  // game.
  const Canvas canvas(kPlanetWidth, kPlanetHeight);
  RenderSphere(canvas, kCentreX, kCentreY, kPlanetRadius, look, surface);
  SavePng(canvas, root, file);
}

void Pluto(const std::filesystem::path& root) {
  // Each planet uses its own seeds, so changing one planet's noise leaves the others as they are.
  const Noise noise(101);
  const Noise detail(102);
  const std::vector<Crater> craters = MakeCraters(103, 90, 0.02, 0.12, 0.0);
  // The great bright plain sits up and right on the face, behind the blocks rather
  // than where the ball flies.
  const Spot heart = MakeSpot(28.0, 24.0);
  PaintPlanet(root, assets::OuterBodyPictures[0].path, kPlutoLook, [&](const Vec3& p) {
    SurfacePoint s;
    const double lat = Latitude(p) * 180.0 / kPi;
    const double mottle = noise.Fbm(p.x * 2.2, p.y * 2.2, p.z * 2.2, 6);
    const double fine = detail.Fbm(p.x * 9.0, p.y * 9.0, p.z * 9.0, 4);
    Colour base = Mix(Rgb(196, 160, 124), Rgb(222, 196, 160), Clamp01(0.5 + mottle));
    // The dark reddish belt along the equator, broken into patches.
    const double belt = Smoothstep(-32.0, -12.0, lat) * (1.0 - Smoothstep(-2.0, 12.0, lat));
    const double patch = Smoothstep(-0.12, 0.18, noise.Fbm(p.x * 1.6 + 4.0, p.y * 3.0, p.z * 1.6, 5));
    base = Mix(base, Rgb(96, 52, 38), belt * patch * 0.9);
    // Greyer, frosted north.
    base = Mix(base, Rgb(186, 176, 166), Smoothstep(45.0, 75.0, lat) * 0.7);
    // The heart: a bright nitrogen-ice plain in the shape of a heart.
    const double facing = Dot(p, heart.centre);
    double ice = 0.0;
    // The projection onto east and north ignores depth, so without this check the heart would also
    // appear mirrored on the far side of the globe.
    if (facing > 0.3) {
      const double u = Dot(p, heart.east) / 0.36;
      const double v = Dot(p, heart.north) / 0.36 + 0.1;
      const double wobble = 0.12 * noise.Fbm(p.x * 6.0, p.y * 6.0, p.z * 6.0, 3);
      const double q = u * u + v * v - 1.0;
      // Uses the heart curve (u² + v² − 1)³ − u²v³, which is negative inside. The 0.36 scale sets
      // its size, and the 0.1 shift centres it on the spot. The noise wobbles its outline.
      const double shape = q * q * q - u * u * v * v * v + wobble;
      ice = 1.0 - Smoothstep(-0.06, 0.04, shape);
    }
    base = Mix(base, Mix(Rgb(222, 214, 200), Rgb(240, 234, 222), Clamp01(0.5 + fine)), ice);
    double brightness = 1.0 + 0.08 * fine;
    double height = 0.006 * fine * (1.0 - ice);
    // Craters are skipped on almost pure ice, and the height is scaled by (1 − ice) again so the
    // plain stays smooth.
    if (ice < 0.9) ApplyCraters(craters, detail, p, height, brightness);
    s.albedo = Times(base, brightness);
    s.height = height * (1.0 - ice);
    return s;
  });
}

void Neptune(const std::filesystem::path& root) {
  const Noise noise(201);
  const std::vector<BandStop> bands = {
      {-90, Rgb(40, 70, 170)}, {-60, Rgb(52, 92, 200)}, {-42, Rgb(70, 118, 222)}, {-30, Rgb(44, 82, 190)},
      {-18, Rgb(36, 70, 178)}, {-5, Rgb(58, 104, 214)}, {10, Rgb(64, 112, 220)},  {28, Rgb(48, 88, 198)},
      {45, Rgb(72, 122, 226)}, {65, Rgb(50, 90, 196)},  {90, Rgb(40, 74, 172)}};
  const Spot darkSpot = MakeSpot(-20.0, 14.0);
  PaintPlanet(root, assets::OuterBodyPictures[1].path, kNeptuneLook, [&](const Vec3& p) {
    SurfacePoint s;
    const double lat = Latitude(p) * 180.0 / kPi;
    // The y axis is stretched four times more than x and z, so the drift bends band edges in long
    // waves along the latitudes.
    const double drift = 3.0 * noise.Fbm(p.x * 2.5, p.y * 10.0, p.z * 2.5, 4);
    Colour c = BandColor(bands, lat + drift);
    c = Times(c, 1.0 + 0.08 * noise.Fbm(p.x * 4.0, p.y * 22.0, p.z * 4.0, 4));
    // The great dark storm with its bright companion cloud.
    const double u = Dot(p, darkSpot.east) / 0.2;
    const double v = Dot(p, darkSpot.north) / 0.1;
    const double e = u * u + v * v;
    // As with Pluto's heart, this keeps the storm off the far hemisphere.
    if (Dot(p, darkSpot.centre) > 0.0) {
      c = Mix(c, Rgb(18, 34, 110), (1.0 - Smoothstep(0.55, 1.05, e)) * 0.85);
      const double cu = u + 0.2;
      // The companion's centre sits at u = −0.2, v = −1.55, just west and about 1.55 storm
      // half-heights south of the storm.
      const double cv = v + 1.55;
      c = Mix(c, Rgb(235, 242, 255), (1.0 - Smoothstep(0.15, 0.6, cu * cu * 0.35 + cv * cv)) * 0.8);
    }
    // High white cirrus streaks, long and thin along the latitudes.
    const double streakBand =
        std::max(Smoothstep(8.0, 0.0, std::abs(lat + 38.0)), Smoothstep(6.0, 0.0, std::abs(lat - 26.0)));
    const double streak = Smoothstep(0.25, 0.6, noise.Fbm(p.x * 3.0 + 9.0, p.y * 30.0, p.z * 3.0, 4));
    c = Mix(c, Rgb(220, 232, 255), streakBand * streak * 0.85);
    s.albedo = c;
    s.specular = 0.08;
    return s;
  });
}

// Orientation of a ring plane in view space (y up) from the look's tilt and incline.
Vec3 RingNormal(const SphereLook& look) {
  const double ci = std::cos(look.incline);
  const double si = std::sin(look.incline);
  const double ct = std::cos(look.tilt);
  const double st = std::sin(look.tilt);
  return Normalize({ci * st, ci * ct, si});
}

// Opacity and colour of a ring system at distance r (radii).
using RingProfile = std::function<Colour(double r)>;

// Draws the half of the rings behind (front == false) or in front of the body.
void DrawRings(const Canvas& canvas, double cx, double cy, double radius, const Vec3& normal,
               const Vec3& light, double outer, const RingProfile& profile, bool front) {
  Pixels px(canvas);
  // Only the square that can hold the rings is scanned, with a 2-pixel margin, clipped to the
  // canvas.
  const int reach = static_cast<int>(std::ceil(outer * radius)) + 2;
  const int x0 = std::max(0, static_cast<int>(cx) - reach);
  const int x1 = std::min(canvas.width() - 1, static_cast<int>(cx) + reach);
  const int y0 = std::max(0, static_cast<int>(cy) - reach);
  const int y1 = std::min(canvas.height() - 1, static_cast<int>(cy) + reach);
  const double litFace = std::abs(Dot(normal, light));
  // Lit from the viewer's side of the plane: the face we see is the sunlit one.
  const bool sunnySide = Dot(normal, light) * normal.z > 0.0;
  // The seen face is brighter when sunlit. For litFace = 0.25, the sunny side gives 0.3 + 0.75 ×
  // 0.5 = 0.675, and the other side gives 0.25 + 0.075 = 0.325.
  const double faceLight = sunnySide ? 0.3 + 0.75 * std::sqrt(litFace) : 0.25 + 0.3 * litFace;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      // A whole pixel belongs to one half, so that the halves meet without a seam.
      const double centreX = (x + 0.5 - cx) / radius;
      const double centreY = -(y + 0.5 - cy) / radius;
      // Solves the plane equation n·v = 0 for depth. Positive depth is the front half. Deciding by
      // the pixel centre gives the back and front calls disjoint pixel sets. The division requires
      // normal.z ≠ 0, which means a nonzero incline.
      if ((-(centreX * normal.x + centreY * normal.y) / normal.z > 0.0) != front) continue;
      // Four samples per pixel: the rings are thin lines seen edge-on.
      double sumR = 0.0, sumG = 0.0, sumB = 0.0, sumA = 0.0;
      for (int k = 0; k < 4; ++k) {
        // The four samples sit on a 2×2 grid at the quarter points of the pixel.
        const double ox = (k & 1) != 0 ? 0.75 : 0.25;
        const double oy = (k & 2) != 0 ? 0.75 : 0.25;
        const double vx = (x + ox - cx) / radius;
        const double vy = -(y + oy - cy) / radius;
        const double vz = -(vx * normal.x + vy * normal.y) / normal.z;
        // A sample behind the plane of the sky and inside the body's outline is hidden. Front
        // samples over the disc are kept, because the front call draws after the body.
        if (vz < 0.0 && vx * vx + vy * vy < 1.0) continue;  // hidden behind the body
        const double r = std::sqrt(vx * vx + vy * vy + vz * vz);
        if (r > outer + 0.02) continue;
        const Colour ring = profile(r);
        if (ring.a <= 0.0) continue;
        // The body's shadow falls across the rings behind it, away from the light.
        const Vec3 point{vx, vy, vz};
        // The light vector is unit length, so point + light × along is the point on the light ray
        // closest to the centre. A distance under 1 means the ray passes through the body. The
        // edge is softened over 0.97..1.03, and full shadow keeps 12 % of the light.
        const double along = -Dot(point, light);
        double shade = 1.0;
        if (along > 0.0) {
          const Vec3 nearest = Add(point, Mul(light, along));
          shade = 0.12 + 0.88 * Smoothstep(0.97, 1.03, std::sqrt(Dot(nearest, nearest)));
        }
        const double bright = faceLight * shade;
        sumR += ring.r * bright * ring.a;
        sumG += ring.g * bright * ring.a;
        sumB += ring.b * bright * ring.a;
        sumA += ring.a;
      }
      if (sumA <= 0.0) continue;
      // The colour is the alpha-weighted mean of the samples that hit. Coverage divides by all
      // four samples, so misses count as transparent: two hits at a = 0.8 give a = 0.4.
      const double a = sumA / 4.0;
      px.Over(x, y, {sumR / sumA, sumG / sumA, sumB / sumA, a});
    }
  }
}

// The rings' shadow on the body, for the sphere's shadow hook.
double RingShadow(const Vec3& point, const Vec3& normal, const Vec3& light, const RingProfile& profile) {
  // Follows a ray from the surface point towards the light to the ring plane. If the light runs
  // parallel to the plane, or the plane lies behind the point, there is no shadow. A fully opaque
  // ring leaves 20 % of the light.
  const double across = Dot(light, normal);
  if (std::abs(across) < 1e-6) return 1.0;
  const double t = -Dot(point, normal) / across;
  if (t <= 0.0) return 1.0;
  const Vec3 hit = Add(point, Mul(light, t));
  const double r = std::sqrt(Dot(hit, hit));
  return 1.0 - 0.8 * profile(r).a;
}

void Uranus(const std::filesystem::path& root) {
  const Canvas canvas(kPlanetWidth, kPlanetHeight);
  const Noise noise(301);
  const double radius = 192.0;
  // This is a copy, so the shadow hook set below does not touch the shared look table.
  SphereLook look = kUranusLook;
  const Vec3 normal = RingNormal(look);
  const Vec3 light = Normalize(look.light);
  // Narrow dark rings, the outermost the brightest.
  const RingProfile rings = [](double r) {
    auto line = [r](double at, double width, double opacity) {
      const double d = std::abs(r - at) / width;
      // Full opacity within 0.6 widths of a line's centre, fading to zero at one width.
      return opacity * (1.0 - Smoothstep(0.6, 1.0, d));
    };
    // The lines are combined with max rather than a sum, so they never add up.
    const double a = std::max(
        {line(1.66, 0.01, 0.1), line(1.74, 0.01, 0.12), line(1.84, 0.012, 0.15), line(1.95, 0.018, 0.28)});
    return Colour{0.6, 0.66, 0.68, a};
  };
  // Drawing order matters: the back half first, then the body over it, then the front half over
  // the body.
  DrawRings(canvas, kCentreX, kCentreY, radius, normal, light, 1.98, rings, false);
  // The hook captures these locals by reference, and they live until RenderSphere returns.
  look.shadow = [&](const Vec3& v) { return RingShadow(v, normal, light, rings); };
  RenderSphere(canvas, kCentreX, kCentreY, radius, look, [&](const Vec3& p) {
    SurfacePoint s;
    const double lat = Latitude(p) * 180.0 / kPi;
    Colour c = Mix(Rgb(150, 214, 222), Rgb(172, 228, 232), 0.5 + 0.5 * std::sin(lat * 0.2));
    c = Times(c, 1.0 + 0.035 * noise.Fbm(p.x * 2.0, p.y * 16.0, p.z * 2.0, 3));
    // The pole turned towards the Sun wears a paler hood.
    c = Mix(c, Rgb(204, 240, 240), Smoothstep(40.0, 70.0, lat) * 0.7);
    s.albedo = c;
    return s;
  });
  DrawRings(canvas, kCentreX, kCentreY, radius, normal, light, 1.98, rings, true);
  SavePng(canvas, root, assets::OuterBodyPictures[2].path);
}

void Saturn(const std::filesystem::path& root) {
  const Canvas canvas(500, kPlanetHeight);
  const Noise noise(401);
  const double cx = 250.0;
  SphereLook look = kSaturnLook;
  const double outer = 2.25;
  const Vec3 normal = RingNormal(look);
  const Vec3 light = Normalize(look.light);
  // The rings must fit the canvas: half their screen width is outer x radius x this.
  const double ct = std::cos(look.tilt);
  // This is sqrt(1 − normal.x²), the horizontal half-width of a unit circle in the ring plane.
  // Here cos(0.32)² ≈ 0.901 and (sin 0.4 × sin 0.32)² ≈ 0.015, so spread ≈ 0.957 and the radius
  // becomes floor(244 / 2.153) = 113. That leaves 6 pixels at each side.
  const double spread = std::sqrt(ct * ct + std::pow(std::sin(look.incline) * std::sin(look.tilt), 2.0));
  const double radius = std::floor((cx - 6.0) / (outer * spread));
  const RingProfile rings = [&noise](double r) {
    auto band = [r](double from, double to) {
      // Each band has soft edges 0.008 radii wide.
      return Smoothstep(from - 0.008, from + 0.008, r) * (1.0 - Smoothstep(to - 0.008, to + 0.008, r));
    };
    // Noise along the radius alone breaks the bands into concentric ringlets.
    const double ringlets = 0.82 + 0.18 * noise.At(r * 70.0, 0.5, 0.5) + 0.08 * noise.At(r * 260.0, 1.5, 0.5);
    const double c = band(1.24, 1.52) * 0.16;
    const double b = band(1.52, 1.94) * (0.78 + 0.17 * Smoothstep(1.55, 1.8, r));
    // The bands are: a faint one over 1.24–1.52 radii at 0.16; a dense one over 1.52–1.94 that
    // brightens outwards; a gap up to 2.02; and an outer one at 0.62, thinned by 85 % in a narrow
    // division near 2.2.
    const double a = band(2.02, 2.25) * 0.62 * (1.0 - 0.85 * band(2.195, 2.205));
    const double opacity = Clamp01((c + b + a) * ringlets);
    const Colour tone = r < 1.52 ? Rgb(150, 136, 118) : (r < 1.97 ? Rgb(236, 218, 180) : Rgb(206, 192, 166));
    return WithAlpha(tone, opacity);
  };
  DrawRings(canvas, cx, kCentreY, radius, normal, light, outer, rings, false);
  const std::vector<BandStop> bands = {
      {-90, Rgb(150, 150, 128)}, {-62, Rgb(190, 170, 126)}, {-42, Rgb(220, 196, 146)},
      {-28, Rgb(204, 178, 128)}, {-14, Rgb(230, 208, 156)}, {0, Rgb(238, 220, 170)},
      {12, Rgb(226, 200, 146)},  {22, Rgb(204, 174, 120)},  {34, Rgb(226, 202, 150)},
      {50, Rgb(200, 180, 134)},  {68, Rgb(170, 166, 144)},  {90, Rgb(146, 156, 150)}};
  look.shadow = [&](const Vec3& v) { return RingShadow(v, normal, light, rings); };
  RenderSphere(canvas, cx, kCentreY, radius, look, [&](const Vec3& p) {
    SurfacePoint s;
    const double lat = Latitude(p) * 180.0 / kPi;
    const double drift = 1.5 * noise.Fbm(p.x * 3.0, p.y * 14.0, p.z * 3.0, 4);
    Colour c = BandColor(bands, lat + drift);
    c = Times(c, 1.0 + 0.04 * noise.Fbm(p.x * 3.0 + 5.0, p.y * 40.0, p.z * 3.0, 3));
    s.albedo = c;
    return s;
  });
  DrawRings(canvas, cx, kCentreY, radius, normal, light, outer, rings, true);
  SavePng(canvas, root, assets::OuterBodyPictures[3].path);
}

void Jupiter(const std::filesystem::path& root) {
  const Noise noise(501);
  const Noise swirl(502);
  const std::vector<BandStop> bands = {
      {-90, Rgb(130, 124, 118)}, {-62, Rgb(156, 140, 120)}, {-46, Rgb(196, 172, 140)},
      {-37, Rgb(160, 124, 96)},  {-29, Rgb(228, 210, 180)}, {-21, Rgb(184, 128, 88)},
      {-13, Rgb(158, 98, 66)},   {-7, Rgb(232, 218, 190)},  {0, Rgb(242, 228, 198)},
      {6, Rgb(222, 200, 160)},   {11, Rgb(152, 94, 62)},    {18, Rgb(176, 118, 82)},
      {24, Rgb(230, 212, 178)},  {31, Rgb(166, 134, 104)},  {38, Rgb(214, 194, 162)},
      {48, Rgb(176, 156, 130)},  {62, Rgb(150, 140, 124)},  {90, Rgb(126, 122, 118)}};
  const double spotLat = -22.0 * kPi / 180.0;
  const double spotLon = 0.35;
  PaintPlanet(root, assets::OuterBodyPictures[4].path, kJupiterLook, [&](const Vec3& p) {
    SurfacePoint s;
    // The latitude here stays in radians, like the spot's position.
    const double lat = Latitude(p);
    const double lon = Longitude(p);
    // Belts and zones, their edges torn by turbulence that stretches along the latitudes.
    const double wx = swirl.Fbm(p.x * 3.0, p.y * 9.0, p.z * 3.0, 4);
    const double turbulence = 2.6 * noise.Fbm(p.x * 2.5 + 0.8 * wx, p.y * 16.0, p.z * 2.5 + 0.8 * wx, 5);
    Colour c = BandColor(bands, lat * 180.0 / kPi + turbulence);
    c = Times(c, 1.0 + 0.07 * noise.Fbm(p.x * 5.0, p.y * 45.0, p.z * 5.0, 3));
    // The Great Red Spot with its pale collar.
    const double du = WrapAngle(lon - spotLon) * std::cos(lat) / 0.2;
    const double dv = (lat - spotLat) / 0.095;
    const double e = du * du + dv * dv;
    // Only points near the spot and facing forwards are worked on, which also keeps the spot off
    // the far side.
    if (e < 2.2 && p.z > -0.2) {
      const double angle = std::atan2(dv, du);
      // A sine of radius plus twice the angle, disturbed by noise, draws spiral bands inside the
      // spot.
      const double curl =
          0.5 + 0.5 * std::sin(std::sqrt(e) * 16.0 + angle * 2.0 + 3.0 * swirl.At(du, dv, 4.0));
      const Colour spot =
          Mix(Rgb(192, 88, 58), Rgb(214, 128, 86), 0.35 * curl + 0.5 * Smoothstep(0.0, 0.9, e));
      const double inside = 1.0 - Smoothstep(0.8, 1.05, e);
      // The collar peaks between e = 1.1 and 1.4, and the spot is mixed in over it. Inside e < 0.8
      // the spot hides the collar completely.
      const double collar = Smoothstep(0.85, 1.1, e) * (1.0 - Smoothstep(1.4, 2.1, e));
      c = Mix(c, Rgb(238, 224, 196), collar * 0.75);
      c = Mix(c, spot, inside);
    }
    s.albedo = c;
    return s;
  });
}

void Mars(const std::filesystem::path& root) {
  const Noise noise(701);
  const Noise detail(702);
  const std::vector<Crater> craters = MakeCraters(703, 70, 0.02, 0.11, 0.0);
  PaintPlanet(root, assets::InnerBodyPictures[0].path, kMarsLook, [&](const Vec3& p) {
    SurfacePoint s;
    const double lat = Latitude(p) * 180.0 / kPi;
    const double large = noise.Fbm(p.x * 1.5, p.y * 1.5, p.z * 1.5, 6);
    const double fine = detail.Fbm(p.x * 8.0, p.y * 8.0, p.z * 8.0, 4);
    Colour c = Mix(Rgb(196, 98, 52), Rgb(222, 132, 78), Clamp01(0.5 + large + 0.3 * fine));
    // Dark basaltic plains, mostly south of the equator.
    const double dark =
        Smoothstep(0.02, 0.2, noise.Fbm(p.x * 1.2 + 7.0, p.y * 1.6, p.z * 1.2, 5) - lat * 0.004);
    c = Mix(c, Rgb(104, 52, 34), dark * 0.75);
    // Polar caps: a bright northern cap, a smaller southern one.
    const double cap = Smoothstep(70.0, 76.0, lat + 3.0 * fine) + Smoothstep(-80.0, -86.0, lat + 3.0 * fine);
    c = Mix(c, Rgb(246, 242, 238), Clamp01(cap));
    double height = 0.01 * large;
    double brightness = 1.0;
    ApplyCraters(craters, detail, p, height, brightness);
    s.albedo = Times(c, brightness);
    s.height = height;
    return s;
  });
}

void Earth(const std::filesystem::path& root) {
  const Noise land(801);
  const Noise cloud(802);
  const Noise tone(803);
  PaintPlanet(root, assets::InnerBodyPictures[1].path, kEarthLook, [&](const Vec3& p) {
    SurfacePoint s;
    const double lat = Latitude(p) * 180.0 / kPi;
    const double absLat = std::abs(lat);
    const double shape = land.Fbm(p.x * 1.3, p.y * 1.3, p.z * 1.3, 7) - 0.1;
    // Land is where the noise is above 0. The coast ramps over 0..0.025, and below it the sea
    // shallows over −0.12..0.
    const double coast = Smoothstep(0.0, 0.025, shape);
    const double moisture = tone.Fbm(p.x * 2.0, p.y * 2.0, p.z * 2.0, 5);
    // Deserts gather in the dry belts either side of the tropics.
    const double dry =
        Clamp01(Smoothstep(10.0, 22.0, absLat) * (1.0 - Smoothstep(32.0, 42.0, absLat)) + moisture * 0.8);
    Colour ground = Mix(Rgb(52, 104, 40), Rgb(196, 166, 108), Clamp01(dry));
    ground = Mix(ground, Rgb(96, 120, 70), Smoothstep(50.0, 62.0, absLat) * 0.6);
    ground = Times(ground, 1.0 + 0.25 * tone.Fbm(p.x * 9.0, p.y * 9.0, p.z * 9.0, 3));
    const Colour sea = Mix(Rgb(10, 40, 110), Rgb(22, 84, 150), Smoothstep(-0.12, 0.0, shape));
    Colour c = Mix(sea, ground, coast);
    // Noise moves the ice edge by up to about 6 degrees either way.
    const double ice = Smoothstep(68.0, 74.0, absLat + 6.0 * moisture);
    c = Mix(c, Rgb(240, 246, 252), ice);
    // Clouds: swirling, with a bright band along the equator.
    const double wx = cloud.Fbm(p.x * 2.0, p.y * 2.0, p.z * 2.0, 3);
    const double wy = cloud.Fbm(p.x * 2.0 + 5.2, p.y * 2.0 + 1.3, p.z * 2.0, 3);
    // Offsetting the coordinates by the two warp fields swirls the cloud pattern.
    const double f = cloud.Fbm(p.x * 3.2 + 1.6 * wx, p.y * 4.5 + 1.6 * wy, p.z * 3.2, 6);
    const double band =
        Smoothstep(14.0, 0.0, std::abs(lat - 4.0)) * 0.15 + Smoothstep(30.0, 55.0, absLat) * 0.1;
    const double wisps = cloud.Fbm(p.x * 12.0 + wx, p.y * 12.0, p.z * 12.0 + wy, 4);
    // Raising the cover to the power 1.6 thins light cloud and keeps the dense cores.
    const double cover = std::pow(Smoothstep(0.0, 0.7, f + band + 0.25 * wisps), 1.6);
    c = Mix(c, Rgb(250, 252, 255), cover * 0.9);
    s.albedo = c;
    // Shine comes only from open sea clear of ice and cloud.
    s.specular = (1.0 - coast) * (1.0 - ice) * (1.0 - cover) * 0.45;
    // Relief rises with land height and is full at shape = 0.25. Cloud hides it.
    s.height = 0.012 * Clamp01(shape * 4.0) * (1.0 - cover);
    return s;
  });
}

void Venus(const std::filesystem::path& root) {
  const Noise noise(901);
  PaintPlanet(root, assets::InnerBodyPictures[2].path, kVenusLook, [&](const Vec3& p) {
    SurfacePoint s;
    const double lat = Latitude(p);
    const double lon = Longitude(p);
    // Sulphuric cloud decks: soft chevrons opening towards the west.
    const double chevron = std::abs(lat) * 1.6 + lon * 0.6;
    const double warp = noise.Fbm(p.x * 2.0, p.y * 2.0, p.z * 2.0, 4);
    const double streaks = 0.5 + 0.5 * std::sin(chevron * 7.0 + warp * 4.0);
    const double haze = noise.Fbm(p.x * 3.0 + warp, p.y * 6.0, p.z * 3.0, 5);
    Colour c = Mix(Rgb(236, 214, 160), Rgb(204, 168, 108), Clamp01(streaks * 0.45 + haze * 0.6));
    // Brightens towards the poles, from 0.9 radians of latitude up to 1.3.
    c = Mix(c, Rgb(246, 236, 206), Smoothstep(0.9, 1.3, std::abs(lat)) * 0.6);
    s.albedo = c;
    return s;
  });
}

void Mercury(const std::filesystem::path& root) {
  const Noise noise(1001);
  const Noise detail(1002);
  // More and smaller craters than on the other bodies, and 5 % of them are rayed.
  const std::vector<Crater> craters = MakeCraters(1003, 320, 0.012, 0.16, 0.05);
  PaintPlanet(root, assets::InnerBodyPictures[3].path, kMercuryLook, [&](const Vec3& p) {
    SurfacePoint s;
    const double large = noise.Fbm(p.x * 1.8, p.y * 1.8, p.z * 1.8, 6);
    const double fine = detail.Fbm(p.x * 10.0, p.y * 10.0, p.z * 10.0, 4);
    Colour c = Mix(Rgb(120, 114, 108), Rgb(170, 164, 154), Clamp01(0.55 + large * 0.9 + fine * 0.2));
    double height = 0.004 * fine;
    double brightness = 1.0;
    ApplyCraters(craters, detail, p, height, brightness);
    s.albedo = Times(c, brightness);
    s.height = height;
    return s;
  });
}

// ---------------------------------------------------------------- the Sun

constexpr int kSunSize = 998;
constexpr double kSunCentre = 499.0;
constexpr double kSunDisc = 196.0;

// Colour of the corona `above` disc radii over the limb.
Colour CoronaColour(double above) {
  const Colour near = Rgb(255, 232, 160);
  const Colour mid = Rgb(255, 168, 72);
  const Colour far = Rgb(236, 96, 40);
  // From near to middle over 0..0.4 disc radii, then to far by 1.3, held there beyond.
  return above < 0.4 ? Mix(near, mid, above / 0.4) : Mix(mid, far, Clamp01((above - 0.4) / 0.9));
}

// The corona: glows falling away from the limb, brightened along streamers
// (brightness by direction, from a ring of noise).
void Corona(const Canvas& canvas, const Noise& noise) {
  constexpr int kAngles = 2048;
  std::vector<double> streamers(kAngles);
  std::vector<double> rays(kAngles);
  for (int i = 0; i < kAngles; ++i) {
    // Sampling noise on a circle makes the table join seamlessly where 2π meets 0.
    const double a = 2.0 * kPi * i / kAngles;
    streamers[i] = Clamp01(0.5 + 0.9 * noise.Fbm(std::cos(a) * 1.6, std::sin(a) * 1.6, 0.5, 4));
    rays[i] = Clamp01(0.5 + 1.2 * noise.Fbm(std::cos(a) * 14.0, std::sin(a) * 14.0, 3.5, 3));
  }
  Pixels px(canvas);
  for (int y = 0; y < kSunSize; ++y) {
    for (int x = 0; x < kSunSize; ++x) {
      const double dx = x + 0.5 - kSunCentre;
      const double dy = y + 0.5 - kSunCentre;
      const double r = std::sqrt(dx * dx + dy * dy);
      // Starts 2 pixels inside the limb so the photosphere's soft edge lies over corona rather
      // than empty canvas. Stops at the largest circle that fits the canvas.
      if (r < kSunDisc - 2.0 || r >= kSunCentre) continue;
      // The distance above the limb, in disc radii, is 0 for the band just inside it.
      const double above = std::max(0.0, r - kSunDisc) / kSunDisc;
      double angle = std::atan2(dy, dx);
      if (angle < 0.0) angle += 2.0 * kPi;
      // The modulo keeps an angle that rounds to exactly 2π inside the table.
      const int index = static_cast<int>(angle / (2.0 * kPi) * kAngles) % kAngles;
      const double s = streamers[index];
      const double ray = rays[index];
      // The three glows fall away with scales of 0.09, 0.35 and 1.0 disc radii. The outer two are
      // shaped by streamers and rays.
      const double inner = std::exp(-above / 0.09);
      const double middle = std::exp(-above / 0.35) * (0.55 + 0.7 * s);
      const double outerGlow = std::exp(-above / 1.0) * (0.3 + 0.5 * s) * (0.8 + 0.4 * ray);
      // Fades to nothing at the canvas edge: the game grows the Sun past the screen.
      const double fade = 1.0 - Smoothstep(kSunCentre * 0.7, kSunCentre - 1.0, r);
      const double a = Clamp01((0.85 * inner + 0.45 * middle + 0.32 * outerGlow) * fade);
      if (a <= 0.0) continue;
      // Put replaces the pixel, so the corona must be the first thing drawn on the canvas.
      px.Put(x, y, WithAlpha(CoronaColour(above), a));
    }
  }
}

// Prominences: glowing loops standing on the limb, each a sheaf of thin, uneven strands.
void Prominences(const Canvas& canvas) {
  // A separate canvas lets the blur soften the loops without touching the corona.
  Canvas loops(kSunSize, kSunSize);
  cairo_t* cr = loops.cr();
  Rng rng(1103);
  const double places[] = {0.7, 2.4, 4.1};
  for (double place : places) {
    const double a = place + rng.Range(-0.2, 0.2);
    const double height = rng.Range(10.0, 24.0);
    for (int strand = 0; strand < 5; ++strand) {
      const double spread = rng.Range(0.02, 0.06);
      const double shift = rng.Range(-0.03, 0.03);
      // The footpoints stand 2 pixels inside the limb, so the photosphere drawn later covers the
      // strands' ends.
      const double x0 = kSunCentre + (kSunDisc - 2.0) * std::cos(a + shift - spread);
      const double y0 = kSunCentre + (kSunDisc - 2.0) * std::sin(a + shift - spread);
      const double x1 = kSunCentre + (kSunDisc - 2.0) * std::cos(a + shift + spread);
      const double y1 = kSunCentre + (kSunDisc - 2.0) * std::sin(a + shift + spread);
      // The two control points rise above the limb, which arches each strand into a loop.
      const double lift = kSunDisc + height * rng.Range(1.2, 2.2);
      const double lean = rng.Range(-0.5, 0.5) * spread;
      cairo_move_to(cr, x0, y0);
      cairo_curve_to(cr, kSunCentre + lift * std::cos(a + shift + lean - spread),
                     kSunCentre + lift * std::sin(a + shift + lean - spread),
                     kSunCentre + lift * std::cos(a + shift + lean + spread),
                     kSunCentre + lift * std::sin(a + shift + lean + spread), x1, y1);
      cairo_set_line_width(cr, rng.Range(1.2, 2.8));
      cairo_set_source_rgba(cr, 0.95, 0.3, 0.14, rng.Range(0.45, 0.75));
      cairo_stroke(cr);
    }
  }
  // Two passes of radius 1 soften the thin strands without losing them.
  BoxBlur(loops, 1, 2);
  PaintCanvas(canvas, loops, 0, 0, 1.0);
}

// The photosphere's colour at an intensity: golden rather than white at the
// centre, for on the Sun stage the whole field is this surface, and the ball
// must still stand out against it.
Colour PhotosphereColour(double intensity) {
  // Three linear pieces, joined at intensities 0.55 and 0.85. Intensity 1 lands exactly on the
  // last colour.
  if (intensity < 0.55) return Mix(Rgb(160, 36, 6), Rgb(240, 106, 22), intensity / 0.55);
  if (intensity < 0.85) return Mix(Rgb(240, 106, 22), Rgb(252, 168, 56), (intensity - 0.55) / 0.3);
  return Mix(Rgb(252, 168, 56), Rgb(255, 206, 112), (intensity - 0.85) / 0.15);
}

// Brightness of the photosphere at the point p of the disc (d from the centre):
// granulation, limb darkening, faculae and a few spot groups.
double PhotosphereIntensity(const Vec3& p, double d, const Noise& noise, const Noise& grain) {
  // Built once, on the first call.
  static const Spot spots[] = {MakeSpot(18.0, -25.0), MakeSpot(-14.0, 10.0), MakeSpot(22.0, 32.0),
                               MakeSpot(-20.0, -42.0)};
  constexpr double spotSizes[] = {0.07, 0.05, 0.04, 0.035};
  const double mu = p.z;
  // Taking 1 − |noise| turns the noise's zero crossings into bright ridges between the cells.
  const double cells = 1.0 - std::abs(grain.At(p.x * 38.0, p.y * 38.0, p.z * 38.0));
  const double mottling = noise.Fbm(p.x * 6.0, p.y * 6.0, p.z * 6.0, 4);
  // Quadratic limb darkening: 1 at the centre (mu = 1) and 0.25 at the edge (mu = 0).
  double intensity = 1.0 - 0.5 * (1.0 - mu) - 0.25 * (1.0 - mu) * (1.0 - mu);
  intensity *= 0.9 + 0.1 * cells + 0.06 * mottling;
  // Faculae brighten the limb in patches.
  intensity += 0.12 * Smoothstep(0.1, 0.5, mottling) * Smoothstep(0.85, 0.98, d);
  for (int i = 0; i < 4; ++i) {
    const double u = Dot(p, spots[i].east) / spotSizes[i];
    const double v = Dot(p, spots[i].north) / spotSizes[i];
    const double e = std::sqrt(u * u * 0.7 + v * v) + 0.2 * noise.At(u, v, 9.0 + i);
    // Darkens by a penumbra (e below 0.75..1.15) and an umbra (e below 0.3..0.55). At a spot's
    // core the factor is 1 − 0.35 − 0.4 = 0.25. Scaling u² by 0.7 widens each spot along east, and
    // the noise roughens its edge.
    intensity *= 1.0 - 0.35 * (1.0 - Smoothstep(0.75, 1.15, e)) - 0.4 * (1.0 - Smoothstep(0.3, 0.55, e));
  }
  return Clamp01(intensity);
}

void Photosphere(const Canvas& canvas, const Noise& noise, const Noise& grain) {
  Pixels px(canvas);
  // The square around the disc, with a 2-pixel margin for the soft edge.
  const int from = static_cast<int>(kSunCentre - kSunDisc - 2);
  const int to = static_cast<int>(kSunCentre + kSunDisc + 2);
  for (int y = from; y <= to; ++y) {
    for (int x = from; x <= to; ++x) {
      const double dx = (x + 0.5 - kSunCentre) / kSunDisc;
      const double dy = (y + 0.5 - kSunCentre) / kSunDisc;
      const double d2 = dx * dx + dy * dy;
      const double d = std::sqrt(d2);
      // A pixel centre exactly on the limb gets 0.5. Coverage reaches 1 half a pixel inside and 0
      // half a pixel outside.
      const double coverage = Clamp01((1.0 - d) * kSunDisc + 0.5);
      if (coverage <= 0.0) continue;
      // y is flipped so north points up on the screen. Clamping keeps pixels just outside the disc
      // from taking the root of a negative number.
      const Vec3 p{dx, -dy, std::sqrt(std::max(0.0, 1.0 - d2))};
      px.Over(x, y, WithAlpha(PhotosphereColour(PhotosphereIntensity(p, d, noise, grain)), coverage));
    }
  }
}

void Sun(const std::filesystem::path& root) {
  const Canvas canvas(kSunSize, kSunSize);
  const Noise noise(1101);
  const Noise grain(1102);
  // The order is needed: the corona overwrites the pixels it sets, the prominences go over it, and
  // the photosphere covers their footpoints last.
  Corona(canvas, noise);
  Prominences(canvas);
  Photosphere(canvas, noise, grain);
  SavePng(canvas, root, assets::InnerBodyPictures[4].path);
}

}  // namespace

void GenerateBodies(const std::filesystem::path& root) {
  // Each body draws from its own seeded noise and generators, so none depends on the one before.
  Pluto(root);
  Neptune(root);
  Uranus(root);
  Saturn(root);
  Jupiter(root);
  Mars(root);
  Earth(root);
  Venus(root);
  Mercury(root);
  Sun(root);
}

}  // namespace assetgen::scene
