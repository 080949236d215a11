// The computer's turn and the "go" and "hint" commands.
#pragma once

#include "game/flow.h"

namespace corvane {

// Plays the computer's move for the side to move and, while the computer also
// holds the next side, the moves that follow (one loop, no nesting); stops when
// the game ends, the person declines at the pause or the history is full.
void computerMove(GameFlow flow);
void goCommand(GameFlow flow);
void hintCommand(GameFlow flow);

}  // namespace corvane
