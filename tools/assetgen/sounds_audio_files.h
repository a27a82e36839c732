// Writers of the two sound formats the game loads: RIFF WAVE for the effects
// and Ogg Vorbis for the looped music.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace assetgen {

// 16-bit PCM at 44100 Hz; `right` empty writes a mono file. Samples are in
// [-1, 1] and are clamped, never wrapped.
void WriteWave(const std::filesystem::path& root, std::string_view relative,
               const std::vector<float>& left, const std::vector<float>& right);

// Stereo 44100 Hz Ogg Vorbis (VBR at `quality`, -0.1 .. 1). The decoded stream
// holds exactly left.size() samples, so a looping player meets no gap at the seam.
void WriteOggVorbis(const std::filesystem::path& root, std::string_view relative,
                    const std::vector<float>& left, const std::vector<float>& right,
                    float quality, unsigned serial);

}  // namespace assetgen
