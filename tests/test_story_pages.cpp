// Story pages: every page with its lines, each line fitting the text area and
// drawable in the small font, the endings' last lines that the result fade
// starts from, and the few lines whose exact wording the story relies on.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "story/story_pages.h"

namespace {

// The lines of every page; an empty page shows its picture alone.
const std::vector<int> LineCounts[4] = {
    {6, 5, 6},                                      // Opening
    {1, 0, 1, 0, 1, 0, 3, 0, 2, 0, 2, 0, 1, 0},     // Earth ending
    {3, 5, 6, 6, 6},                                // Earth interlude
    {1, 3, 5, 1, 1, 6, 5, 1},                       // Sun ending
};

// A line fits the text area beside the picture: 54 characters of the small font.
constexpr std::size_t LongestLine = 54;

// The last line an ending draws is still in FadeAlphaA when the result fade
// starts, so its length is where that fade begins.
struct FadeStart {
  int sequence, page, line;
  std::size_t length;
};
constexpr FadeStart EndingFadeStarts[] = {{1, 12, 0, 25}, {3, 7, 0, 8}};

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
    const auto& pages = LineCounts[sequence];
    ASSERT_EQ(StoryPageCounts[sequence], static_cast<int>(pages.size())) << "sequence " << sequence;
    for (int page = 0; page < StoryPageCounts[sequence]; ++page) {
      const StoryPage& entry = StoryPageOf(sequence, page);
      const std::string where = "sequence " + std::to_string(sequence) + " page " + std::to_string(page);
      ASSERT_EQ(entry.lineCount, pages[static_cast<std::size_t>(page)]) << where;
      for (int line = 0; line < 6; ++line) {
        const std::string_view text = entry.lines[static_cast<std::size_t>(line)];
        const std::string at = where + " line " + std::to_string(line) + ": \"" + std::string(text) + "\"";
        if (line >= entry.lineCount) {
          EXPECT_TRUE(text.empty()) << at;
          continue;
        }
        EXPECT_LE(text.size(), LongestLine) << at;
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

TEST(StoryPages, EachEndingsLastLineSetsWhereTheResultFadeStarts) {
  for (const FadeStart& c : EndingFadeStarts) {
    const std::string where = "sequence " + std::to_string(c.sequence);
    // The line is the last one drawn: every later page of the ending is empty.
    const StoryPage& page = StoryPageOf(c.sequence, c.page);
    EXPECT_EQ(page.lineCount, c.line + 1) << where;
    for (int later = c.page + 1; later < StoryPageCounts[c.sequence]; ++later) {
      EXPECT_EQ(StoryPageOf(c.sequence, later).lineCount, 0) << where << " page " << later;
    }
    EXPECT_EQ(std::string_view(page.lines[static_cast<std::size_t>(c.line)]).size(), c.length) << where;
  }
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
