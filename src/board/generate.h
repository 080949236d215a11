// Pseudo-legal move generation: one pass over the side's entries in table order,
// fixed direction orders within each piece. A template over where the moves go,
// so that a caller can take each move with what it already knows of it (quiet,
// capture or promotion) instead of decoding the words afterwards.
//
// Sink needs quiet(Move) (castling and double steps included), capture(Move)
// (en passant and capturing promotions included) and quietPromotion(Move),
// each called in generation order; it owns the capacity check.
#pragma once

#include <type_traits>
#include <utility>

#include "board/board.h"

namespace corvane {

namespace movegen {

using BishopDirections = std::integer_sequence<int, 15, 17, -17, -15>;
using RookDirections = std::integer_sequence<int, -1, 16, 1, -16>;
using QueenDirections = std::integer_sequence<int, -1, 15, 16, 17, 1, -15, -16, -17>;
constexpr int PromotionOrder[] = {Queen, Knight, Bishop, Rook};

// Ranks as 0x88 bounds.
constexpr int SecondRankEnd = 24;  // squares below are on ranks 1-2
constexpr int SeventhRankStart = 96;
constexpr int EighthRankStart = 112;
constexpr int FirstRankEnd = 8;
constexpr int WhiteEpRankStart = 64, WhiteEpRankEnd = 71;  // rank 5
constexpr int BlackEpRankStart = 48, BlackEpRankEnd = 55;  // rank 4

}  // namespace movegen

// GCC turns the piece-type tests below back into one indirect jump, which the
// processor predicts worse than the tests; keep them branches.
#if defined(__GNUC__) && !defined(__clang__)
#define CORVANE_NO_JUMP_TABLES [[gnu::optimize("no-jump-tables")]]
#else
#define CORVANE_NO_JUMP_TABLES
#endif

// The generator's own steps, always compiled in place: without it the program's
// link leaves them as calls (see the hot paths in board.h).
#define CORVANE_INLINE_LAMBDA __attribute__((always_inline))

// Generates the pseudo-legal moves of side (White or Black) into out, and
// returns it. Taken and returned by value: a sink held in registers.
template <class Sink>
CORVANE_NO_JUMP_TABLES Sink generateMoves(const Board& board, int side, Sink out) {
  using namespace movegen;
  const auto& squares = board.squares;
  const auto& pieces = board.pieces;
  const int epSquare = board.epSquare;
  const int castlingRights = board.castlingRights;
  const int black = side == Black;

  // Steps of a knight or king: quiet onto empty squares, captures onto enemy ones.
  const auto step = [&](int t, Move base) CORVANE_INLINE_LAMBDA {
    if (!onBoard(t)) return;
    const int code = squares[t].code;
    if (code == 0) {
      out.quiet(base.withTo(t));
    } else if ((code & 96) != side) {
      out.capture(base.withTo(t).withCaptured(code & 7));
    }
  };
  const auto steps = [&]<int... D>(int s, Move base, std::integer_sequence<int, D...>)
      CORVANE_INLINE_LAMBDA {
    (step(s + D, base), ...);
  };
  // One ray, its step known when compiled (each piece's directions are unrolled).
  const auto ray = [&](int s, Move base, auto step) CORVANE_INLINE_LAMBDA {
    constexpr int d = decltype(step)::value;
    for (int t = s + d; onBoard(t); t += d) {
      const int code = squares[t].code;
      if (code == 0) {
        out.quiet(base.withTo(t));
        continue;
      }
      if ((code & 96) != side) out.capture(base.withTo(t).withCaptured(code & 7));
      break;
    }
  };
  const auto slides = [&]<int... D>(int s, Move base, std::integer_sequence<int, D...>)
      CORVANE_INLINE_LAMBDA {
    (ray(s, base, std::integral_constant<int, D>{}), ...);
  };
  // An en-passant capture needs the enemy pawn that passed over the empty target
  // (always so after a double step; a typed en-passant square may not fit).
  const auto passedOver = [&](int pawnSquare) CORVANE_INLINE_LAMBDA {
    return squares[pawnSquare].code == ((side ^ 96) | Pawn) && squares[epSquare].entry == NoEntry;
  };
  const auto pawnTo = [&](Move m, bool promotes) CORVANE_INLINE_LAMBDA {
    if (promotes) {
      for (int p : PromotionOrder) out.quietPromotion(m.withPromotionPiece(p));
    } else {
      out.quiet(m);
    }
  };
  const auto pawnCapture = [&](int t, Move base, bool promotes) CORVANE_INLINE_LAMBDA {
    const int code = squares[t].code;
    if (code != 0 && (code & 96) != side) {
      const Move m = base.withTo(t).withCaptured(code & 7);
      if (promotes) {
        for (int p : PromotionOrder) out.capture(m.withPromotionPiece(p));
      } else {
        out.capture(m);
      }
    }
  };
  const auto empty = [&](int t) CORVANE_INLINE_LAMBDA { return squares[t].code == 0; };
  // The rule by constant indices, so that its squares compile in place.
  const auto castle = [&]<int Colour, int Wing>(
                          Move base, std::integral_constant<int, Colour>,
                          std::integral_constant<int, Wing>) CORVANE_INLINE_LAMBDA {
    constexpr CastlingRule rule = CastlingRules[Colour][Wing];
    if ((castlingRights & rule.right) && empty(rule.mustBeEmpty[0]) && empty(rule.mustBeEmpty[1]) &&
        (rule.emptyCount < 3 || empty(rule.mustBeEmpty[2])) &&
        !board.isAttacked(rule.mustBeSafe[0], side) &&
        !board.isAttacked(rule.mustBeSafe[1], side) &&
        !board.isAttacked(rule.mustBeSafe[2], side)) {
      out.quiet(base.withTo(rule.kingTo).withFlags(rule.flag));
    }
  };

  for (std::uint32_t mask = board.liveEntries[black]; mask != 0; mask &= mask - 1) {
    const int e = std::countr_zero(mask);
    const int s = pieces[e].square;
    const int type = pieces[e].code & 7;
    const Move base = Move::ofPiece(s, type + (black ? BlackMoverOffset : 0));
    // Conditional tests, not a jump table: the types follow the piece table's
    // order, which branch history learns better than one indirect jump.
    if (type == Pawn) {
      if (!black) {
        // A pawn on its last rank (edit mode only) would step off the array.
        if (s >= EighthRankStart) continue;
        if (s < SecondRankEnd) {
          if (empty(s + 16) && empty(s + 32))
            out.quiet(base.withTo(s + 32).withFlags(MoveDoublePush));
        } else if (epSquare != 0 && s >= WhiteEpRankStart && s <= WhiteEpRankEnd &&
                   (epSquare == s + 15 || epSquare == s + 17) && passedOver(epSquare - 16)) {
          out.capture(base.withTo(epSquare).withCaptured(Pawn).withFlags(MoveEnPassant));
        }
        const bool promotes = s >= SeventhRankStart;
        if (empty(s + 16)) pawnTo(base.withTo(s + 16), promotes);
        pawnCapture(s + 15, base, promotes);
        pawnCapture(s + 17, base, promotes);
      } else {
        if (s < FirstRankEnd) continue;
        if (s >= SeventhRankStart) {
          if (empty(s - 16) && empty(s - 32))
            out.quiet(base.withTo(s - 32).withFlags(MoveDoublePush));
        } else if (epSquare != 0 && s >= BlackEpRankStart && s <= BlackEpRankEnd &&
                   (epSquare == s - 17 || epSquare == s - 15) && passedOver(epSquare + 16)) {
          out.capture(base.withTo(epSquare).withCaptured(Pawn).withFlags(MoveEnPassant));
        }
        const bool promotes = s < SecondRankEnd;
        if (empty(s - 16)) pawnTo(base.withTo(s - 16), promotes);
        if (s != 16) pawnCapture(s - 17, base, promotes);  // a2 - 17 lies below the array
        pawnCapture(s - 15, base, promotes);
      }
    } else if (type == Knight) {
      for (int j : boardtables::KnightJumps) step(s + j, base);
    } else if (type == Bishop) {
      slides(s, base, BishopDirections{});
    } else if (type == Rook) {
      slides(s, base, RookDirections{});
    } else if (type == Queen) {
      slides(s, base, QueenDirections{});
    } else if (type == King) {
      // Castling first; invariant 3 puts the king on its home square and the rook
      // in its corner whenever a right is held.
      using WhiteRules = std::integral_constant<int, 0>;
      using BlackRules = std::integral_constant<int, 1>;
      using QueensideRule = std::integral_constant<int, Queenside>;
      using KingsideRule = std::integral_constant<int, Kingside>;
      if (!black) {
        castle(base, WhiteRules{}, QueensideRule{});
        castle(base, WhiteRules{}, KingsideRule{});
      } else {
        castle(base, BlackRules{}, QueensideRule{});
        castle(base, BlackRules{}, KingsideRule{});
      }
      steps(s, base, QueenDirections{});  // the king steps in the queen's order
    }
  }
  return out;
}

}  // namespace corvane
