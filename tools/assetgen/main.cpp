// talvera-assetgen OUTDIR: writes every picture, effect and music track of the
// game under OUTDIR. Deterministic: the same generator writes the same files.
// talvera-assetgen --list: prints the files it writes, by the asset table's
// names (asset_list.h), for the scripts.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "tools/assetgen/asset_list.h"
#include "tools/assetgen/generators.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: talvera-assetgen OUTDIR | --list\n");
    return 2;
  }
  if (std::strcmp(argv[1], "--list") == 0) {
    for (const assetgen::NamedRows& named : assetgen::AssetList) {
      for (const assets::Asset& row : named.rows) std::printf("%s\t%s\n", named.name, row.path);
    }
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  const std::filesystem::path root = argv[1];
  std::filesystem::create_directories(root);
  const auto start = std::chrono::steady_clock::now();

  // Sound synthesis and encoding is the longest part: it runs beside the pictures.
  std::thread sounds([&root] { assetgen::GenerateSounds(root); });
  assetgen::GenerateInterfacePictures(root);
  assetgen::GenerateScenePictures(root);
  assetgen::GenerateStoryPictures(root);
  sounds.join();

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("assetgen: wrote %s in %.1f s\n", root.string().c_str(), seconds);
  return 0;
}
