// Taking moves back and draw offers.
#pragma once

namespace corvane {

class Game;

void undoMove(Game& game, int quiet);
void takeBackTwoMoves(Game& game);
void offerDraw(Game& game);

}  // namespace corvane
