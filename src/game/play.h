// Playing a move and the end of the game.
#pragma once

#include "board/types.h"

namespace corvane {

class Game;

// Plays a legal move of the side to move, records it, and ends the game on
// mate or stalemate; with quiet 0 the computer answers when it holds the side
// now to move. Returns false (and plays nothing) when the history is full.
bool performMove(Game& game, Move move, int quiet);

// True when the history has no room for another move.
bool historyIsFull(const Game& game);
// The one line that says a move was refused because the history is full; in
// protocol mode the game ends as a draw with a result line the interface reads.
void reportHistoryFull(Game& game);

}  // namespace corvane
