// Seeds of the sound target that no generated asset gives: chained Ogg files,
// sections of other channel counts and rates joined end to end, each section
// short enough that the target's third of a second of mixing reaches the next
// and its loop comes round again. make_corpus.sh runs it.
// usage: fuzz_sound_seeds OUT_FOLDER
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/tone_ogg.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT_FOLDER\n", argv[0]);
    return 2;
  }
  struct Section {
    int channels;
    int rate;
  };
  struct Seed {
    const char* name;
    std::vector<Section> sections;
  };
  const Seed seeds[] = {
      {"chain-stereo-mono.ogg", {{2, 44100}, {1, 44100}}},
      {"chain-mono-stereo.ogg", {{1, 44100}, {2, 44100}}},
      {"chain-rates.ogg", {{2, 44100}, {1, 22050}, {2, 32000}}},
      {"chain-low-high.ogg", {{1, 8000}, {2, 48000}, {1, 11025}}},
  };
  for (const Seed& seed : seeds) {
    std::vector<std::uint8_t> bytes;
    int serial = 1;
    for (const Section& section : seed.sections) {
      // A tenth of a second each.
      const auto pages = EncodeTonePages(section.rate / 10, section.channels, section.rate, serial++);
      if (pages.empty()) {
        std::fprintf(stderr, "%s: the encoder takes no %d channels at %d Hz\n", seed.name, section.channels, section.rate);
        return 1;
      }
      for (const auto& page : pages) bytes.insert(bytes.end(), page.begin(), page.end());
    }
    const std::string path = std::string(argv[1]) + "/" + seed.name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file != nullptr && std::fclose(file) != 0) return 1;
    if (!written) {
      std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
