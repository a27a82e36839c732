// Small Ogg Vorbis tracks made on the spot, for the mixer's tests and the
// sound fuzz target's seeds, and the page edits the tests make to them.
#pragma once

#include <cstdint>
#include <vector>

// A track of `frames` frames of a steady tone on the first channel (the
// others silent), one page per packet, as its pages; none if the encoder
// takes no such format. Each track of a chained file (tracks joined end to
// end) needs a serial number of its own.
std::vector<std::vector<std::uint8_t>> EncodeTonePages(int frames, int channels, int rate, int serial);

// Edits of one page that leave its checksum right, so that a page search
// still takes it for a page: moved to another stream, or its packets turned
// to nonsense (a header page then no longer reads as one).
void SetPageSerial(std::vector<std::uint8_t>& page, int serial);
void ScramblePageBody(std::vector<std::uint8_t>& page);
// The channel count and rate that a stream's first page (its Vorbis
// identification header) declares, whatever its sound was encoded at.
void SetVorbisFormat(std::vector<std::uint8_t>& page, int channels, std::uint32_t rate);
// The first page of a stream that is not Vorbis, as a file may carry beside it.
std::vector<std::uint8_t> OtherStreamStart(int serial);

// The pages joined end to end, as a file holds them.
std::vector<std::uint8_t> JoinPages(const std::vector<std::vector<std::uint8_t>>& pages);

// The links of a chained file, each a short tone (half a second, mono at
// 8 kHz) in a stream of its own, numbered 1, 2, 3 and on; each link as its pages.
std::vector<std::vector<std::vector<std::uint8_t>>> ToneChain(int links);
