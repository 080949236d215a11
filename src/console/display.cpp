/*
 * Writes a position and the legal moves as plain text. The board printer takes a stream and a
 * Board, so it can show a position apart from a game; the Game overload passes that game's own
 * stream and board to it.
 */
#include "console/display.h"

#include <ostream>

#include "board/board.h"
#include "console/game.h"
#include "notation/coordinate.h"

namespace corvane {

void showBoard(std::ostream& out, const Board& board) {
  out << "\n8 ";
  for (int rank = 7; rank >= 0; --rank) {
    if (rank < 7) out << '\n' << rank + 1 << ' ';
    for (int file = 0; file < 8; ++file) {
      const int square = makeSquare(file, rank);
      if (board.isEmpty(square)) {
        out << '.';
        continue;
      }
      const int code = board.codeAt(square);
      // A code no piece can have shows as '?'.
      char letter =
          pieceType(code) == NoPiece || pieceType(code) > King ? '?' : pieceLetter(pieceType(code));
      // Black's pieces are shown in lower case by shifting the letter: 'N' (78) becomes 78 - 65 +
      // 97 = 110, 'n'.
      if (pieceColour(code) == Black) letter = static_cast<char>(letter - 'A' + 'a');
      out << letter;
    }
  }
  out << "\n\n  ABCDEFGH\n\n";
}

void showBoard(Game& game) { showBoard(game.out, game.board); }

void listMoves(Game& game) {
  const int side = game.board.sideToMove;
  // A finished game may have no side to move although the "moves" command let it through.
  if (side == NoGame) {
    game.out << "No game in progress.\n";
    return;
  }
  MoveList list;
  game.board.generate(side, list);
  // generate fills the list first; filterLegal then narrows that same list, so the order matters.
  game.board.filterLegal(side, list);
  for (const Move m : list) {
    game.out << coordinateText(m) << ' ';
  }
  game.out << '\n';
}

}  // namespace corvane
