/*
 * Counts perft leaves by translating a Board into the bitboard Position and handing it to the
 * generator. positionOf refuses positions that the generator's shortcuts would miscount, and
 * bulkPerft passes that refusal on as an empty result. The generator version is picked once, on
 * the first call that needs it, and kept for later ones.
 */
#include "perft/bulkperft.h"

#include <bit>

#include "perft/bulkperft_tables.h"

#define CORVANE_BULK_ISA portable
#include "perft/bulkperft_core.h"
#undef CORVANE_BULK_ISA

namespace corvane {

bulkperft::CountFunction* bulkperft::portableVersion() { return &portable::countLeaves; }

namespace {

using bulkperft::NoEp;
using bulkperft::Position;

}  // namespace

std::optional<Position> bulkperft::positionOf(const Board& board, int side) {
  if (side != White && side != Black) return std::nullopt;
  Position p{};
  for (int c = 0; c < 2; ++c) {
    p.colour[c] = board.typeSquares[c][Board::AllTypes];
    for (int type = Pawn; type <= King; ++type) p.type[type] |= board.typeSquares[c][type];
    // The generator takes the lowest bit of the king set, so it relies on exactly one king.
    if (std::popcount(board.typeSquares[c][King]) != 1) return std::nullopt;
  }
  constexpr std::uint64_t BackRanks = 0xFF000000000000FFull;
  if (p.type[Pawn] & BackRanks) return std::nullopt;
  // Making a move clears captured pawns to queens but not a king, so a king open to capture would
  // corrupt the sets.
  if (board.inCheck(opponentOf(side))) return std::nullopt;
  p.castling = static_cast<std::uint8_t>(board.castlingRights & AllCastlingRights);
  for (int c = 0; c < 2; ++c) {
    const int colour = c == 0 ? White : Black;
    for (const CastlingRule& r : CastlingRules[c]) {
      // Castling flips the rook's two squares without looking at them, so a right is accepted only
      // with both pieces at home.
      if (!(p.castling & r.right)) continue;
      if (board.codeAt(r.kingFrom) != (colour | King) ||
          board.codeAt(r.rookFrom) != (colour | Rook))
        return std::nullopt;
    }
  }
  // The Board captures en passant only onto an empty target with the enemy pawn
  // that passed over it standing behind.
  p.ep = NoEp;
  const int ep = board.epSquare;
  // Board squares are 16 apart per rank: for White, target e6 is 84, the pawn on e5 is 68, and the
  // bit stored is 44.
  const int behind = side == White ? ep - 16 : ep + 16;
  if (ep > 0 && ep < 128 && onBoard(ep) && rankOf(ep) == (side == White ? 5 : 2) &&
      board.isEmpty(ep) && board.codeAt(behind) == (opponentOf(side) | Pawn)) {
    p.ep = static_cast<std::uint8_t>(fileOf(ep) + 8 * rankOf(ep));
  }
  return p;
}

std::optional<std::uint64_t> bulkPerft(const Board& board, int side, int depth) {
  const std::optional<Position> p = bulkperft::positionOf(board, side);
  if (!p) return std::nullopt;
  // The recursion ends at depth 1, so lower depths must be answered before it starts.
  if (depth <= 0) return 1;
  const bulkperft::Tables& t = bulkperft::tables();
  static bulkperft::CountFunction* const count = [] {
    bulkperft::CountFunction* fast = bulkperft::populationCountVersion();
    return fast != nullptr ? fast : bulkperft::portableVersion();
  }();
  return count(t, *p, side == Black, depth);
}

}  // namespace corvane
