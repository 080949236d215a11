/*
 * Converts between the board's 0x88 squares and move words and the full engine's 0 to 63 squares
 * and moves. A job enters through rootOf, which sets up the start with positionOf or, for
 * Chess960, from a FEN, then plays the game's moves and gathers keys; plainMove goes the other
 * way.
 */
#include "engine/full/bridge.h"

#include "board/board.h"
#include "engine/full/chess960.h"

namespace corvane::full {

namespace {

// Both expect an on-board square. For e4, 52 gives 4 + 8 * 3 = 28, and 28 gives back 4 + 16 * 3 =
// 52.
constexpr int bitOf0x88(int s) { return (s & 7) + 8 * (s >> 4); }
constexpr int square0x88(int s) { return (s & 7) + 16 * (s >> 3); }

}  // namespace

bool positionOf(const corvane::Board& board, Position& pos) {
  if (board.sideToMove != White && board.sideToMove != Black) return false;
  Placement placement;
  for (int s = 0; s < 64; ++s) {
    const int code = board.codeAt(square0x88(s));
    if (code == 0) continue;
    const int colour = pieceColour(code) == Black ? BlackSide : WhiteSide;
    placement.pieces[s] = static_cast<std::uint8_t>(makePiece(colour, pieceType(code)));
  }
  placement.side = board.sideToMove == Black ? BlackSide : WhiteSide;
  placement.castling = board.castlingRights;
  // 0 can mean no square because it is a1, which is never an en-passant target.
  if (board.epSquare != 0 && onBoard(board.epSquare)) {
    placement.enPassant = bitOf0x88(board.epSquare);
  }
  placement.halfmoves = board.nonPawnPlies;
  placement.fullmove = board.blackPlies;
  return pos.setFrom(placement);
}

Move moveOf(corvane::Move m) {
  if (m.isNone()) return Move();
  const int from = bitOf0x88(m.from()), to = bitOf0x88(m.to());
  if (m.isCastle()) return Move::make(from, to, CastlingMove);
  if (m.isEnPassant()) return Move::make(from, to, EnPassantMove);
  if (m.isPromotion()) return Move::make(from, to, PromotionMove, m.promotionPiece());
  return Move::make(from, to);
}

PlainMove plainMove(Move m) {
  if (m.isNone()) return PlainMove();
  return {static_cast<std::uint8_t>(square0x88(m.from())),
          static_cast<std::uint8_t>(square0x88(m.to())),
          static_cast<std::uint8_t>(m.kind() == PromotionMove ? m.promoted() : NoPiece)};
}

bool rootOf(const SearchJob& job, Position& root, std::vector<Key>& keys) {
  keys.clear();
  if (job.chess960) {
    if (root.readFen(job.chess960->setUpFen, true) != FenError::None) return false;
    for (const PlainMove m : job.chess960->moves) {
      const Move move = legalMoveOf(root, m, true);
      if (move.isNone()) return false;
      // Pushed before the move, so the root's own key stays out: three moves give three keys, the
      // last for the position just before root.
      keys.push_back(root.key());
      Position next;
      root.play(move, next);
      root = next;
    }
    return true;
  }
  if (!positionOf(job.setUp, root)) return false;
  keys.reserve(job.moves.size());
  // These moves are played without a lookup among the legal ones, so each must be legal in its
  // turn.
  for (const corvane::Move m : job.moves) {
    keys.push_back(root.key());
    Position next;
    root.play(moveOf(m), next);
    root = next;
  }
  return true;
}

}  // namespace corvane::full
