// The computer's turn, its statistics line, and the "go" and "hint" commands.
#pragma once

#include <cstdint>
#include <string>

namespace corvane {

class Game;

// Plays the computer's move for the side to move and, while the computer also
// holds the next side, the moves that follow (one loop, no nesting); stops when
// the game ends, the person declines at the pause or the history is full.
void computerMove(Game& game);
void printStatistics(Game& game);
void goCommand(Game& game);
void hintCommand(Game& game);

// The statistics line without its line end, for a search of timeUsed ms over
// nodeCount nodes (-1: a book move).
std::string statisticsLine(int timeUsed, std::int64_t nodeCount);

// True while computerMove's loop is running for this game.
bool computerChainRunning(const Game& game);

}  // namespace corvane
