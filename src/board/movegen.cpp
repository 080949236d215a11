// Pseudo-legal move generation: one pass over the side's entries in table order,
// fixed direction orders within each piece.
#include "board/board.h"

namespace corvane {

namespace {

constexpr int BishopDirections[] = {15, 17, -17, -15};
constexpr int RookDirections[] = {-1, 16, 1, -16};
constexpr int QueenDirections[] = {-1, 15, 16, 17, 1, -15, -16, -17};
constexpr int PromotionOrder[] = {Queen, Knight, Bishop, Rook};

// Ranks as 0x88 bounds.
constexpr int SecondRankEnd = 24;  // squares below are on ranks 1-2
constexpr int SeventhRankStart = 96;
constexpr int EighthRankStart = 112;
constexpr int FirstRankEnd = 8;
constexpr int WhiteEpRankStart = 64, WhiteEpRankEnd = 71;  // rank 5
constexpr int BlackEpRankStart = 48, BlackEpRankEnd = 55;  // rank 4

// Appends words to a list without ever writing past its capacity.
struct Sink {
  MoveList& list;
  int n;
  void add(Move m) {
    if (n < MaxMoves) list.entries[n++] = m;
  }
  void addPromotions(Move m) {
    for (int p : PromotionOrder) add(m.withPromotionPiece(p));
  }
};

}  // namespace

void Board::generate(int side, MoveList& list) const {
  if (side != White && side != Black) return;
  const int black = side == Black;
  Sink out{list, list.count};

  // Steps of a knight or king: quiet onto empty squares, captures onto enemy ones.
  const auto steps = [&](int s, Move base, const int* dirs, int count) {
    for (int i = 0; i < count; ++i) {
      const int t = s + dirs[i];
      if (!onBoard(t)) continue;
      const int code = squares[t].code;
      if (code == 0) {
        out.add(base.withTo(t));
      } else if ((code & 96) != side) {
        out.add(base.withTo(t).withCaptured(code & 7));
      }
    }
  };
  const auto slides = [&](int s, Move base, const int* dirs, int count) {
    for (int i = 0; i < count; ++i) {
      const int d = dirs[i];
      for (int t = s + d; onBoard(t); t += d) {
        const int code = squares[t].code;
        if (code == 0) {
          out.add(base.withTo(t));
          continue;
        }
        if ((code & 96) != side) out.add(base.withTo(t).withCaptured(code & 7));
        break;
      }
    }
  };
  // An en-passant capture needs the enemy pawn that passed over the empty target
  // (always so after a double step; a typed en-passant square may not fit).
  const auto passedOver = [&](int pawnSquare) {
    return squares[pawnSquare].code == ((side ^ 96) | Pawn) && squares[epSquare].entry == NoEntry;
  };
  const auto pawnTo = [&](Move m, bool promotes) {
    if (promotes) {
      out.addPromotions(m);
    } else {
      out.add(m);
    }
  };
  const auto pawnCapture = [&](int t, Move base, bool promotes) {
    const int code = squares[t].code;
    if (code != 0 && (code & 96) != side) {
      pawnTo(base.withTo(t).withCaptured(code & 7), promotes);
    }
  };
  const auto empty = [&](int t) { return squares[t].code == 0; };

  for (std::uint32_t mask = liveEntries[black]; mask != 0; mask &= mask - 1) {
    const int e = std::countr_zero(mask);
    const int s = pieces[e].square;
    const int type = pieces[e].code & 7;
    const Move base = Move::ofPiece(s, type + (black ? BlackMoverOffset : 0));
    switch (type) {
      case Pawn:
        if (!black) {
          // A pawn on its last rank (edit mode only) would step off the array.
          if (s >= EighthRankStart) break;
          if (s < SecondRankEnd) {
            if (empty(s + 16) && empty(s + 32))
              out.add(base.withTo(s + 32).withFlags(MoveDoublePush));
          } else if (epSquare != 0 && s >= WhiteEpRankStart && s <= WhiteEpRankEnd &&
                     (epSquare == s + 15 || epSquare == s + 17) && passedOver(epSquare - 16)) {
            out.add(base.withTo(epSquare).withCaptured(Pawn).withFlags(MoveEnPassant));
          }
          const bool promotes = s >= SeventhRankStart;
          if (empty(s + 16)) pawnTo(base.withTo(s + 16), promotes);
          pawnCapture(s + 15, base, promotes);
          pawnCapture(s + 17, base, promotes);
        } else {
          if (s < FirstRankEnd) break;
          if (s >= SeventhRankStart) {
            if (empty(s - 16) && empty(s - 32))
              out.add(base.withTo(s - 32).withFlags(MoveDoublePush));
          } else if (epSquare != 0 && s >= BlackEpRankStart && s <= BlackEpRankEnd &&
                     (epSquare == s - 17 || epSquare == s - 15) && passedOver(epSquare + 16)) {
            out.add(base.withTo(epSquare).withCaptured(Pawn).withFlags(MoveEnPassant));
          }
          const bool promotes = s < SecondRankEnd;
          if (empty(s - 16)) pawnTo(base.withTo(s - 16), promotes);
          if (s != 16) pawnCapture(s - 17, base, promotes);  // a2 - 17 lies below the array
          pawnCapture(s - 15, base, promotes);
        }
        break;
      case Knight:
        steps(s, base, boardtables::KnightJumps, 8);
        break;
      case Bishop:
        slides(s, base, BishopDirections, 4);
        break;
      case Rook:
        slides(s, base, RookDirections, 4);
        break;
      case Queen:
        slides(s, base, QueenDirections, 8);
        break;
      case King:
        // Castling first; invariant 3 puts the king on its home square and the rook
        // in its corner whenever a right is held.
        if (!black) {
          if ((castlingRights & WhiteQueenside) && empty(sq::b1) && empty(sq::c1) &&
              empty(sq::d1) && !isAttacked(sq::e1, side) && !isAttacked(sq::d1, side) &&
              !isAttacked(sq::c1, side)) {
            out.add(base.withTo(sq::c1).withFlags(MoveCastleQueenside));
          }
          if ((castlingRights & WhiteKingside) && empty(sq::f1) && empty(sq::g1) &&
              !isAttacked(sq::e1, side) && !isAttacked(sq::f1, side) && !isAttacked(sq::g1, side)) {
            out.add(base.withTo(sq::g1).withFlags(MoveCastleKingside));
          }
        } else {
          if ((castlingRights & BlackQueenside) && empty(sq::b8) && empty(sq::c8) &&
              empty(sq::d8) && !isAttacked(sq::c8, side) && !isAttacked(sq::d8, side) &&
              !isAttacked(sq::e8, side)) {
            out.add(base.withTo(sq::c8).withFlags(MoveCastleQueenside));
          }
          if ((castlingRights & BlackKingside) && empty(sq::f8) && empty(sq::g8) &&
              !isAttacked(sq::e8, side) && !isAttacked(sq::f8, side) && !isAttacked(sq::g8, side)) {
            out.add(base.withTo(sq::g8).withFlags(MoveCastleKingside));
          }
        }
        steps(s, base, QueenDirections, 8);
        break;
      default:
        break;
    }
  }
  list.count = out.n;
}

}  // namespace corvane
