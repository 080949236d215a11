// What every game-flow operation works on: the record it changes, the player
// in the computer's seat, and the dialogue of the form in use.
#pragma once

#include "game/dialogue.h"
#include "game/record.h"

namespace corvane {

class ComputerPlayer;

struct GameFlow {
  GameRecord& record;
  ComputerPlayer& computer;
  GameDialogue& dialogue;
};

}  // namespace corvane
