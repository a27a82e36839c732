#include "shell/scene_table.h"

#include <iterator>

#include "scenes/config_screen.h"
#include "scenes/name_input.h"
#include "scenes/play_scene.h"
#include "scenes/ranking_screen.h"
#include "scenes/story_scene.h"
#include "scenes/title.h"

namespace {

// A row takes both steps: one left out does not build. (Comparing the
// functions' addresses with null is no constant expression in the sanitizer
// build, so the check below cannot do it.)
struct SceneRow {
  constexpr SceneRow(Scene which, void (*logic)(GameState&), void (*draw)(GameState&))
      : scene(which), steps{logic, draw} {}
  Scene scene;
  SceneSteps steps;
};

// Each row names its scene, so a missing, doubled or misplaced row fails the
// check below instead of shifting every scene after it.
constexpr SceneRow SceneTable[] = {
    {TitleFadeIn, UpdateTitleFade, DrawTitle},
    {TitleMenu, UpdateTitleMenu, DrawTitle},
    {Play, PlayFrameLogic, PlayFrameDraw},
    {RankingFadeIn, UpdateRankingFadeIn, DrawRankingFadeIn},
    {Ranking, UpdateRanking, DrawRanking},
    {NameInput, UpdateNameInput, DrawNameInput},
    {ConfigFadeIn, UpdateConfigFadeIn, DrawConfigFadeIn},
    {Config, UpdateConfig, DrawConfig},
    {Story, UpdateStory, DrawStory},
};

constexpr bool EveryRowInPlace() {
  if (std::size(SceneTable) != SceneCount) return false;
  for (int i = 0; i < SceneCount; ++i) {
    if (SceneTable[i].scene != i) return false;
  }
  return true;
}
static_assert(EveryRowInPlace(), "one row per scene, in Scene order");

}  // namespace

const SceneSteps* StepsOf(std::int32_t scene) {
  if (scene < 0 || scene >= SceneCount) return nullptr;
  return &SceneTable[static_cast<size_t>(scene)].steps;
}
