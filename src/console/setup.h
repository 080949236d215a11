#pragma once

namespace corvane {

class Game;

// Asks who plays each colour and the players' names.
void setupGame(Game& game);

}  // namespace corvane
