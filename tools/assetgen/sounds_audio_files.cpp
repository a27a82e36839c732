/*
 * Writes sample buffers to disk as 16-bit PCM WAVE or as stereo Ogg Vorbis. WriteWave builds the
 * whole file in memory, a 44-byte header followed by interleaved samples, and writes it in one go.
 * WriteOggVorbis drives libvorbis and libogg through one VorbisStream: set-up, header pages, then
 * rounds of feeding samples and draining pages until the end-of-stream page is out, then clean-up.
 * Failing to open, write or configure the encoder prints a message and ends the process with
 * status 1.
 */
#include "tools/assetgen/sounds_audio_files.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tools/assetgen/canvas.h"

namespace assetgen {
namespace {

// Used both in the WAVE header and when the Vorbis encoder is set up, so the two formats agree.
constexpr int kSampleRate = 44100;

// Little-endian, low byte first, as RIFF requires; only the low 16 bits of value are kept.
void PutU16(std::vector<unsigned char>& out, unsigned value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void PutU32(std::vector<unsigned char>& out, std::uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

// Copies exactly four bytes, so every tag passed here must have at least four characters.
void PutTag(std::vector<unsigned char>& out, const char* tag) {
  out.insert(out.end(), tag, tag + 4);
}

// Exits instead of returning null, so no caller has to check the result.
std::FILE* OpenOrDie(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
    std::exit(1);
  }
  return file;
}

// A zero size skips fwrite entirely; any partial write is fatal.
void WriteAll(std::FILE* file, const unsigned char* data, std::size_t size) {
  if (size != 0 && std::fwrite(data, 1, size, file) != size) {
    std::fprintf(stderr, "assetgen: short write\n");
    std::exit(1);
  }
}

}  // namespace

void WriteWave(const std::filesystem::path& root, std::string_view relative,
               const std::vector<float>& left, const std::vector<float>& right) {
  // With two channels, right is read at every index of left, so it must be at least as long.
  const unsigned channels = right.empty() ? 1 : 2;
  const auto frames = static_cast<std::uint32_t>(left.size());
  // One second of mono at 44100 Hz: 44100 frames * 1 * 2 = 88200 bytes.
  const std::uint32_t dataBytes = frames * channels * 2;
  std::vector<unsigned char> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // The RIFF size counts everything after its own 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8
  // for the data header make 36.
  PutU32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutU32(out, 16);
  PutU16(out, 1);  // PCM
  PutU16(out, channels);
  PutU32(out, kSampleRate);
  // Byte rate; stereo gives 44100 * 2 * 2 = 176400.
  PutU32(out, kSampleRate * channels * 2);
  PutU16(out, channels * 2);
  PutU16(out, 16);
  PutTag(out, "data");
  PutU32(out, dataBytes);
  for (std::uint32_t i = 0; i < frames; ++i) {
    for (unsigned c = 0; c < channels; ++c) {
      const float v = std::clamp(c == 0 ? left[i] : right[i], -1.0f, 1.0f);
      // Scaling by 32767 keeps the range symmetric: -1 becomes -32767. Masking a negative value
      // keeps its two's-complement low 16 bits.
      const auto s = static_cast<std::int32_t>(std::lround(v * 32767.0f));
      PutU16(out, static_cast<unsigned>(s) & 0xFFFF);
    }
  }
  // The path PrepareOutput returns is the one opened.
  std::FILE* file = OpenOrDie(PrepareOutput(root, relative));
  WriteAll(file, out.data(), out.size());
  std::fclose(file);
}

namespace {

void WritePage(std::FILE* file, const ogg_page& page) {
  WriteAll(file, page.header, static_cast<std::size_t>(page.header_len));
  WriteAll(file, page.body, static_cast<std::size_t>(page.body_len));
}

// One Vorbis encoder writing one Ogg stream, from set-up to clean-up.
struct VorbisStream {
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_stream_state stream;
};

void StartVorbis(VorbisStream& v, float quality, unsigned serial) {
  vorbis_info_init(&v.info);
  if (vorbis_encode_init_vbr(&v.info, 2, kSampleRate, quality) != 0) {
    std::fprintf(stderr, "assetgen: vorbis encoder refused quality %.2f\n", double(quality));
    std::exit(1);
  }
  vorbis_comment_init(&v.comment);
  vorbis_comment_add_tag(&v.comment, "ENCODER", "talvera-assetgen");
  vorbis_analysis_init(&v.dsp, &v.info);
  vorbis_block_init(&v.dsp, &v.block);
  ogg_stream_init(&v.stream, static_cast<int>(serial));
}

// The headers stand on pages of their own so that audio starts on a fresh page.
void WriteVorbisHeaders(VorbisStream& v, std::FILE* file) {
  // The three packets (identification, comment and codebook) must come before any audio packet.
  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&v.dsp, &v.comment, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&v.stream, &header);
  ogg_stream_packetin(&v.stream, &headerComment);
  ogg_stream_packetin(&v.stream, &headerCode);
  // Flushing, rather than pageout, forces out a page even when it is not full, which keeps the
  // headers apart from the audio.
  ogg_page page;
  while (ogg_stream_flush(&v.stream, &page) != 0) WritePage(file, page);
}

// Hands the encoder the next chunk of samples, or the end of the stream once
// all are in: the last page's granule position then trims the decoded length
// to exactly the samples written.
void FeedVorbis(VorbisStream& v, const std::vector<float>& left, const std::vector<float>& right,
                std::size_t& position) {
  // At most this many frames per round; DrainVorbis runs between rounds.
  constexpr std::size_t kChunk = 4096;
  const std::size_t frames = left.size();
  if (position >= frames) {
    // Reporting zero samples tells the encoder that the input is over, so it can emit its final
    // packets and the end-of-stream page.
    vorbis_analysis_wrote(&v.dsp, 0);
    return;
  }
  const std::size_t count = std::min(kChunk, frames - position);
  // The buffer holds one float array per channel; the encoder was set up for two channels.
  float** buffer = vorbis_analysis_buffer(&v.dsp, static_cast<int>(count));
  std::copy_n(left.data() + position, count, buffer[0]);
  std::copy_n(right.data() + position, count, buffer[1]);
  vorbis_analysis_wrote(&v.dsp, static_cast<int>(count));
  position += count;
}

// Writes every page the encoder has ready; true once the last one is out.
bool DrainVorbis(VorbisStream& v, std::FILE* file) {
  bool finished = false;
  // Returns 1 while a whole block is ready for analysis; partial blocks wait for more input or for
  // the end marker.
  while (vorbis_analysis_blockout(&v.dsp, &v.block) == 1) {
    vorbis_analysis(&v.block, nullptr);
    vorbis_bitrate_addblock(&v.block);
    ogg_packet packet;
    while (vorbis_bitrate_flushpacket(&v.dsp, &packet) != 0) {
      ogg_stream_packetin(&v.stream, &packet);
      ogg_page page;
      while (ogg_stream_pageout(&v.stream, &page) != 0) {
        WritePage(file, page);
        // The end-of-stream flag only appears after FeedVorbis has reported zero samples.
        if (ogg_page_eos(&page) != 0) finished = true;
      }
    }
  }
  return finished;
}

// Releases the state in the reverse order from StartVorbis.
void EndVorbis(VorbisStream& v) {
  ogg_stream_clear(&v.stream);
  vorbis_block_clear(&v.block);
  vorbis_dsp_clear(&v.dsp);
  vorbis_comment_clear(&v.comment);
  vorbis_info_clear(&v.info);
}

}  // namespace

void WriteOggVorbis(const std::filesystem::path& root, std::string_view relative,
                    const std::vector<float>& left, const std::vector<float>& right,
                    float quality, unsigned serial) {
  VorbisStream v;
  StartVorbis(v, quality, serial);
  std::FILE* file = OpenOrDie(PrepareOutput(root, relative));
  WriteVorbisHeaders(v, file);
  std::size_t position = 0;
  bool finished = false;
  // Each round feeds up to 4096 frames, or the end marker once position reaches the end, and then
  // drains. Empty input sends the end marker in the first round.
  while (!finished) {
    FeedVorbis(v, left, right, position);
    finished = DrainVorbis(v, file);
  }
  std::fclose(file);
  EndVorbis(v);
}

}  // namespace assetgen
