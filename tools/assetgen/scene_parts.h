// The parts of the scene pictures, one function per family of files.
#pragma once

#include <filesystem>

namespace assetgen::scene {

// The planets and the Sun behind the play field.
void GenerateBodies(const std::filesystem::path& root);
// The play screen's backdrop, its frame overlay, the two field covers and the heat haze.
void GeneratePlayFrame(const std::filesystem::path& root);
// The two title pictures and their lettering.
void GenerateTitle(const std::filesystem::path& root);
// The result, congratulation and settings picture pairs.
void GenerateMenuBackdrops(const std::filesystem::path& root);

}  // namespace assetgen::scene
