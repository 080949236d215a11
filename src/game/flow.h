// What every game-flow operation works on: the record it changes, the engine
// that plays in it, and the dialogue of the form in use.
#pragma once

#include "game/dialogue.h"
#include "game/record.h"

namespace corvane {

class Engine;

struct GameFlow {
  GameRecord& record;
  Engine& engine;
  GameDialogue& dialogue;
};

}  // namespace corvane
