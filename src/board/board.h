// The position: a 0x88 square array that refers into a table of 32 pieces.
//
// The two views always agree: for every live entry e, squares[e.square] refers to e;
// every slot that refers to an entry refers to a live one standing there.
// The order of the piece table is behaviour: generation walks it from entry 0
// to 31, and restored or added pieces take the lowest free entry.
//
// Write the position only through Board operations (setFromFen, makeMove/unmakeMove,
// addPiece/emptySquare/clearBoard): each square slot caches its piece's code and the
// board keeps a live-entry mask per colour, which direct writes would leave stale.
// Reading the public fields directly is fine.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

#include "board/castling.h"
#include "board/types.h"

namespace corvane {

struct PieceEntry {
  std::int32_t code = 0;    // colour + type; 0 when the entry is free
  std::int32_t square = 0;  // meaningless while free (freeing leaves the old value)

  void setCode(int c) { code = c; }
  void setSquare(int s) { square = s; }
};

// FEN reader results.
enum FenResult : int {
  FenOk = 0,
  FenBadChar = -1,
  FenBadKings = -2,
  FenBadSide = -3,
  FenInvalid = -4,
};

// The one text of the start position; setFromFen also takes "D" for it.
inline constexpr const char* StartPositionFen =
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// What is wrong with a FEN text the reader refused, in a few words for a
// message (the tools and UCI quote it).
const char* describeFenError(FenResult result);

constexpr int PieceSlots = 32;
// The most moves one piece can have (a queen in the middle of an empty board).
constexpr int MostMovesOfAPiece = 27;
// Entry index that stands for "no entry": an empty square slot or an unset king.
constexpr int NoEntry = PieceSlots;
// The undo stacks hold the longest game record plus a full search below it
// (and the legality filter's one extra ply), with room to spare. A power of two:
// stack indices are masked, so even a runaway count cannot write past the stacks.
constexpr int UndoCapacity = 1024;
static_assert(UndoCapacity >= MaxMoves + MaxSearchPly + 1,
              "undo stacks too small for a game + search");
static_assert((UndoCapacity & (UndoCapacity - 1)) == 0, "undo stack indices are masked");

// One square slot: the code of the piece standing there (0 when empty) and the
// index of its entry (NoEntry when empty). Caching the code saves the hot paths
// an indirection through the table.
struct SquareSlot {
  std::uint8_t code = 0;
  std::uint8_t entry = NoEntry;
};

// Clamp for the move counters read from text: every value a 32-bit counter can
// hold is kept, less the room the moves made before the next set-up need.
constexpr int CounterLimit = 2147483647 - UndoCapacity;

// Bits set in x, by arithmetic: a build for any x86-64 processor would make
// std::popcount a library call.
constexpr int portableBitCount(std::uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ULL);
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}

class Board {
 public:
  Board();

  // --- the position ---------------------------------------------------------
  // Read square contents through entryAt/codeAt/isEmpty.
  SquareSlot squares[128];
  // The piece table, plus one permanently free sentinel entry at index NoEntry
  // (code 0, square 0): an empty king reference reads it harmlessly.
  PieceEntry pieces[PieceSlots + 1];
  std::int32_t castlingRights = AllCastlingRights;
  std::int32_t sideToMove = NoGame;
  std::int32_t nonPawnPlies = 0;
  std::int32_t blackPlies = 0;
  std::int32_t whiteKing = NoEntry;  // entry index of the white king
  std::int32_t blackKing = NoEntry;  // entry index of the black king
  std::int32_t epSquare = 0;
  std::int32_t castlingStack[UndoCapacity];
  std::int32_t epStack[UndoCapacity];
  std::int32_t undoTop = 0;
  // Caches kept in step by every Board operation (colour index 0 white, 1 black):
  // bit i of liveEntries set when entry i is live and of that colour; and one
  // 64-bit set of squares per colour and piece type (bit = file + 8 * rank), which
  // turns the attack test into a few mask tests.
  std::uint32_t liveEntries[2] = {0, 0};
  // typeSquares[c][AllTypes] holds all of the colour's pieces.
  std::uint64_t typeSquares[2][8] = {};
  static constexpr int AllTypes = 0;

