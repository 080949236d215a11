// Taking moves back and draw offers.
#pragma once

#include "game/flow.h"

namespace corvane {

void undoMove(GameFlow flow, int quiet);
void takeBackTwoMoves(GameFlow flow);
void offerDraw(GameFlow flow);

}  // namespace corvane
