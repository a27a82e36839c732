// The game's sounds as our generator writes them: the fourteen looped music
// tracks and the five effects.
#pragma once

#include <filesystem>
#include <vector>

#include "tools/assetgen/sounds_score.h"

namespace assetgen {

namespace music {

struct Track {
  const char* path;  // relative path the game loads
  Song (*compose)();
};

// Stage tracks from Pluto to the Sun, then the result, final result and settings tracks.
const std::vector<Track>& Tracks();

}  // namespace music

// The five effects as RIFF WAVE files.
void WriteEffects(const std::filesystem::path& root);

}  // namespace assetgen
