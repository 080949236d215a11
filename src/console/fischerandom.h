// xboard's variant fischerandom (Chess960, and its double form) with the full
// search: a session of its own on the full position, since the game's Board
// plays standard chess only. Castling is O-O / O-O-O both ways; a move may
// also come as the king taking its own rook.
#pragma once

namespace corvane {

class Game;

enum class FischerandomEnd {
  New,   // "new" (or "variant normal"): standard chess again, in the main loop
  Quit,  // "quit", or the end of input
};

// Plays the variant from the standard start until the interface leaves it.
FischerandomEnd playFischerandom(Game& game);

}  // namespace corvane
