/*
 * Filters moves by playing each on the board itself, prepares a set-up or edited position for
 * play, and cross-checks the redundant views of the position. legalMoves fills a list through
 * generate and hands it to filterLegal, which makes and unmakes every candidate. The repairs
 * rewrite rights, references and the en-passant square but move no piece, while consistencyError
 * just reads and reports the first mismatch it meets.
 */
#include "board/board.h"

#include <string>

namespace corvane {

Board::Board() {
  for (std::int32_t& v : castlingStack) v = 0;
  for (std::int32_t& v : epStack) v = 0;
}

// The board can come back with another table order: unmakeMove puts a captured piece in the lowest
// free entry, so with entry 5 free a victim from entry 9 ends up in 5, and later generation walks
// that new order.
void Board::filterLegal(int side, MoveList& list) {
  MoveList tried;
  for (int i = 0; i < list.count; ++i) tried.entries[i] = list.entries[i];
  tried.count = list.count;
  list.count = 0;
  for (int i = 0; i < tried.count; ++i) {
    const Move m = tried.entries[i];
    makeMove(m);
    if (!inCheck(side)) list.append(m);
    unmakeMove(m);
  }
}

void Board::legalMoves(int side, MoveList& list) {
  list.clear();
  generate(side, list);
  filterLegal(side, list);
}

void Board::repairSetUp() {
  const auto holds = [&](int square, int code) { return squares[square].code == code; };
  for (int c = 0; c < 2; ++c) {
    const int colour = c == 0 ? White : Black;
    for (const CastlingRule& rule : CastlingRules[c])
      if (!holds(rule.kingFrom, colour + King) || !holds(rule.rookFrom, colour + Rook))
        castlingRights &= ~rule.right;
  }
  castlingRights &= AllCastlingRights;

  // A reference that already names the right king stays, even if there are several; otherwise the
  // lowest entry with that code wins, and with none the reference ends as NoEntry.
  const auto repoint = [&](std::int32_t& king, int code) {
    if (king >= 0 && king < NoEntry && pieces[king].code == code) return;
    king = NoEntry;
    for (int e = 0; e < PieceSlots; ++e) {
      if (pieces[e].code == code) {
        king = e;
        return;
      }
    }
  };
  repoint(whiteKing, White + King);
  repoint(blackKing, Black + King);

  pieces[NoEntry] = PieceEntry{};
  undoTop = 0;
}

void Board::dropStaleEnPassant() {
  // The target must be the empty square a pawn just passed over with its double step.
  const int ep = epSquare;
  const auto holds = [&](int square, int code) { return squares[square].code == code; };
  // For target 36 (rank index 2) the white pawn must stand on 36 + 16 = 52, mirroring the to - 16
  // in makeMove. The range tests come first because they guard the array index.
  const bool fits = ep > 0 && ep < 128 && onBoard(ep) && squares[ep].code == 0 &&
                    ((rankOf(ep) == 2 && holds(ep + 16, White + Pawn)) ||
                     (rankOf(ep) == 5 && holds(ep - 16, Black + Pawn)));
  if (!fits) epSquare = 0;
}

std::string Board::consistencyError() const {
  const auto at = [](int square) { return std::to_string(square); };
  std::uint32_t live[2] = {0, 0};
  for (int e = 0; e < PieceSlots; ++e) {
    const PieceEntry& p = pieces[e];
    if (pieceType(p.code) == 0) {
      if (p.code != 0) return "free entry " + std::to_string(e) + " has a colour";
      continue;
    }
    if (pieceType(p.code) > King ||
        (pieceColour(p.code) != White && pieceColour(p.code) != Black) ||
        (p.code & ~(96 | 7)) != 0) {
      return "entry " + std::to_string(e) + " has bad code " + std::to_string(p.code);
    }
    if (p.square < 0 || p.square >= 128 || !onBoard(p.square)) {
      return "entry " + std::to_string(e) + " is off the board at " + at(p.square);
    }
    const SquareSlot& slot = squares[p.square];
    if (slot.entry != e || slot.code != p.code) {
      return "square " + at(p.square) + " does not refer to its entry " + std::to_string(e);
    }
    live[pieceColour(p.code) == Black ? 1 : 0] |= 1u << e;
  }
  // The first pass starts from entries; this one starts from squares and catches a slot still
  // naming a freed entry or one whose piece stands elsewhere.
  for (int s = 0; s < 128; ++s) {
    const SquareSlot& slot = squares[s];
    if (slot.entry == NoEntry) {
      if (slot.code != 0) return "empty square " + at(s) + " has a code";
      continue;
    }
    if (slot.entry > NoEntry || !onBoard(s) || pieces[slot.entry].code == 0 ||
        pieces[slot.entry].square != s) {
      return "square " + at(s) + " refers to a wrong entry";
    }
  }
  if (live[0] != liveEntries[0] || live[1] != liveEntries[1]) return "live-entry masks are stale";
  // Rebuilt from the table alone; a live code has a nonzero type, so index 0 can hold the whole
  // colour.
  std::uint64_t sets[2][8] = {};
  for (int e = 0; e < PieceSlots; ++e) {
    const int code = pieces[e].code;
    if (code == 0) continue;
    sets[pieceColourIndex(code)][code & 7] |= boardtables::squareBit(pieces[e].square);
    sets[pieceColourIndex(code)][AllTypes] |= boardtables::squareBit(pieces[e].square);
  }
  for (int c = 0; c < 2; ++c) {
    for (int t = 0; t < 8; ++t) {
      if (sets[c][t] != typeSquares[c][t]) return "square sets are stale";
    }
  }
  if (pieces[NoEntry].code != 0 || pieces[NoEntry].square != 0) return "sentinel entry was written";
  // Edit mode may leave a reference on a freed entry until a king is added again.
  const auto kingOk = [&](int king, int code) {
    return king >= 0 && king <= NoEntry && (pieces[king].code == 0 || pieces[king].code == code);
  };
  if (!kingOk(whiteKing, White + King)) return "whiteKing does not refer to a white king";
  if (!kingOk(blackKing, Black + King)) return "blackKing does not refer to a black king";
  return {};
}

}  // namespace corvane