  // --- small operations -----------------------------------------------------
  int entryAt(int square) const { return squares[square].entry; }
  int codeAt(int square) const { return squares[square].code; }
  bool isEmpty(int square) const { return squares[square].entry == NoEntry; }

  void setSideToMove(int c) { sideToMove = c; }
  void toggleSide() { sideToMove = (sideToMove & 96) ^ 96; }

  // Lowest-numbered free entry, or NoEntry when all 32 are live.
  int firstFreeEntry() const { return std::countr_zero(~(liveEntries[0] | liveEntries[1])); }

  // --- rules (movegen.cpp, makemove.cpp, attack.cpp) -------------------------
  // True when an empty list holds the most moves that every piece of side
  // (White or Black) could have: generation then needs no check per move.
  bool hasRoomForEveryPiece(int side) const {
    return MostMovesOfAPiece * portableBitCount(liveEntries[side == Black ? 1 : 0]) <= MaxMoves;
  }
  // Appends the pseudo-legal moves of side to list, in the fixed order.
  void generate(int side, MoveList& list) const;
  // 1 when square is attacked by a piece whose colour is not side.
  int isAttacked(int square, int side) const;
  void makeMove(Move m);
  void unmakeMove(Move m);
  // What making and then unmaking a capture on square does to the piece table,
  // without the make: the captured piece comes back in the lowest free entry.
  // Not for a captured king (its reference would move).
  void reenterCaptured(int square);
  // 1 when the king of side (White or Black), stepping from `from` to `to` (no
  // castling), would be attacked there: isAttacked after the move, without it.
  int attackedAfterKingStep(int from, int to, int side) const;
  // All pieces of both colours.
  std::uint64_t occupied() const { return typeSquares[0][AllTypes] | typeSquares[1][AllTypes]; }
  // The knights, king and pawns of the colour other than own (0 white, 1 black)
  // that attack the square of bit index bit.
  std::uint64_t stepAttackers(int bit, int own) const;
  // The rooks, bishops and queens of the colour other than own on the ranks,
  // files and diagonals through bit, whatever stands between.
  std::uint64_t slidersOnLines(int bit, int own) const;
  // The entry of side's king (Black: blackKing, anything else: whiteKing), and
  // its square; the sentinel entry (square 0) while the reference is unset.
  int kingEntry(int side) const { return side == Black ? blackKing : whiteKing; }
  int kingSquare(int side) const { return pieces[kingEntry(side)].square; }
  // 1 when the king of side (Black: blackKing, anything else: whiteKing) is attacked.
  [[gnu::always_inline]] int inCheck(int side) const { return isAttacked(kingSquare(side), side); }
  // Keeps only the moves after which side's king is not attacked, in order.
  void filterLegal(int side, MoveList& list);
  // generate + filterLegal into a cleared list.
  void legalMoves(int side, MoveList& list);
  // The side to move's legal move with plain's squares and promotion, or the
  // null move. Looked up on a copy: this board's piece table keeps its order.
  Move legalMove(PlainMove plain) const;

  // --- editing (edit.cpp) -----------------------------------------------------
  // Places a piece of type (1..6) in the colour of sideToMove. Places nothing when
  // the square is off the board, the type or sideToMove is not a real one, or all
  // 32 entries are live. True when the piece was placed.
  bool addPiece(int type, int square);
  // True when a piece stood on the square.
  bool emptySquare(int square);
  void clearBoard();
  // True when every square holds the same piece (or none) on both boards.
  bool samePlacement(const Board& other) const;
  // Ends an edit that moved pieces: no castling rights, the given side to move,
  // and the set-up made safe (repairSetUp, dropStaleEnPassant).
  void finishEditing(int side);

  // Makes a freshly set-up or edited position safe to play: drops castling rights
  // whose king or rook is not on its square, points each king reference at a live
  // king of its colour when one exists, and restarts the undo stacks (nothing
  // unmakes past a set-up). An en-passant square is kept as written: generation
  // only captures en passant when the passing pawn stands behind an empty target.
  void repairSetUp();
  // Clears an en-passant square that no pawn has just passed over (edit mode).
  void dropStaleEnPassant();

  // --- FEN (fen.cpp) --------------------------------------------------------
  FenResult setFromFen(const char* text);
  std::string toFen() const;

