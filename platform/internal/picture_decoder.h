// Decodes loaded pictures in load order while the game runs, so the window
// shows its first frames while the rest is still decoding; whoever draws a
// picture first decodes it at once (Picture::EnsureDecoded). Beside the game
// on a thread of its own (picture_decoder_thread.cpp), or in a page, which
// has one thread, in the spare time of each frame (picture_decoder_page.cpp).
#pragma once

#include <memory>

namespace platform {

struct Picture;  // internal/images.h

// Queues a picture whose pixels are still to be decoded (or, in a page, whose
// file is still on its way).
void DecodeLater(std::shared_ptr<Picture> picture);
// Drops what is still waiting.
void StopDecoding();
// Decodes the next picture still waiting, if any; false when none waits, or
// where a thread of its own decodes them.
bool DecodeOneWaitingPicture();

}  // namespace platform
