#include "shell/scene_table.h"

#include <iterator>

#include "play/play_scene.h"
#include "records/config_screen.h"
#include "records/name_input.h"
#include "records/ranking_screen.h"
#include "shell/title.h"
#include "story/story_scene.h"

namespace {

struct SceneRow {
  Scene scene;
  SceneSteps steps;
};

// Each row names its scene, so a missing, doubled or misplaced row fails the
// check below instead of shifting every scene after it.
constexpr SceneRow SceneTable[] = {
    {TitleFadeIn, {UpdateTitleFade, DrawTitle}},
    {TitleMenu, {UpdateTitleMenu, DrawTitle}},
    {Play, {PlayFrameLogic, PlayFrameDraw}},
    {RankingFadeIn, {UpdateRankingFadeIn, DrawRankingFadeIn}},
    {Ranking, {UpdateRanking, DrawRanking}},
    {NameInput, {UpdateNameInput, DrawNameInput}},
    {ConfigFadeIn, {UpdateConfigFadeIn, DrawConfigFadeIn}},
    {Config, {UpdateConfig, DrawConfig}},
    {Story, {UpdateStory, DrawStory}},
};

constexpr bool EveryRowInPlace() {
  if (std::size(SceneTable) != SceneCount) return false;
  for (int i = 0; i < SceneCount; ++i) {
    const SceneRow& row = SceneTable[i];
    if (row.scene != i || row.steps.logic == nullptr || row.steps.draw == nullptr) return false;
  }
  return true;
}
static_assert(EveryRowInPlace(), "one row per scene, in Scene order, with both steps");

}  // namespace

const SceneSteps* StepsOf(std::int32_t scene) {
  if (scene < 0 || scene >= SceneCount) return nullptr;
  return &SceneTable[static_cast<size_t>(scene)].steps;
}
