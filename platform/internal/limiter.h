// The master-bus limiter behind the mixer: however many sounds overlap, no
// sample leaves for the device at or above full scale, and the gain moves
// smoothly instead of clipping.
//
// It looks ahead: every frame is held back `LookAheadFrames` - 1 frames, long
// enough for the gain to glide down before a peak arrives. Frames whose
// neighbourhood stays under the ceiling come out with a gain of exactly 1, so
// a sound below the ceiling leaves the limiter sample for sample as it went
// in, only later by Latency() frames.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

class Limiter {
 public:
  static constexpr int LookAheadFrames = 64;  // 1.45 ms at 44.1 kHz
  static constexpr float Ceiling = 0.9772372f;  // -0.2 dBFS: the threshold and the highest output
  static constexpr double ReleaseSeconds = 0.08;

  explicit Limiter(int rate);

  // Frames between a frame going in and the same frame coming out.
  static constexpr int Latency() { return LookAheadFrames - 1; }

  // Limits `frames` interleaved stereo frames in place; what comes out is
  // the input of Latency() frames earlier.
  void Process(float* samples, int frames);

 private:
  static constexpr int Window = LookAheadFrames;
  // Input frames waiting to go out, and the gain each one needs.
  std::array<float, Window * 2> delay_{};
  // The needed gains of the last `Window` frames in a monotonic queue:
  // position and gain, gains rising from the front, so the front is their least.
  std::array<std::int64_t, Window> minimumAt_{};
  std::array<float, Window> minimum_{};
  int queueFront_ = 0;
  int queueSize_ = 0;
  std::int64_t position_ = 0;  // frames taken in so far
  double releaseStep_;        // share of the way back to the target per frame
  double released_ = 1.0;     // the least gain after its slow release
  // The last `Window` released gains, averaged so the gain glides into a
  // peak over the look-ahead instead of stepping.
  std::array<double, Window> smoothing_{};
  double smoothingSum_ = Window;
  int belowOne_ = 0;  // released gains under 1 in the average's window
};

}  // namespace platform
