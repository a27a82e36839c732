// Effects and music. The tracks are independent, so two workers (this thread
// and one helper) take them from a shared counter; each track's file depends
// only on its own score, so the output is the same whichever worker wrote it.
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tools/assetgen/canvas.h"
#include "tools/assetgen/generators.h"
#include "tools/assetgen/loudness.h"
#include "tools/assetgen/sounds_audio_files.h"
#include "tools/assetgen/sounds_music.h"

namespace assetgen {

void GenerateSounds(const std::filesystem::path& root) {
  WriteEffects(root);
  const std::vector<music::Track>& tracks = music::Tracks();
  // The music folder is made before the workers start, so they never race to create it.
  PrepareOutput(root, tracks.front().path);
  std::atomic<std::size_t> next{0};
  std::vector<std::string> levels(tracks.size());
  auto work = [&] {
    for (std::size_t i = next++; i < tracks.size(); i = next++) {
      const music::Song song = tracks[i].compose();
      std::vector<float> left, right;
      song.Render(left, right);
      levels[i] = loudness::Describe(tracks[i].path,
                                     loudness::Normalise(left, &right, true, loudness::kMusicTarget));
      // Quality 0.4 keeps a track of about 50 seconds under a megabyte.
      WriteOggVorbis(root, tracks[i].path, left, right, 0.4f, 0x7A1E0000u + static_cast<unsigned>(i));
    }
  };
  std::thread helper(work);
  work();
  helper.join();
  for (const std::string& line : levels) std::printf("assetgen: %s\n", line.c_str());
}

}  // namespace assetgen
