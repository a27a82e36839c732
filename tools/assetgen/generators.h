// The four groups of generated assets; each writes its files under the run
// folder `root` at the exact relative paths the game loads.
#pragma once

#include <filesystem>

namespace assetgen {

// Fonts, ball, cell pictures, paddles, highlight bar, sliders, knob, cursor, sprite.
void GenerateInterfacePictures(const std::filesystem::path& root);
// Full-screen pictures (play frame, overlays, title, result, settings) and the bodies.
void GenerateScenePictures(const std::filesystem::path& root);
// The four story strips.
void GenerateStoryPictures(const std::filesystem::path& root);
// Effects (WAV) and music (Ogg Vorbis).
void GenerateSounds(const std::filesystem::path& root);

}  // namespace assetgen
