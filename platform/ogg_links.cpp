#include "platform/internal/ogg_links.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>

namespace platform {

std::optional<std::vector<std::size_t>> FindOggLinks(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t FeedBytes = 64 * 1024;  // handed to the page search at a time
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  std::vector<std::size_t> starts;
  std::vector<int> streams;     // every stream begun in the file so far, in order
  std::size_t linkStreams = 0;  // the last of them, begun in the current link
  bool afterStreamStart = false;
  std::size_t fed = 0, searched = 0, outside = 0;
  int falseStarts = 0;
  bool plain = true;
  while (plain) {
    ogg_page page;
    const long found = ogg_sync_pageseek(&sync, &page);
    if (found == 0) {
      if (fed == bytes.size()) break;
      const std::size_t feed = std::min(bytes.size() - fed, FeedBytes);
      char* buffer = ogg_sync_buffer(&sync, static_cast<long>(feed));
      if (buffer == nullptr) {
        plain = false;
        break;
      }
      std::memcpy(buffer, bytes.data() + fed, feed);
      ogg_sync_wrote(&sync, static_cast<long>(feed));
      fed += feed;
      continue;
    }
    if (found < 0) {
      searched += static_cast<std::size_t>(-found);
      outside += static_cast<std::size_t>(-found);
      plain = ++falseStarts <= MostFalseStarts;
      continue;
    }
    const std::size_t pageStart = searched;
    searched += static_cast<std::size_t>(found);
    const int stream = ogg_page_serialno(&page);
    const bool streamStart = ogg_page_bos(&page) != 0;
    if (streamStart && !afterStreamStart) {
      if (starts.size() == MostOggLinks) {
        plain = false;
        break;
      }
      starts.push_back(starts.empty() ? 0 : pageStart);
      linkStreams = 0;
    }
    if (streamStart) {
      // A stream number names one stream in the whole file.
      plain = std::find(streams.begin(), streams.end(), stream) == streams.end() &&
              ++linkStreams <= MostOggStreamsInALink;
      streams.push_back(stream);
    } else {
      // Every other page belongs to a stream begun in its own link; before
      // the first link none has begun, so the file must open with a start.
      plain = std::find(streams.end() - static_cast<std::ptrdiff_t>(linkStreams), streams.end(), stream) !=
              streams.end();
    }
    afterStreamStart = streamStart;
  }
  ogg_sync_clear(&sync);
  outside += bytes.size() - searched;  // a last page cut short
  if (!plain || starts.empty() || outside > MostBytesOutsidePages) return std::nullopt;
  return starts;
}

}  // namespace platform
