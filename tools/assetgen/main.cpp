// talvera-assetgen OUTDIR: writes every picture, effect and music track of the
// game under OUTDIR. Deterministic: the same generator writes the same files.
// talvera-assetgen --list: prints the files it writes, by the asset table's
// names (asset_list.h), for the scripts.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "tools/assetgen/asset_list.h"
#include "tools/assetgen/generators.h"
#include "tools/command_line.h"

int main(int argc, char** argv) {
  CLI::App app{"Writes every picture, effect and music track of the game under OUTDIR (the run folder's asset "
               "folders); the same generator writes the same files.",
               "talvera-assetgen"};
  command_line::Prepare(app);
  std::string outdir;
  bool list = false;
  auto* folder = app.add_option("OUTDIR", outdir, "the folder to write into (made when missing)");
  auto* listing = app.add_flag("--list", list, "print the files it writes, by their names in the asset table");
  folder->excludes(listing);
  app.require_option(1);
  if (const auto status = command_line::Parse(app, argc, argv)) return *status;

  if (list) {
    for (const assetgen::NamedRows& named : assetgen::AssetList) {
      for (const assets::Asset& row : named.rows) std::printf("%s\t%s\n", named.name, row.path);
    }
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  const std::filesystem::path root = outdir;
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
