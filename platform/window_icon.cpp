#include "platform/internal/window_icon.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Premultiplied colour; every shape is laid over the ones before it.
struct Colour {
  float r = 0, g = 0, b = 0, a = 0;
};

Colour Solid(float r, float g, float b, float a = 1.0f) { return {r * a, g * a, b * a, a}; }

void Over(Colour& below, const Colour& above) {
  const float keep = 1.0f - above.a;
  below = {above.r + below.r * keep, above.g + below.g * keep, above.b + below.b * keep, above.a + below.a * keep};
}

// Light added to what is there, as glows do.
void Add(Colour& below, float r, float g, float b) {
  below.r = std::min(below.a, below.r + r * below.a);
  below.g = std::min(below.a, below.g + g * below.a);
  below.b = std::min(below.a, below.b + b * below.a);
}

float Mix(float a, float b, float t) { return a + (b - a) * t; }
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Signed distance to a box with rounded corners (negative inside).
float RoundBox(float x, float y, float centreX, float centreY, float halfW, float halfH, float radius) {
  const float qx = std::abs(x - centreX) - halfW + radius;
  const float qy = std::abs(y - centreY) - halfH + radius;
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

struct Block {
  float x, r, g, b;
};
constexpr Block Blocks[] = {
    {0.215f, 0.35f, 0.85f, 1.0f}, {0.405f, 0.95f, 0.40f, 0.80f}, {0.785f, 1.0f, 0.75f, 0.30f}};
constexpr float BlockY = 0.235f, BlockHalfW = 0.085f, BlockHalfH = 0.055f;

struct Star {
  float x, y, size;
};
constexpr Star Stars[] = {{0.16f, 0.45f, 0.010f}, {0.83f, 0.46f, 0.012f}, {0.30f, 0.62f, 0.008f},
                          {0.72f, 0.67f, 0.009f}, {0.60f, 0.13f, 0.008f}, {0.90f, 0.86f, 0.008f}};

constexpr float BallX = 0.615f, BallY = 0.50f, BallR = 0.068f;
constexpr float TrailX = 0.40f, TrailY = 0.76f;  // where the ball came from: the paddle
constexpr float PaddleY = 0.80f, PaddleHalfW = 0.23f, PaddleHalfH = 0.048f;

Colour Sample(float x, float y) {
  Colour pixel;
  const float tile = RoundBox(x, y, 0.5f, 0.5f, 0.47f, 0.47f, 0.17f);
  if (tile > 0) return pixel;

  // Deep space: indigo at the top fading to near black, a violet haze.
  pixel = Solid(Mix(0.10f, 0.02f, y), Mix(0.12f, 0.025f, y), Mix(0.30f, 0.07f, y));
  const float haze = std::exp(-((x - 0.30f) * (x - 0.30f) + (y - 0.55f) * (y - 0.55f)) / 0.06f);
  Add(pixel, 0.16f * haze, 0.05f * haze, 0.22f * haze);
  for (const Star& star : Stars) {
    const float d = std::hypot(x - star.x, y - star.y) / star.size;
    const float light = std::exp(-d * d);
    Add(pixel, 0.9f * light, 0.9f * light, light);
  }

  // The blocks: bevelled, lit from above, each in a glow of its colour; the
  // third place is empty, the block the ball has just broken.
  for (const Block& block : Blocks) {
    const float d = RoundBox(x, y, block.x, BlockY, BlockHalfW, BlockHalfH, 0.022f);
    const float glow = std::exp(-std::max(d, 0.0f) / 0.03f) * 0.35f;
    Add(pixel, block.r * glow, block.g * glow, block.b * glow);
    const float cover = Clamp01(0.5f - d * 300.0f);
    if (cover <= 0) continue;
    const float v = (y - (BlockY - BlockHalfH)) / (2 * BlockHalfH);  // 0 at the top edge
    float shade = Mix(1.25f, 0.55f, v);
    if (d > -0.018f) shade = v < 0.5f ? 1.45f : 0.45f;  // the bevel
    Over(pixel, Solid(Clamp01(block.r * shade), Clamp01(block.g * shade), Clamp01(block.b * shade), cover));
  }

  // The ball's trail back to the paddle, then the ball in its glow.
  const float tx = BallX - TrailX, ty = BallY - TrailY;
  const float along = Clamp01(((x - TrailX) * tx + (y - TrailY) * ty) / (tx * tx + ty * ty));
  const float across = std::hypot(x - (TrailX + along * tx), y - (TrailY + along * ty));
  const float trail = std::exp(-(across * across) / (0.0009f * (0.3f + along))) * along * 0.55f;
  Add(pixel, 0.35f * trail, 0.75f * trail, trail);
  const float ballDistance = std::hypot(x - BallX, y - BallY);
  const float ballGlow = std::exp(-std::max(ballDistance - BallR, 0.0f) / 0.05f) * 0.6f;
  Add(pixel, 0.45f * ballGlow, 0.8f * ballGlow, ballGlow);
  const float ballCover = Clamp01(0.5f - (ballDistance - BallR) * 300.0f);
  if (ballCover > 0) {
    const float hot = Clamp01(1.0f - std::hypot(x - (BallX - 0.025f), y - (BallY - 0.025f)) / (BallR * 1.6f));
    Over(pixel, Solid(Mix(0.55f, 1.0f, hot), Mix(0.85f, 1.0f, hot), 1.0f, ballCover));
  }

  // The paddle: a metal capsule with a cyan edge light along its top.
  const float paddle = RoundBox(x, y, 0.5f, PaddleY, PaddleHalfW, PaddleHalfH, PaddleHalfH);
  const float paddleGlow = std::exp(-std::max(paddle, 0.0f) / 0.035f) * 0.3f;
  Add(pixel, 0.25f * paddleGlow, 0.7f * paddleGlow, paddleGlow);
  const float paddleCover = Clamp01(0.5f - paddle * 300.0f);
  if (paddleCover > 0) {
    const float v = (y - (PaddleY - PaddleHalfH)) / (2 * PaddleHalfH);
    const float metal = Mix(0.95f, 0.30f, Clamp01(v));
    const float edge = paddle > -0.016f && v < 0.5f ? 0.35f : 0.0f;
    Over(pixel, Solid(Clamp01(metal * 0.55f + edge * 0.3f), Clamp01(metal * 0.85f + edge), Clamp01(metal + edge),
                      paddleCover));
  }

  // The tile's own bevel: a light rim above, a dark one below.
  if (tile > -0.03f) {
    const float rim = (0.03f + tile) / 0.03f;
    const float light = (0.5f - y) * 0.9f * rim;
    if (light > 0) Add(pixel, light * 0.6f, light * 0.7f, light);
    else Over(pixel, Solid(0, 0, 0, Clamp01(-light)));
  }
  return pixel;
}

}  // namespace

std::vector<std::uint32_t> DrawWindowIcon(int size) {
  std::vector<std::uint32_t> pixels(static_cast<size_t>(size) * static_cast<size_t>(size));
  constexpr int Grid = 4;  // 4 x 4 samples a pixel smooth the edges
  const float step = 1.0f / static_cast<float>(size);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      Colour sum;
      for (int sy = 0; sy < Grid; ++sy) {
        for (int sx = 0; sx < Grid; ++sx) {
          const float x = (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / Grid) * step;
          const float y = (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / Grid) * step;
          const Colour c = Sample(x, y);
          sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
        }
      }
      const float alpha = sum.a / (Grid * Grid);
      auto channel = [&](float premultiplied) {
        const float straight = alpha > 0 ? premultiplied / (Grid * Grid) / alpha : 0.0f;
        return static_cast<std::uint32_t>(std::lround(Clamp01(straight) * 255.0f));
      };
      const auto a = static_cast<std::uint32_t>(std::lround(Clamp01(alpha) * 255.0f));
      pixels[static_cast<size_t>(py * size + px)] = a << 24 | channel(sum.r) << 16 | channel(sum.g) << 8 | channel(sum.b);
    }
  }
  return pixels;
}

}  // namespace platform
