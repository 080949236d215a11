// Edit mode: setting up a position piece by piece.
#pragma once

namespace corvane {

class Game;

// Reads edit sub-commands until "." (or end of input) and leaves a sound position.
void runEditMode(Game& game);

}  // namespace corvane
