/*
 * Steps the pages of the running story sequence through fade-in, stand and fade-out, using
 * StoryState's alpha, hold and page, then hands off to play or to the result fade-in. DrawStory
 * draws a dimmed backdrop, then the page's picture and lines at the page's alpha. Both functions
 * clamp the sequence to 0..3.
 */
#include "scenes/story_scene.h"

#include <algorithm>

#include "state/keys.h"
#include "story/story_pages.h"
#include "text/text.h"

namespace {

int SequenceOf(const GameState& game) { return std::clamp(game.StoryState.sequence, 0, 3); }

// Any other sequence value gets the Sun strip.
const ImageHandle* StripOf(const GameState& game, int sequence) {
  switch (sequence) {
    case StoryOpening: return game.OpeningPictures.data();
    case StoryEarthBad: return game.EarthBadPictures.data();
    case StoryEarthTrue: return game.EarthTruePictures.data();
    default: return game.SunNormalPictures.data();
  }
}

// The opening leads to play, with the bad Earth story queued next. The true Earth story leads to
// play, with the Sun's story queued. Any other sequence leads to the result, and the next story is
// the opening again.
void EndSequence(GameState& game, int sequence) {
  StoryStateRecord& story = game.StoryState;
  story.page = 0;
  story.alpha = 0;
  story.hold = 0;
  // The next scene is drawn in this frame by the frame loop, without its logic.
  if (sequence == StoryOpening || sequence == StoryEarthTrue) {
    story.sequence = sequence == StoryOpening ? StoryEarthBad : StorySunNormal;
    game.Scene = Play;
  } else {
    story.sequence = StoryOpening;
    game.Scene = RankingFadeIn;
  }
}

}  // namespace

void UpdateStory(GameState& game) {
  StoryStateRecord& story = game.StoryState;
  const int sequence = SequenceOf(game);
  const int hold = StoryHoldLengths[sequence];
  if (KeyPressed(game, KeyEnter)) {
    // Fading in: stand at once. Standing: start fading out. Fading out: nothing.
    if (story.hold < hold && story.alpha < 255) {
      story.alpha = 255;
    } else if (story.hold < hold) {
      story.hold = hold;
    }
  } else if (story.alpha < 255 && story.hold < hold) {
    // Fades in by 3 an alpha step: 0 to 255 in 85 frames. 255 is a multiple of 3, so the exact
    // ==255 and ==0 tests below are reached.
    story.alpha += 3;
  }
  if (story.alpha == 255 && story.hold < hold) story.hold += 1;
  // This can run in the same frame that hold reaches its length. Enter during the fade-out does
  // nothing, because both Enter branches need hold below its length.
  if (story.hold == hold) story.alpha -= 3;
  if (story.alpha == 0 && story.hold == hold) {
    story.page += 1;
    story.alpha = 0;
    story.hold = 0;
  }
  // Checked after the page advances, so the sequence ends in the frame its last page fades out.
  if (story.page >= StoryPageCounts[sequence]) EndSequence(game, sequence);
}

void DrawStory(GameState& game) {
  {
    AlphaBlend blend(50);
    DrawImage(0, 0, game.BackImage, DrawOpaque);
    DrawImage(0, 0, game.MaskImage, DrawTransparent);
  }

  const StoryStateRecord& story = game.StoryState;
  const int sequence = SequenceOf(game);
  // Also guards the strip and page lookups after a sequence's end.
  if (story.page < 0 || story.page >= StoryPageCounts[sequence]) return;
  // The page's picture and its lines fade in together.
  AlphaBlend blend(story.alpha);
  DrawImage(160, 100, StripOf(game, sequence)[story.page], DrawTransparent);
  const StoryPage& page = StoryPageOf(sequence, story.page);
  // Lines are 20 pixels apart, starting at y 350.
  for (int k = 0; k < page.lineCount; ++k) DrawTextSmall(game, 70, 350 + 20 * k, page.lines[static_cast<size_t>(k)]);
}
