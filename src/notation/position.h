// Positions as FEN: the setboard command, position files, and the file-name
// conventions that game files share.
#pragma once

#include <string>
#include <vector>

namespace corvane {

class Game;

// Returns 0 when the position was set, 1 otherwise.
int setBoard(Game& game, int argc, const std::vector<std::string>& args, bool resetOnFailure);
void loadPosition(Game& game, int argc, const std::string& fileName);
void savePosition(Game& game, int argc, const std::string& fileName);
std::string withDefaultExtension(const std::string& name, const std::string& extension);
// Asks whether an existing file may be replaced; end of input counts as no.
bool confirmOverwrite(Game& game);

}  // namespace corvane
