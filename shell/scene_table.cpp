#include "shell/scene_table.h"

#include <array>

#include "play/play_scene.h"
#include "records/config_screen.h"
#include "records/name_input.h"
#include "records/ranking_screen.h"
#include "shell/title.h"
#include "story/story_scene.h"

namespace {

constexpr std::array<SceneSteps, SceneCount> SceneTable = {{
    /* TitleFadeIn   */ {UpdateTitleFade, DrawTitle},
    /* TitleMenu     */ {UpdateTitleMenu, DrawTitle},
    /* Play          */ {PlayFrameLogic, PlayFrameDraw},
    /* RankingFadeIn */ {UpdateRankingFadeIn, DrawRankingFadeIn},
    /* Ranking       */ {UpdateRanking, DrawRanking},
    /* NameInput     */ {UpdateNameInput, DrawNameInput},
    /* ConfigFadeIn  */ {UpdateConfigFadeIn, DrawConfigFadeIn},
    /* Config        */ {UpdateConfig, DrawConfig},
    /* Story         */ {UpdateStory, DrawStory},
}};
static_assert(SceneTable.size() == SceneCount, "every scene has its steps");

}  // namespace

const SceneSteps* StepsOf(std::int32_t scene) {
  if (scene < 0 || scene >= SceneCount) return nullptr;
  return &SceneTable[static_cast<size_t>(scene)];
}
