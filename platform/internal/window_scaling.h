// Where the 640 x 480 picture goes in a window of any size, and how it is
// filtered. Whole multiples are drawn with nearest filtering (square, crisp
// pixels). Between multiples, nearest filtering would make some pixels one
// screen pixel wider than others (text and the ball's edge shimmer as they
// move) and plain linear filtering blurs every edge; so the picture is first
// enlarged with nearest filtering to the next whole multiple and then scaled
// down to fit with linear filtering: every pixel stays a solid square and
// only its border is blended, less than one screen pixel wide. A window
// smaller than the picture gets linear filtering.
#pragma once

namespace platform {

enum class PictureFilter { Nearest, Linear, NearestThenLinear };

struct PicturePlacement {
  int x = 0, y = 0, width = 0, height = 0;  // in the renderer's output pixels
  PictureFilter filter = PictureFilter::Linear;
  int wholeMultiple = 1;  // the enlargement before the linear step
};

// The largest 4:3 area centred in the output (black bars on the other sides).
PicturePlacement PlacePicture(int outputWidth, int outputHeight);

}  // namespace platform
