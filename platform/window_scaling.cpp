/*
 * Fits the ScreenWidth by ScreenHeight picture into the output at the largest size that keeps its
 * shape, centred, and picks the filter.
 */
#include "platform/internal/window_scaling.h"

#include <algorithm>

#include "platform/media.h"

namespace platform {

PicturePlacement PlacePicture(int outputWidth, int outputHeight) {
  PicturePlacement place;
  outputWidth = std::max(outputWidth, 1);
  outputHeight = std::max(outputHeight, 1);
  // Compares the two ratios by cross multiplication in long; when the output is relatively
  // narrower, the width fills it.
  if (static_cast<long>(outputWidth) * ScreenHeight <= static_cast<long>(outputHeight) * ScreenWidth) {
    place.width = outputWidth;
    // Rounded to the nearest pixel, and never below 1.
    place.height = std::max(1, static_cast<int>((static_cast<long>(outputWidth) * ScreenHeight + ScreenWidth / 2) /
                                                ScreenWidth));
  } else {
    place.height = outputHeight;
    place.width = std::max(1, static_cast<int>((static_cast<long>(outputHeight) * ScreenWidth + ScreenHeight / 2) /
                                               ScreenHeight));
  }
  place.x = (outputWidth - place.width) / 2;
  place.y = (outputHeight - place.height) / 2;
  // A picture that is an exact whole multiple of the screen is drawn Nearest at that factor.
  if (place.width % ScreenWidth == 0 && place.height * ScreenWidth == place.width * ScreenHeight) {
    place.filter = PictureFilter::Nearest;
    place.wholeMultiple = place.width / ScreenWidth;
  } else if (place.width > ScreenWidth) {
    place.filter = PictureFilter::NearestThenLinear;
    // Otherwise the factor is rounded up: for example, 2.5 screen widths gives 3. At or below
    // ScreenWidth, the default filter stays.
    place.wholeMultiple = (place.width + ScreenWidth - 1) / ScreenWidth;
  }
  return place;
}

}  // namespace platform
