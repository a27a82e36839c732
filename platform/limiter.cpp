#include "platform/internal/limiter.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// A released gain this close to 1 is 1: without the snap the exponential
// release would never quite arrive, and sounds under the ceiling would stay
// a hair quieter than they are after the first peak.
constexpr double Unity = 1.0 - 1e-5;
}  // namespace

Limiter::Limiter(int rate)
    : releaseStep_(1.0 - std::exp(-1.0 / (ReleaseSeconds * static_cast<double>(std::max(rate, 1))))) {
  smoothing_.fill(1.0);
}

void Limiter::Process(float* samples, int frames) {
  for (int i = 0; i < frames; ++i) {
    float* frame = samples + static_cast<std::ptrdiff_t>(i) * 2;
    // A sample that is not a finite number (a sum of voices can overflow
    // where each voice is finite) goes in as silence: NaN would pass the
    // clamp below, and an infinity would pull the gain to nothing, silence
    // every sound for the release time and come out as infinity times zero,
    // NaN.
    const float left = std::isfinite(frame[0]) ? frame[0] : 0.0f;
    const float right = std::isfinite(frame[1]) ? frame[1] : 0.0f;

    // The gain this frame needs; both channels share it so the stereo image holds.
    const float peak = std::max(std::fabs(left), std::fabs(right));
    const float need = peak > Ceiling ? Ceiling / peak : 1.0f;

    // The least need of the last `Window` frames.
    while (queueSize_ > 0 && minimumAt_[static_cast<size_t>(queueFront_)] <= position_ - Window) {
      queueFront_ = (queueFront_ + 1) % Window;
      --queueSize_;
    }
    while (queueSize_ > 0 && minimum_[static_cast<size_t>((queueFront_ + queueSize_ - 1) % Window)] >= need) {
      --queueSize_;
    }
    const int back = (queueFront_ + queueSize_) % Window;
    minimum_[static_cast<size_t>(back)] = need;
    minimumAt_[static_cast<size_t>(back)] = position_;
    ++queueSize_;
    const double least = minimum_[static_cast<size_t>(queueFront_)];

    // Down at once, back up slowly. Never above `least`, so the guarantee holds.
    if (least <= released_) {
      released_ = least;
    } else {
      released_ += (least - released_) * releaseStep_;
      if (released_ > Unity && least == 1.0) released_ = 1.0;
    }

    // Averaging the last `Window` released gains spreads every fall over the
    // look-ahead; the frame going out now is the oldest of them, and each
    // gain in the average was at most the need of that frame.
    const size_t slot = static_cast<size_t>(position_ % Window);
    belowOne_ += (released_ < 1.0 ? 1 : 0) - (smoothing_[slot] < 1.0 ? 1 : 0);
    smoothingSum_ += released_ - smoothing_[slot];
    smoothing_[slot] = released_;
    if (belowOne_ == 0) smoothingSum_ = Window;  // no drift of rounding into exact unity
    const float gain = belowOne_ == 0 ? 1.0f : static_cast<float>(smoothingSum_ / Window);

    delay_[slot * 2] = left;
    delay_[slot * 2 + 1] = right;
    const size_t out = static_cast<size_t>((position_ + 1) % Window);
    // The clamp only catches the last bit of rounding in the gain's arithmetic.
    frame[0] = std::clamp(delay_[out * 2] * gain, -Ceiling, Ceiling);
    frame[1] = std::clamp(delay_[out * 2 + 1] * gain, -Ceiling, Ceiling);
    ++position_;
  }
}

}  // namespace platform
