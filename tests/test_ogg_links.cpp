// The page search that finds the links of a chained Ogg file before
// libvorbisfile opens it: where it finds them, and the files it refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/internal/ogg_links.h"
#include "tests/tone_ogg.h"

namespace {

using platform::FindOggLinks;
using Page = std::vector<std::uint8_t>;
using Link = std::vector<Page>;

// `count` times four bytes that begin like a page, then zeros up to a page
// header's length: the search takes each for a page, and finds it is none.
Page FalseStarts(int count) {
  // Each false start is 4 + 23 = 27 bytes, so FalseStarts(3) makes 81 bytes and
  // FalseStarts(MostFalseStarts) reaches exactly the search's limit.
  Page bytes;
  for (int i = 0; i < count; ++i) {
    bytes.insert(bytes.end(), {'O', 'g', 'g', 'S'});
    bytes.resize(bytes.size() + 23, 0);
  }
  return bytes;
}

TEST(OggLinks, FoundWhereEachLinkBeginsAndRefusedWhereLibvorbisfileWouldCutElsewhere) {
  // Each case builds `links` links with ToneChain, lets `edit` change their pages, and then states
  // whether FindOggLinks must return a result.
  struct Case {
    const char* name;
    int links;
    std::function<void(std::vector<Link>&)> edit;
    bool found;
  };
  using platform::MostBytesOutsidePages, platform::MostFalseStarts, platform::MostOggLinks,
      platform::MostOggStreamsInALink;
  // Builds an edit that puts `count` other streams' first pages just after the second link's first
  // page; with MostOggStreamsInALink - 1 of them, that link holds the most streams allowed.
  const auto streamsBeside = [](int count) {
    return [count](std::vector<Link>& links) {
      for (int i = 0; i < count; ++i) links[1].insert(links[1].begin() + 1, OtherStreamStart(100 + i));
    };
  };
  const Case cases[] = {
      {"a single track", 1, [](std::vector<Link>&) {}, true},
      {"three links", 3, [](std::vector<Link>&) {}, true},
      {"a stream beside the Vorbis one, with a page of its own",
       3,
       [](std::vector<Link>& links) {
         // After this insert the link's old fourth page sits at index 4, and a copy of it,
         // renumbered to serial 50, gives the added stream a page of its own at the link's end.
         links[1].insert(links[1].begin() + 1, OtherStreamStart(50));
         Page page = links[1][4];
         SetPageSerial(page, 50);
         links[1].push_back(page);
       },
       true},
      {"a damaged page, zeros between links and a last page cut short",
       3,
       [](std::vector<Link>& links) {
         links[0][3].back() ^= 0xFF;
         // These zeros are joined onto the second link, so the third link's expected start moves
         // past them; the search must skip them and still begin the third link there.
         links[1].push_back(Page(1000, 0));
         links[2].back().resize(links[2].back().size() / 2);
       },
       true},
      {"as many links as a track may have", MostOggLinks, [](std::vector<Link>&) {}, true},
      {"as many streams as a link may hold", 2, streamsBeside(MostOggStreamsInALink - 1), true},
      {"as much outside the pages as a file may hold",
       2,
       [](std::vector<Link>& links) { links[1].push_back(Page(MostBytesOutsidePages, 0)); },
       true},
      {"as many false starts as the search may make",
       2,
       [](std::vector<Link>& links) { links[0].push_back(FalseStarts(MostFalseStarts)); },
       true},

      {"no page at all", 1, [](std::vector<Link>& links) { links[0] = {FalseStarts(3)}; }, false},
      {"a first page that begins no stream", 2, [](std::vector<Link>& links) { links[0].erase(links[0].begin()); },
       false},
      {"a page of a later link's stream",
       3,
       [](std::vector<Link>& links) { links[1].insert(links[1].begin() + 3, links[2][3]); },
       false},
      {"a page of a stream never begun",
       3,
       [](std::vector<Link>& links) {
         Page page = links[1][3];
         SetPageSerial(page, 99);
         links[1].insert(links[1].begin() + 3, page);
       },
       false},
      {"a stream number used again in a later link",
       3,
       [](std::vector<Link>& links) {
         // Renumbering every page of the third link, its first page included, keeps that link
         // whole but with a serial already in use.
         for (Page& page : links[2]) SetPageSerial(page, 1);
       },
       false},
      {"one stream number begun twice at a link's start",
       2,
       [](std::vector<Link>& links) { links[1].insert(links[1].begin() + 1, OtherStreamStart(2)); },
       false},
      {"one link more than a track may have", MostOggLinks + 1, [](std::vector<Link>&) {}, false},
      {"thousands of links", 3000, [](std::vector<Link>&) {}, false},
      {"one stream more than a link may hold", 2, streamsBeside(MostOggStreamsInALink), false},
      {"a byte more outside the pages than a file may hold",
       2,
       [](std::vector<Link>& links) { links[1].push_back(Page(MostBytesOutsidePages + 1, 0)); },
       false},
      {"one false start more than the search may make",
       2,
       [](std::vector<Link>& links) { links[0].push_back(FalseStarts(MostFalseStarts + 1)); },
       false},
  };
  // Each case is rebuilt from a fresh chain, so one case's edits never reach another.
  for (const Case& c : cases) {
    std::vector<Link> links = ToneChain(c.links);
    c.edit(links);
    std::vector<std::uint8_t> bytes;
    std::vector<size_t> starts;
    for (const Link& link : links) {
      // A link's expected start is the number of bytes joined before it, so appended zeros or
      // extra pages count toward the next link's offset; the first link always starts at 0.
      starts.push_back(starts.empty() ? 0 : bytes.size());
      const auto joined = JoinPages(link);
      bytes.insert(bytes.end(), joined.begin(), joined.end());
    }
    const auto found = FindOggLinks(bytes);
    EXPECT_EQ(found.has_value(), c.found) << c.name;
    // Offsets are compared only when a result was both expected and returned; a refusal that was
    // wrongly found, or a refusal where links were expected, already fails the check above.
    if (found && c.found) {
      EXPECT_EQ(*found, starts) << c.name;
    }
  }
}

}  // namespace
