// Small Ogg Vorbis tracks made on the spot, for the mixer's tests and the
// sound fuzz target's seeds.
#pragma once

#include <cstdint>
#include <vector>

// A track of `frames` frames of a steady tone on the first channel (the
// others silent), one page per packet, as its pages; none if the encoder
// takes no such format. Each track of a chained file (tracks joined end to
// end) needs a serial number of its own.
std::vector<std::vector<std::uint8_t>> EncodeTonePages(int frames, int channels, int rate, int serial);
