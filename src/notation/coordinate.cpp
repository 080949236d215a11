#include "notation/coordinate.h"

#include <cstring>

#include "notation/san.h"

namespace corvane {

namespace {

constexpr std::size_t MaxWordLength = 7;
constexpr int InvalidSquare = -1;

// File letter and rank digit to a square; InvalidSquare outside a..h, 1..8.
int squareOf(char file, char rank) {
  if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return InvalidSquare;
  return makeSquare(file - 'a', rank - '1');
}

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A promotion is named by the piece's letter in lower case.
int promotionFor(char letter) {
  if (!isLower(letter)) return NoPiece;
  const int type = pieceTypeOfLetter(letter);
  return type == Pawn || type == King ? NoPiece : type;
}

}  // namespace

Move parseCoordinateMove(const char* word, Board& board) {
  if (word == nullptr) return Move();
  const std::size_t length = std::strlen(word);
  if (length > MaxWordLength) return Move();

  const bool white = board.sideToMove == White;
  int from = InvalidSquare;
  int to = InvalidSquare;
  const bool kingside = std::strcmp(word, "oo") == 0 || std::strcmp(word, "O-O") == 0;
  if (kingside || std::strcmp(word, "ooo") == 0 || std::strcmp(word, "O-O-O") == 0) {
    const CastlingRule& rule = CastlingRules[white ? 0 : 1][kingside ? Kingside : Queenside];
    if ((board.castlingRights & rule.right) == 0) return Move();
    from = rule.kingFrom;
    to = rule.kingTo;
  } else {
    if (length < 4 || !isLower(word[0]) || !isDigit(word[1]) || !isLower(word[2]) ||
        !isDigit(word[3])) {
      return Move();
    }
    from = squareOf(word[0], word[1]);
    to = squareOf(word[2], word[3]);
  }

  // Only a real side has moves to list (NoGame means no game in progress).
  if (board.sideToMove != White && board.sideToMove != Black) return Move();
  if (from == InvalidSquare || to == InvalidSquare) return Move();

  MoveList legal;
  board.legalMoves(board.sideToMove, legal);
  // word[4] is the terminator for a four-letter word, which names no promotion.
  const int promotion = length >= 5 ? promotionFor(word[4]) : NoPiece;
  for (Move move : legal) {
    if (move.from() != from || move.to() != to) continue;
    if (!move.isPromotion()) return move;
    if (move.promotionPiece() == promotion) return move;
  }
  return Move();
}

std::string coordinateText(PlainMove m) {
  std::string text = squareName(m.from) + squareName(m.to);
  if (m.promotion != NoPiece) text += static_cast<char>(pieceLetter(m.promotion) - 'A' + 'a');
  return text;
}

}  // namespace corvane
