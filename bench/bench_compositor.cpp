// The compositor against SDL's own software renderer on one synthetic frame
// like the game's heaviest: a full-screen copy, two full-screen alpha layers,
// a 1000 x 1000 picture scaled 1.4 times about the field's centre, and 60
// sprites. Both draw into a 640 x 480 buffer in memory; nothing is shown.
// (The comparison is the reason this one file talks to SDL directly.)
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/inspect.h"
#include "platform/media.h"
#include "platform/platform_options.h"

namespace {

// One picture held in memory: `pixels` has width × height entries, row by row, so the pixel at (x,
// y) is at y × width + x.
struct Layer {
  int width, height;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, straight alpha
};

// Deterministic content with smooth and see-through parts, like the game's.
Layer MakeLayer(int width, int height, std::uint32_t seed, bool opaque) {
  // The size is widened to size_t before multiplying, so the count for large layers is not
  // computed in int.
  Layer layer{width, height, std::vector<std::uint32_t>(static_cast<size_t>(width) * height)};
  std::uint32_t state = seed;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // One linear congruential step per pixel: the same seed always gives the same layer, so
      // every run and both renderers see identical pixels.
      state = state * 1664525u + 1013904223u;
      // In see-through layers, diagonal bands where (3x + y) mod 256 is below 64 are fully
      // transparent; the rest get alpha from 40 to 199. For example, x = 10, y = 0 gives 30, so
      // alpha 0; x = 30 gives 90, so alpha 40 plus the state's top byte mod 160.
      const std::uint32_t alpha = opaque ? 255u : ((x * 3 + y) % 256 < 64 ? 0u : 40u + ((state >> 24) % 160u));
      // Red rises across the width and green down the height (x = 639 of 640 gives 639 × 255 / 640
      // = 254); blue is noise from the state.
      layer.pixels[static_cast<size_t>(y) * width + x] =
          (alpha << 24) | ((x * 255 / width) << 16) | ((y * 255 / height) << 8) | ((state >> 16) & 0xFF);
    }
  }
  return layer;
}

// Distinct seeds make each layer different; the 1000 × 1000 body is larger than the 640 × 480
// field.
struct SyntheticFrame {
  Layer background = MakeLayer(640, 480, 1, true);
  Layer haze = MakeLayer(640, 480, 2, false);
  Layer frame = MakeLayer(640, 480, 3, false);
  Layer body = MakeLayer(1000, 1000, 4, false);
  Layer sprite = MakeLayer(40, 22, 5, false);
};

// Built on the first call and then shared, so both benchmarks draw the same frame and neither pays
// to generate it inside its timed loop.
const SyntheticFrame& Frame() {
  static const SyntheticFrame frame;
  return frame;
}

void BM_SyntheticFrameCompositor(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / "talvera-bench-frame";
  std::filesystem::create_directories(folder);
  const SyntheticFrame& frame = Frame();
  const std::pair<const Layer*, const char*> files[] = {{&frame.background, "background.png"}, {&frame.haze, "haze.png"},
                                                        {&frame.frame, "frame.png"},           {&frame.body, "body.png"},
                                                        {&frame.sprite, "sprite.png"}};
  SetMediaOptions(MediaOptions{MediaBackend::Headless, false, 1});
  StartMedia();
  ImageHandle handles[5];
  int i = 0;
  // The handles follow the order of `files`: 0 background, 1 haze, 2 frame, 3 body, 4 sprite. The
  // draw calls below index them by these numbers.
  for (const auto& [layer, name] : files) {
    const std::string path = (folder / name).string();
    SavePixelsPng(path.c_str(), layer->width, layer->height, layer->pixels.data(), true);
    handles[i++] = LoadImageFile(path.c_str(), 0);
  }
  // The scale drifts a little every frame, so every frame really scales
  // (a body growing in); a still one costs far less.
  const bool still = state.range(0) != 0;
  double scale = 1.4;
  for (auto _ : state) {
    ClearBackBuffer(nullptr);
    DrawImage(0, 0, handles[0], 0);
    DrawImageRotoZoom(303, 204, 500, 500, scale, 0.0, handles[3], 1, 0);
    DrawImage(0, 0, handles[1], 1);
    SetBlendMode(1, 60);
    DrawImage(0, 0, handles[2], 1);
    SetBlendMode(0, 0);
    // Eight sprites per row in a 40 × 22 grid from (160, 30); sprite 59 lands in column 3, row 7,
    // at (280, 184).
    for (int s = 0; s < 60; ++s) DrawImage(160 + 40 * (s % 8), 30 + 22 * (s / 8), handles[4], 1);
    if (!still) scale += 1e-6;
  }
  EndMedia();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SyntheticFrameCompositor)->Arg(0)->Arg(1)->ArgName("still")->Unit(benchmark::kMicrosecond);

// The surface only points at the layer's pixels, which SDL reads to build the texture, so it is
// freed straight after.
SDL_Texture* Upload(SDL_Renderer* renderer, const Layer& layer) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(layer.pixels.data()), layer.width,
                                                            layer.height, 32, layer.width * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  SDL_FreeSurface(surface);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return texture;
}

void BM_SyntheticFrameSdlSoftwareRenderer(benchmark::State& state) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  const SyntheticFrame& frame = Frame();
  SDL_Texture* background = Upload(renderer, frame.background);
  // The background fills the target and is opaque, so it is copied without blending, as the
  // compositor's first draw is.
  SDL_SetTextureBlendMode(background, SDL_BLENDMODE_NONE);
  SDL_Texture* haze = Upload(renderer, frame.haze);
  SDL_Texture* overlay = Upload(renderer, frame.frame);
  SDL_SetTextureAlphaMod(overlay, 60);
  SDL_Texture* body = Upload(renderer, frame.body);
  SDL_Texture* sprite = Upload(renderer, frame.sprite);
  for (auto _ : state) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, background, nullptr, nullptr);
    // The body scaled 1.4 times: 1000 × 1.4 = 1400 pixels, offset by half of that, 700, so it is
    // centred on (303, 204).
    const SDL_Rect scaled = {303 - 700, 204 - 700, 1400, 1400};
    SDL_RenderCopy(renderer, body, nullptr, &scaled);
    SDL_RenderCopy(renderer, haze, nullptr, nullptr);
    SDL_RenderCopy(renderer, overlay, nullptr, nullptr);
    for (int s = 0; s < 60; ++s) {
      const SDL_Rect at = {160 + 40 * (s % 8), 30 + 22 * (s / 8), 40, 22};
      SDL_RenderCopy(renderer, sprite, nullptr, &at);
    }
    // Flushing makes SDL carry out its batched draws within the iteration, so their cost is part
    // of the timed frame.
    SDL_RenderFlush(renderer);
  }
  for (SDL_Texture* texture : {background, haze, overlay, body, sprite}) SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}
BENCHMARK(BM_SyntheticFrameSdlSoftwareRenderer)->Unit(benchmark::kMicrosecond);

}  // namespace
