// The single key press of the pause between two computer seats.
#pragma once

namespace corvane {

class Game;

// One key: raw and unechoed on a terminal, else one character of the input.
// Returns -1 at end of input.
int readKey(Game& game);

}  // namespace corvane