  // --- checking ---------------------------------------------------------------
  // Recomputes what must agree (square slots and piece table, king references);
  // returns an empty string when consistent, else what is wrong.
  std::string consistencyError() const;

 private:
  static constexpr int UndoMask = UndoCapacity - 1;
  static constexpr std::uint32_t SpecialMove =
      MoveEnPassant | MoveCastleKingside | MoveCastleQueenside;

  // Attack test for a side that is neither White nor Black: every piece is an enemy.
  int isAttackedByAnyColour(int square, int side) const;
  // isAttacked for White or Black on a board square, the squares of vacated
  // taken as empty.
  int attackedWithout(int square, int side, std::uint64_t vacated) const;
  void makeSpecial(Move m, int black);
  void unmakeSpecial(Move m, int black);
  void restorePiece(int code, int square);
  void placeAt(int entry, int code, int square);
  void clearCaches();
  void shiftPiece(int from, int to);
  void checkOrDie(const char* where) const;
};

// ----------------------------------------------------------------------------
// Hot paths, inline so that the search and perft loops compile them in place.
// Always inline: in the program's link-time optimisation the inliner's growth
// budget is spent on the console code first, and the search then called make,
// unmake and the attack tests out of line (tools/program-vs-bench.sh shows it).
// ----------------------------------------------------------------------------

namespace boardtables {

inline constexpr int KnightJumps[8] = {31, 33, 14, 18, -18, -14, -33, -31};

// A square's index in the 64-bit square sets, and its bit there.
constexpr int bitOfSquare(int s) { return (s + (s & 7)) >> 1; }
constexpr std::uint64_t squareBit(int s) { return std::uint64_t{1} << bitOfSquare(s); }
constexpr int squareOfBit(int bit) { return bit + (bit & ~7); }

// The eight line directions as 0x88 steps; a direction's index names its rays.
// Odd indices are the diagonals.
inline constexpr int LineSteps[8] = {-1, 15, 16, 17, 1, -15, -16, -17};

// The one line table: for two squares, by their 0x88 difference (unique per
// direction and distance), the line from the second towards the first - its
// index in LineSteps (-1 when they share no rank, file or diagonal) and its
// step (0 then).
struct LineTable {
  struct Line {
    std::int8_t direction = -1;
    std::int8_t step = 0;
  };
  static constexpr int Origin = 119;
  Line lines[2 * Origin + 1] = {};

  constexpr LineTable() {
    for (int i = 0; i < 8; ++i) {
      for (int distance = 1; distance < 8; ++distance) {
        lines[LineSteps[i] * distance + Origin] =
            Line{static_cast<std::int8_t>(i), static_cast<std::int8_t>(LineSteps[i])};
      }
    }
  }
  // The line from square `from` towards square `to`.
  constexpr const Line& of(int to, int from) const { return lines[to - from + Origin]; }
};
inline constexpr LineTable Lines{};

// Per square (bit index): the squares a knight or king there reaches, the squares
// on its rank and file and on its diagonals, and the squares from which a pawn of
// the other colour attacks it (index 0: attackers of a white square, i.e. black
// pawns above it; 1: white pawns below a black one).
struct AttackMasks {
  std::uint64_t knight[64] = {};
  std::uint64_t king[64] = {};
  std::uint64_t straight[64] = {};
  std::uint64_t diagonal[64] = {};
  std::uint64_t pawnAttackers[2][64] = {};
  // ray[d][bit]: the squares beyond the square in direction d (LineSteps), to the edge.
  std::uint64_t ray[8][64] = {};

  constexpr AttackMasks() {
    for (int bit = 0; bit < 64; ++bit) {
      const int s = squareOfBit(bit);
      for (int j : KnightJumps) {
        if (onBoard(s + j)) knight[bit] |= squareBit(s + j);
      }
      for (int d : LineSteps) {
        if (onBoard(s + d)) king[bit] |= squareBit(s + d);
        const bool isStraight = d == 1 || d == -1 || d == 16 || d == -16;
        for (int t = s + d; onBoard(t); t += d) {
          (isStraight ? straight : diagonal)[bit] |= squareBit(t);
        }
      }
      for (int d : {15, 17}) {
        if (onBoard(s + d)) pawnAttackers[0][bit] |= squareBit(s + d);
        if (onBoard(s - d)) pawnAttackers[1][bit] |= squareBit(s - d);
      }
    }
    for (int i = 0; i < 8; ++i) {
      for (int bit = 0; bit < 64; ++bit) {
        for (int t = squareOfBit(bit) + LineSteps[i]; onBoard(t); t += LineSteps[i])
          ray[i][bit] |= squareBit(t);
      }
    }
  }

