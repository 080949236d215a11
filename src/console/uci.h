// The UCI protocol, entered by "uci" at the prompt for the rest of the run: its
// form takes the game over, so no prompt and no console chatter follow. The
// search runs on a thread of its own so that "stop" and "isready" are answered
// while it thinks.
#pragma once

#include <string>
#include <vector>

namespace corvane {

class Board;
class Game;
struct CommandLine;

enum class PositionOutcome {
  Set,        // board holds the position (up to an illegal move, if one was named)
  Unchanged,  // neither startpos nor fen: board is untouched
  Cleared,    // the FEN was refused: there is no position to search
};

struct PositionReading {
  PositionOutcome outcome = PositionOutcome::Set;
  std::vector<std::string> notes;  // what was wrong, one "info string" text each
};

// Sets board to what the words of a "position" command give (words[0] is
// "position"): startpos or fen FEN, then the moves after the word "moves", in
// long algebraic form (e2e4, e7e8q; castling as the king's two squares).
PositionReading readPosition(const std::vector<std::string>& words, Board& board);

// "uci": answers the handshake, then reads commands from the game's input until
// "quit" or the end of input.
void enterUciMode(Game& game, const CommandLine& line);

}  // namespace corvane
