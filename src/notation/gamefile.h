// Game files: a PGN text with fixed tags, replayed move by move on loading.
#pragma once

#include <string>

namespace corvane {

class Game;

void saveGame(Game& game, int argc, const std::string& fileName);
void loadGame(Game& game, int argc, const std::string& fileName);

}  // namespace corvane
