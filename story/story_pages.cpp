// The words under the story pictures. Each page is a short paragraph wrapped
// by hand across its lines, one line of text per source line below, so the
// line breaks and widths on screen are exactly what is written here. Only
// the small font's characters are used; '~' brackets words spoken or
// remembered, '_' is a pause. The two capitals ("I", "A") are deliberate:
// the font draws them with its stand-in cell.
#include "story/story_pages.h"

#include <cstddef>

namespace {

// Before Pluto.
constexpr std::array<StoryPage, 3> OpeningPages = {{
    // 0: A capsule adrift in the Kuiper belt, seeds aboard, and one green leaf.
    {6, {"far away, at the cold outer edge of the solar system,",
         "where the ice of the kuiper belt drifts in the dark,",
         "a little capsule floats slowly among the stars.",
         "inside, many small things sleep, like the seeds",
         "of vegetables. and one of them, a leaf, is green",
         "as spring."}},
    // 1: She remembers almost nothing; a place name alone still warms her.
    {5, {"that small green one, she remembers almost",
         "nothing, not where she came from, nor what",
         "she is. only one fragment of a name still stays with",
         "her, the name of a place, and as she holds",
         "it close, her little heart grows warm again."}},
    // 2: The name, and the journey inward through the planets' debris.
    {6, {"~earth___~",
         "the word glows inside her like a seed of light, and",
         "she knows at once where she must go. she sets out",
         "toward earth,",
         "passing planet after planet, and fending off the",
         "stones and debris that swirl about them."}},
}};

// After the Earth with 30 or more retries; the odd pages are pictures alone.
constexpr std::array<StoryPage, 14> EarthEndingPages = {{
    // 0: Her cry at the sight of the Earth.
    {1, {"~it_is earth__!!~"}},
    {0, {}},  // 1: picture alone
    // 2: A nostalgic scene.
    {1, {"~how nostalgic__!~"}},
    {0, {}},  // 3: picture alone
    // 4: The dear blue star.
    {1, {"~my dear blue star!!~"}},
    {0, {}},  // 5: picture alone
    // 6: Strong enough now to break out, she longs for the ground of home.
    {3, {"she has grown so strong on the way, strong enough to",
         "break out of the capsule, and she longs to embrace",
         "her home soil."}},
    {0, {}},  // 7: picture alone
    // 8: Love and toughness bring her safely down.
    {2, {"her love, and the toughness won on her journey,",
         "lead her safely down to the ground."}},
    {0, {}},  // 9: picture alone
    // 10: She holds the beloved Earth at once.
    {2, {"and at once she embraces it, the earth she loves,",
         "holding it to her, so close."}},
    {0, {}},  // 11: picture alone
    // 12: She and the Earth become one.
    {1, {"she and earth become one."}},
    {0, {}},  // 13: picture alone
}};

// After the Earth with fewer than 30 retries, before Venus.
constexpr std::array<StoryPage, 5> EarthInterludePages = {{
    // 0: The three cries of the ending, with a shorter pause in the first.
    {3, {"~it_is earth_!!~",
         "~how nostalgic__!~",
         "~my dear blue star!!~"}},
    // 1: Her memory returns: she once came down to the Earth from space.
    {5, {"like water seeping into dry soil, the memories of",
         "her home come flowing back. long, long ago,",
         "in a time no one remembers now, she came down to",
         "this very earth, falling out of the deep night of",
         "space, a stray seed."}},
    // 2: The people welcomed her, and she loved them and every living thing.
    {6, {"the people of the earth welcomed her kindly, and",
         "she too came to love them all.",
         "she loved the people, the beasts of the woods and",
         "the fields, and all the plants",
         "that grew in the warm soil, each blade of grass,",
         "each flower, each tall tree."}},
    // 3: Her vitality overwhelmed the Earth; fire drove her out; her decision.
    {6, {"but her life was too strong. it spread and grew",
         "until it overwhelmed all the other lives on earth,",
         "and in fear, the humans drove her out into space",
         "with fire. but still, she never stopped loving this",
         "earth, not even then. and so, at last, she",
         "made her decision."}},
    // 4: Her resolve, and the road to the Sun to burn herself away.
    {6, {"~never again may this body return to the earth,",
         "nor touch any other world and do it harm. it would",
         "be better, for the earth and for every world, if I",
         "were gone.~",
         "she leaves the earth behind, to sail to the sun",
         "and burn herself up in it."}},
}};

// After the Sun.
constexpr std::array<StoryPage, 8> SunEndingPages = {{
    // 0: The scorching Sun.
    {1, {"the scorching sun."}},
    // 1: Before the fire she wavers, a traveller from the start.
    {3, {"at last, standing before the great flame, she wavers.",
         "after all, she was a",
         "traveller of the whole universe, right from the start."}},
    // 2: She could still wander in search of a peaceful land.
    {5, {"even now she could still turn back and wander on",
         "through the dark between the stars, in search of",
         "some peaceful land, a gentle world where she",
         "might put down her roots and live without harming",
         "anyone at all. the choice is her own."}},
    // 3: The refusal.
    {1, {"___no."}},
    // 4: She reconsiders.
    {1, {"she thinks again."}},
    // 5: No star could match the Earth; never returning would crush her.
    {6, {"wherever she went, no other star could match the",
         "earth, not one in all the wide universe.",
         "and the sadness of knowing she could never again",
         "go home would grow and grow, heavier and heavier",
         "like a great stone upon her, until it would crush",
         "her soul."}},
    // 6: Nothing is dearer than the Earth; the flame nears; she stops.
    {5, {"she can never love anything more than the earth.",
         "the red flame draws nearer and nearer, filling all",
         "the sky. then, all at once, she stops. ~Ah, the blue",
         "star~ she remembers it, shining far behind her in",
         "the dark, small and dear, her only true home."}},
    // 7: The sentence she never finishes.
    {1, {"and_____"}},
}};

constexpr const StoryPage* SequencePages[4] = {OpeningPages.data(), EarthEndingPages.data(),
                                              EarthInterludePages.data(), SunEndingPages.data()};

static_assert(OpeningPages.size() == StoryPageCounts[0]);
static_assert(EarthEndingPages.size() == StoryPageCounts[1]);
static_assert(EarthInterludePages.size() == StoryPageCounts[2]);
static_assert(SunEndingPages.size() == StoryPageCounts[3]);

// A page's lines must be filled up to lineCount and empty after it, and fit
// the screen: a slip in the tables above fails the build, not the player.
constexpr bool PagesAreWellFormed(const StoryPage* pages, int count) {
  for (int page = 0; page < count; ++page) {
    const StoryPage& entry = pages[page];
    if (entry.lineCount < 0 || entry.lineCount > 6) return false;
    for (int line = 0; line < 6; ++line) {
      const std::size_t length = entry.lines[static_cast<std::size_t>(line)].size();
      if (line < entry.lineCount ? (length == 0 || length > 54) : length != 0) return false;
    }
  }
  return true;
}

static_assert(PagesAreWellFormed(OpeningPages.data(), StoryPageCounts[0]));
static_assert(PagesAreWellFormed(EarthEndingPages.data(), StoryPageCounts[1]));
static_assert(PagesAreWellFormed(EarthInterludePages.data(), StoryPageCounts[2]));
static_assert(PagesAreWellFormed(SunEndingPages.data(), StoryPageCounts[3]));

}  // namespace

const StoryPage& StoryPageOf(int sequence, int page) {
  return SequencePages[sequence][page];
}