  // The squares strictly between a square (bit) and a piece on its line in
  // direction d (fromBit).
  constexpr std::uint64_t between(int d, int bit, int fromBit) const {
    return ray[d][bit] ^ ray[d][fromBit] ^ (std::uint64_t{1} << fromBit);
  }
};
inline constexpr AttackMasks Masks{};

// castlingRights is ANDed with keep[from] & keep[to]: moving from a king's or
// rook's home square, or onto a rook's corner, loses the rights tied to it.
struct CastlingKeep {
  std::int32_t keep[128] = {};
  constexpr CastlingKeep() {
    for (int& k : keep) k = AllCastlingRights;
    for (const auto& colour : CastlingRules) {
      for (const CastlingRule& rule : colour) {
        keep[rule.kingFrom] &= ~rule.right;
        keep[rule.rookFrom] &= ~rule.right;
      }
    }
  }
};
inline constexpr CastlingKeep Castling{};

}  // namespace boardtables

[[gnu::always_inline]] inline std::uint64_t Board::stepAttackers(int bit, int own) const {
  using namespace boardtables;
  const std::uint64_t* enemy = typeSquares[own ^ 1];
  return (Masks.knight[bit] & enemy[Knight]) | (Masks.king[bit] & enemy[King]) |
         (Masks.pawnAttackers[own][bit] & enemy[Pawn]);
}

[[gnu::always_inline]] inline std::uint64_t Board::slidersOnLines(int bit, int own) const {
  using namespace boardtables;
  const std::uint64_t* enemy = typeSquares[own ^ 1];
  return (Masks.straight[bit] & (enemy[Rook] | enemy[Queen])) |
         (Masks.diagonal[bit] & (enemy[Bishop] | enemy[Queen]));
}

// The attack test works on the square sets: knights, kings and pawns by one mask
// each; a slider only when it shares a line with the square, and then by one test
// of the squares in between.
[[gnu::always_inline]] inline int Board::attackedWithout(int s, int side,
                                                         std::uint64_t vacated) const {
  using namespace boardtables;
  const int bit = bitOfSquare(s);
  const int own = side == White ? 0 : 1;
  if (stepAttackers(bit, own) != 0) return 1;
  std::uint64_t sliders = slidersOnLines(bit, own);
  if (sliders == 0) return 0;
  const std::uint64_t blockers = occupied() & ~vacated;
  for (; sliders != 0; sliders &= sliders - 1) {
    const int fromBit = std::countr_zero(sliders);
    const int d = Lines.of(squareOfBit(fromBit), s).direction;
    if ((Masks.between(d, bit, fromBit) & blockers) == 0) return 1;
  }
  return 0;
}

[[gnu::always_inline]] inline int Board::isAttacked(int s, int side) const {
  if ((side != White && side != Black) || static_cast<unsigned>(s) >= 128 || !onBoard(s)) {
    return isAttackedByAnyColour(s, side);
  }
  return attackedWithout(s, side, 0);
}

[[gnu::always_inline]] inline int Board::attackedAfterKingStep(int from, int to, int side) const {
  // A piece taken on the destination is in none of the masks of its own square;
  // the king no longer blocks the square it left.
  return attackedWithout(to, side, boardtables::squareBit(from));
}

[[gnu::always_inline]] inline void Board::placeAt(int entry, int code, int square) {
  pieces[entry].code = code;
  pieces[entry].square = square;
  squares[square] = SquareSlot{static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(entry)};
  liveEntries[pieceColourIndex(code)] |= 1u << entry;
  typeSquares[pieceColourIndex(code)][code & 7] |= boardtables::squareBit(square);
  typeSquares[pieceColourIndex(code)][AllTypes] |= boardtables::squareBit(square);
}

