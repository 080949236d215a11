// The "savegame" and "loadgame" commands: game files written from and replayed
// into the game.
#pragma once

#include <string>

namespace corvane {

class Game;

void saveGame(Game& game, int argc, const std::string& fileName);
void loadGame(Game& game, int argc, const std::string& fileName);

}  // namespace corvane
