// The scene pictures: the play screen's backdrop and overlays, the bodies of the
// solar system, and the full-screen pictures of the title, result and settings.
#include "tools/assetgen/generators.h"
#include "tools/assetgen/scene_parts.h"

namespace assetgen {

void GenerateScenePictures(const std::filesystem::path& root) {
  scene::GeneratePlayFrame(root);
  scene::GenerateBodies(root);
  scene::GenerateTitle(root);
  scene::GenerateMenuBackdrops(root);
}

}  // namespace assetgen
