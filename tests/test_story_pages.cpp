// Story pages: every line as long as the page layout asks, drawable in the
// small font, and the few lines whose exact wording the story relies on.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "story/story_pages.h"

namespace {

// The width of every line, page by page; an empty page shows its picture alone.
const std::vector<std::vector<int>> LineLengths[4] = {
    // Opening
    {{53, 52, 47, 47, 48, 10}, {42, 42, 52, 42, 44}, {10, 51, 49, 13, 48, 40}},
    // Earth ending
    {{17}, {}, {18}, {}, {21}, {}, {52, 50, 14}, {}, {47, 35}, {}, {49, 28}, {}, {25}, {}},
    // Earth interlude
    {{16, 18, 21}, {49, 43, 48, 49, 20}, {48, 30, 49, 30, 48, 28}, {47, 50, 48, 51, 42, 18}, {47, 50, 50, 11, 47, 26}},
    // Sun ending
    {{18}, {53, 20, 54}, {48, 48, 44, 49, 37}, {6}, {17}, {48, 40, 48, 48, 49, 9}, {48, 50, 52, 49, 45}, {8}},
};

// The only lines allowed a capital letter, and the one each must hold.
struct CapitalLine {
  int sequence, page, line;
  char capital;
};
constexpr CapitalLine CapitalLines[] = {{2, 4, 2, 'I'}, {3, 6, 2, 'A'}};

bool SmallFontDraws(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == ' ' ||
         std::string_view(".,!?_~:").find(ch) != std::string_view::npos;
}

char CapitalAllowedAt(int sequence, int page, int line) {
  for (const CapitalLine& allowed : CapitalLines) {
    if (allowed.sequence == sequence && allowed.page == page && allowed.line == line) return allowed.capital;
  }
  return '\0';
}

TEST(StoryPages, EveryLineHasItsLengthAndDrawableCharacters) {
  int capitalsSeen = 0;
  for (int sequence = 0; sequence < 4; ++sequence) {
    const auto& pages = LineLengths[sequence];
    ASSERT_EQ(StoryPageCounts[sequence], static_cast<int>(pages.size())) << "sequence " << sequence;
    for (int page = 0; page < StoryPageCounts[sequence]; ++page) {
      const StoryPage& entry = StoryPageOf(sequence, page);
      const std::vector<int>& lengths = pages[static_cast<std::size_t>(page)];
      const std::string where = "sequence " + std::to_string(sequence) + " page " + std::to_string(page);
      ASSERT_EQ(entry.lineCount, static_cast<int>(lengths.size())) << where;
      for (int line = 0; line < 6; ++line) {
        const std::string_view text = entry.lines[static_cast<std::size_t>(line)];
        const std::string at = where + " line " + std::to_string(line) + ": \"" + std::string(text) + "\"";
        if (line >= entry.lineCount) {
          EXPECT_TRUE(text.empty()) << at;
          continue;
        }
        EXPECT_EQ(static_cast<int>(text.size()), lengths[static_cast<std::size_t>(line)]) << at;
        ASSERT_FALSE(text.empty()) << at;
        EXPECT_NE(text.front(), ' ') << at;
        EXPECT_NE(text.back(), ' ') << at;
        EXPECT_EQ(text.find("  "), std::string_view::npos) << at;

        const char capital = CapitalAllowedAt(sequence, page, line);
        int capitals = 0;
        for (char ch : text) {
          if (capital != '\0' && ch == capital) {
            ++capitals;
          } else {
            EXPECT_TRUE(SmallFontDraws(ch)) << at << " holds '" << ch << "'";
          }
        }
        if (capital != '\0') {
          EXPECT_EQ(capitals, 1) << at;
          capitalsSeen += capitals;
        }
      }
    }
  }
  EXPECT_EQ(capitalsSeen, 2);
}

TEST(StoryPages, QuotedLinesAreExact) {
  const struct {
    int sequence, page, line;
    std::string_view text;
  } cases[] = {
      {1, 0, 0, "~it_is earth__!!~"},
      {2, 0, 0, "~it_is earth_!!~"},
      {3, 3, 0, "___no."},
      {3, 7, 0, "and_____"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StoryPageOf(c.sequence, c.page).lines[static_cast<std::size_t>(c.line)], c.text)
        << "sequence " << c.sequence << " page " << c.page << " line " << c.line;
  }
  // The interlude repeats the ending's second and third cries word for word.
  EXPECT_EQ(StoryPageOf(2, 0).lines[1], StoryPageOf(1, 2).lines[0]);
  EXPECT_EQ(StoryPageOf(2, 0).lines[2], StoryPageOf(1, 4).lines[0]);
}

}  // namespace
