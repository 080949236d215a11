// The computer's turn, its statistics line, and the "go" and "hint" commands.
#pragma once

namespace corvane {

class Game;

void computerMove(Game& game);
void printStatistics(Game& game);
void goCommand(Game& game);
void hintCommand(Game& game);

}  // namespace corvane
