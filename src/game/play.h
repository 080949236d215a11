// Playing a move and the end of the game.
#pragma once

#include "board/types.h"
#include "game/flow.h"

namespace corvane {

// Plays a legal move of the side to move, records it, and ends the game on
// mate or stalemate. Returns false (and plays nothing) when the history is
// full. quiet 1 (a replay) leaves out the dialogue around the move; the
// computer's reply is the caller's (playAndReply).
bool performMove(GameFlow flow, Move move, int quiet);

// A move played for all to see, then the computer's turns while the computer
// holds the side to move.
void playAndReply(GameFlow flow, Move move);

// True when the history has no room for another move.
bool historyIsFull(const GameRecord& record);
// Tells the dialogue a move was refused for the full history; the game ends
// there when the dialogue's form asks for it.
void refuseForFullHistory(GameFlow flow);

}  // namespace corvane
