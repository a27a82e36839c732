// Decodes loaded pictures in load order while the game runs, so the window
// shows its first frames while the rest is still decoding; whoever draws a
// picture first decodes it at once (Picture::EnsureDecoded). Beside the game
// on a thread of its own (picture_decoder_thread.cpp), or in a page, which
// has one thread, in the spare time of each frame (picture_decoder_page.cpp).
// The pictures themselves are images.cpp's: the decoder only runs the steps
// it is handed.
#pragma once

#include <functional>

namespace platform {

struct PictureDecoding {
  std::function<void()> decode;
  // For a file the page fetches after the start: whether it is there yet.
  // Empty for a file that is there.
  std::function<bool()> arrived;
};

void DecodeLater(PictureDecoding decoding);
// Drops what is still waiting.
void StopDecoding();
// Decodes the next picture still waiting, if any; false when none waits, or
// where a thread of its own decodes them.
bool DecodeOneWaitingPicture();

}  // namespace platform
