/*
 * Makes small Ogg Vorbis tracks with libvorbis and libogg and rewrites single pages of them for
 * the tests. EncodeTonePages turns a sine tone into a list of pages, each a vector holding the
 * page header and then the body. SetPageSerial, ScramblePageBody and SetVorbisFormat each change
 * bytes in one such page and then call SetChecksum, so the page's CRC matches again.
 * OtherStreamStart and JoinPages build the other inputs the tests need, and ToneChain copies one
 * cached tone into several links with serials 1, 2, 3 and on.
 */
#include "tests/tone_ogg.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

std::vector<std::vector<std::uint8_t>> EncodeTonePages(int frames, int channels, int rate, int serial) {
  vorbis_info info;
  vorbis_info_init(&info);
  // Quality 0.1 asks for VBR encoding. A non-zero result means libvorbis refuses this channel
  // count and rate, and the caller then gets an empty page list.
  if (vorbis_encode_init_vbr(&info, channels, rate, 0.1f) != 0) {
    vorbis_info_clear(&info);
    return {};
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);
  std::vector<std::vector<std::uint8_t>> pages;
  ogg_page page;
  // ogg_stream_flush forces out a page even when it is not full. Calling it after each packet
  // therefore puts every packet into pages at once, instead of waiting for a page to fill.
  const auto flush = [&] {
    while (ogg_stream_flush(&stream, &page) != 0) {
      std::vector<std::uint8_t> bytes(page.header, page.header + page.header_len);
      bytes.insert(bytes.end(), page.body, page.body + page.body_len);
      pages.push_back(std::move(bytes));
    }
  };
  ogg_packet headers[3];
  // The three header packets must lead the stream. Flushing them before any sound makes the first
  // page begin with the identification header, which SetVorbisFormat then edits.
  vorbis_analysis_headerout(&dsp, &comment, &headers[0], &headers[1], &headers[2]);
  for (ogg_packet& header : headers) ogg_stream_packetin(&stream, &header);
  flush();
  // The tone is fed in chunks of at most 1024 frames. For 4000 frames the chunks are 1024, 1024,
  // 1024 and 928. At done = 4096 the count clamps to 0, and that zero write tells the encoder the
  // track has ended.
  for (int done = 0;; done += 1024) {
    const int count = std::clamp(frames - done, 0, 1024);
    if (count > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, count);
      for (int i = 0; i < count; ++i) {
        // The phase uses done + i, so the sine carries on smoothly from one chunk to the next.
        buffer[0][i] = 0.5f * std::sin(static_cast<float>(done + i) * 0.06f);
        for (int c = 1; c < channels; ++c) buffer[c][i] = 0.0f;
      }
    }
    vorbis_analysis_wrote(&dsp, count);  // 0: the end of the track
    // Both loops run until nothing is ready, so each block and packet the write made ready is
    // paged out before the next chunk.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        flush();
      }
    }
    if (count == 0) break;
  }
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return pages;
}

namespace {

// The header is 27 fixed bytes plus the segment table, whose length is in byte 26. Everything
// after the header counts as the body, so bytes must hold exactly one page.
void SetChecksum(std::vector<std::uint8_t>& bytes) {
  ogg_page page;
  page.header = bytes.data();
  page.header_len = 27 + bytes[26];
  page.body = bytes.data() + page.header_len;
  page.body_len = static_cast<long>(bytes.size()) - page.header_len;
  ogg_page_checksum_set(&page);
}

}  // namespace

void SetPageSerial(std::vector<std::uint8_t>& page, int serial) {
  // The serial is the four bytes 14 to 17 of the header, least significant first.
  for (int b = 0; b < 4; ++b) page[static_cast<size_t>(14 + b)] = static_cast<std::uint8_t>(serial >> (8 * b));
  SetChecksum(page);
}

void ScramblePageBody(std::vector<std::uint8_t>& page) {
  // Only the body bytes change, each XORed with the low byte of 0xA5 + i. The header and segment
  // table stay intact, so the page still parses as a page.
  for (size_t i = 27u + page[26]; i < page.size(); ++i) page[i] ^= static_cast<std::uint8_t>(0xA5 + i);
  SetChecksum(page);
}

void SetVorbisFormat(std::vector<std::uint8_t>& page, int channels, std::uint32_t rate) {
  // The header's packet type and "vorbis", its version, then the channel
  // count in a byte and the rate in four, least significant first.
  const size_t body = 27u + page[26];
  // The page body must begin with the identification packet, as the first page from
  // EncodeTonePages does.
  page[body + 11] = static_cast<std::uint8_t>(channels);
  for (size_t b = 0; b < 4; ++b) page[body + 12 + b] = static_cast<std::uint8_t>(rate >> (8 * b));
  SetChecksum(page);
}

std::vector<std::uint8_t> OtherStreamStart(int serial) {
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);
  // sizeof text - 1 leaves out the terminating zero byte. b_o_s marks this packet as the start of
  // its stream. If no page comes out of the flush, an empty vector is returned.
  unsigned char text[] = "not a Vorbis stream";
  ogg_packet packet{};
  packet.packet = text;
  packet.bytes = sizeof text - 1;
  packet.b_o_s = 1;
  ogg_stream_packetin(&stream, &packet);
  ogg_page page;
  std::vector<std::uint8_t> bytes;
  if (ogg_stream_flush(&stream, &page) != 0) {
    bytes.assign(page.header, page.header + page.header_len);
    bytes.insert(bytes.end(), page.body, page.body + page.body_len);
  }
  ogg_stream_clear(&stream);
  return bytes;
}

std::vector<std::uint8_t> JoinPages(const std::vector<std::vector<std::uint8_t>>& pages) {
  std::vector<std::uint8_t> bytes;
  for (const auto& page : pages) bytes.insert(bytes.end(), page.begin(), page.end());
  return bytes;
}

std::vector<std::vector<std::vector<std::uint8_t>>> ToneChain(int links) {
  // The tone is encoded once per process and copied into each link. Each link is then renumbered
  // to serial i + 1, so every link lives in a stream of its own.
  static const auto tone = EncodeTonePages(4000, 1, 8000, 1);
  std::vector<std::vector<std::vector<std::uint8_t>>> chain(static_cast<size_t>(links), tone);
  for (size_t i = 0; i < chain.size(); ++i) {
    for (auto& page : chain[i]) SetPageSerial(page, static_cast<int>(i) + 1);
  }
  return chain;
}
