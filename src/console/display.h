#pragma once

namespace corvane {

class Game;

void showBoard(Game& game);
void listMoves(Game& game);

}  // namespace corvane