// Puts a captured piece back into the lowest free entry (a capture freed one).
[[gnu::always_inline]] inline void Board::restorePiece(int code, int square) {
  const int e = firstFreeEntry();
  if (e == NoEntry) return;  // cannot happen after a capture; keeps the sentinel free
  placeAt(e, code, square);
  if (pieceType(code) == King) (pieceColour(code) == Black ? blackKing : whiteKing) = e;
}

[[gnu::always_inline]] inline void Board::reenterCaptured(int square) {
  const int victim = squares[square].entry;
  const int e = firstFreeEntry();
  if (e >= victim) return;
  const int code = pieces[victim].code;
  pieces[e].code = code;
  pieces[e].square = square;
  pieces[victim].code = 0;
  squares[square].entry = static_cast<std::uint8_t>(e);
  liveEntries[pieceColourIndex(code)] ^= (1u << victim) | (1u << e);
}

[[gnu::always_inline]] inline void Board::makeMove(Move m) {
  const int top = undoTop & UndoMask;
  castlingStack[top] = castlingRights;
  epStack[top] = epSquare;
  ++undoTop;
  const int black = m.colourIndex();
  nonPawnPlies += m.moverType() != Pawn;
  blackPlies += black;
  if (m.hasAnyFlag(SpecialMove)) {
    makeSpecial(m, black);
  } else {
    const int to = m.to();
    const int from = m.from();
    epSquare = m.isDoublePush() ? (black ? to + 16 : to - 16) : 0;
    SquareSlot moving = squares[from];
    const std::uint64_t fromBit = boardtables::squareBit(from);
    const std::uint64_t toBit = boardtables::squareBit(to);
    if (m.isPromotion()) {
      const int promoted = m.promotionPiece();
      moving.code = static_cast<std::uint8_t>(promoted | (black ? Black : White));
      pieces[moving.entry].code = moving.code;
      typeSquares[black][Pawn] ^= fromBit;
      typeSquares[black][promoted] ^= toBit;
    } else {
      typeSquares[black][m.moverType()] ^= fromBit | toBit;
    }
    typeSquares[black][AllTypes] ^= fromBit | toBit;
    castlingRights &= boardtables::Castling.keep[from] & boardtables::Castling.keep[to];
    if (const int captured = m.captured()) {
      const int victim = squares[to].entry;
      pieces[victim].code = 0;
      liveEntries[black ^ 1] &= ~(1u << victim);
      typeSquares[black ^ 1][captured] ^= toBit;
      typeSquares[black ^ 1][AllTypes] ^= toBit;
      // Only hand-built positions let a king be taken; keep its reference sound.
      if (captured == King) (black ? whiteKing : blackKing) = NoEntry;
    }
    pieces[moving.entry].square = to;
    squares[to] = moving;
    squares[from] = SquareSlot{};
  }
#ifdef CORVANE_BOARD_CHECKS
  checkOrDie("makeMove");
#endif
}

[[gnu::always_inline]] inline void Board::unmakeMove(Move m) {
  const int black = m.colourIndex();
  nonPawnPlies -= m.moverType() != Pawn;
  blackPlies -= black;
  if (m.hasAnyFlag(SpecialMove)) {
    unmakeSpecial(m, black);
  } else {
    const int to = m.to();
    const int from = m.from();
    SquareSlot moving = squares[to];
    const std::uint64_t fromBit = boardtables::squareBit(from);
    const std::uint64_t toBit = boardtables::squareBit(to);
    if (m.isPromotion()) {
      moving.code = static_cast<std::uint8_t>(Pawn | (black ? Black : White));
      pieces[moving.entry].code = moving.code;
      typeSquares[black][Pawn] ^= fromBit;
      typeSquares[black][m.promotionPiece()] ^= toBit;
    } else {
      typeSquares[black][m.moverType()] ^= fromBit | toBit;
    }
    typeSquares[black][AllTypes] ^= fromBit | toBit;
    pieces[moving.entry].square = from;
    squares[from] = moving;
    const int captured = m.captured();
    if (captured) {
      restorePiece(captured | (black ? White : Black), to);
    } else {
      squares[to] = SquareSlot{};
    }
  }
  --undoTop;
  const int top = undoTop & UndoMask;
  castlingRights = castlingStack[top];
  epSquare = epStack[top];
#ifdef CORVANE_BOARD_CHECKS
  checkOrDie("unmakeMove");
#endif
}

}  // namespace corvane
