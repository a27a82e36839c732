// The nine scenes and their {logic, drawing} steps, in one table indexed by
// Scene, so no scene can be handled in one place and forgotten in another.
#pragma once

#include "state/game_state.h"

struct SceneSteps {
  void (*logic)(GameState&);
  void (*draw)(GameState&);
};

// The steps of a scene, or null for a value outside 0 to 8 (nothing runs).
const SceneSteps* StepsOf(std::int32_t scene);
