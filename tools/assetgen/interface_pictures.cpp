// The interface pictures: fonts, ball, cells, paddles, highlight bar, settings
// sliders and knob, name cursor and the small figure of the play screen.
#include "tools/assetgen/generators.h"
#include "tools/assetgen/interface_draw.h"

namespace assetgen {

void GenerateInterfacePictures(const std::filesystem::path& root) {
  interface_art::GenerateInterfaceFonts(root);
  interface_art::GenerateInterfaceCells(root);
  interface_art::GenerateInterfacePaddles(root);
  interface_art::GenerateInterfaceWidgets(root);
  interface_art::GenerateInterfaceSprite(root);
}

}  // namespace assetgen
