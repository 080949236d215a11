#include "console/display.h"

#include <ostream>

#include "board/board.h"
#include "console/game.h"
#include "notation/coordinate.h"

namespace corvane {

namespace {

// Indexed by piece type; '?' marks a type no piece can have.
constexpr char kPieceLetters[] = "?PBNRQK?";

}  // namespace

void showBoard(Game& game) {
  const Board& board = game.board;
  game.out << "\n8 ";
  for (int rank = 7; rank >= 0; --rank) {
    if (rank < 7) game.out << '\n' << rank + 1 << ' ';
    for (int file = 0; file < 8; ++file) {
      const int square = makeSquare(file, rank);
      if (board.isEmpty(square)) {
        game.out << '.';
        continue;
      }
      const int code = board.codeAt(square);
      char letter = kPieceLetters[pieceType(code)];
      if (pieceColour(code) == Black) letter = static_cast<char>(letter - 'A' + 'a');
      game.out << letter;
    }
  }
  game.out << "\n\n  ABCDEFGH\n\n";
}

void listMoves(Game& game) {
  const int side = game.board.sideToMove;
  if (side == NoGame) {
    game.out << "No game in progress.\n";
    return;
  }
  MoveList list;
  game.board.generate(side, list);
  game.board.filterLegal(side, list);
  for (const Move m : list) {
    game.out << coordinateText(m) << ' ';
  }
  game.out << '\n';
}

}  // namespace corvane
