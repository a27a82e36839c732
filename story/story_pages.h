// The story's pages: for each sequence, its page count, the hold length of
// a page at full alpha, and the text lines of every page (zero to six lines,
// lower-case prose in the small font's characters, at most 54 characters).
#pragma once

#include <array>
#include <string_view>

struct StoryPage {
  int lineCount;
  std::array<std::string_view, 6> lines;
};

// By StorySequence: opening, Earth ending, Earth interlude, Sun ending.
inline constexpr int StoryPageCounts[4] = {3, 14, 5, 8};
inline constexpr int StoryHoldLengths[4] = {300, 215, 280, 280};

// Page `page` of sequence `sequence`; both must be in range.
const StoryPage& StoryPageOf(int sequence, int page);
