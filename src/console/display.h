/*
 * Declares the printing of positions and of legal moves.
 */
#pragma once

#include <iosfwd>

namespace corvane {

class Board;
class Game;

void showBoard(std::ostream& out, const Board& board);
void showBoard(Game& game);
void listMoves(Game& game);

}  // namespace corvane
