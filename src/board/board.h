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

constexpr int PieceSlots = 32;
// Entry index that stands for "no entry": an empty square slot or an unset king.
constexpr int NoEntry = PieceSlots;
// The undo stacks hold the longest game record plus a full search below it
// (and the legality filter's one extra ply), with room to spare. A power of two:
// stack indices are masked, so even a runaway count cannot write past the stacks.
constexpr int UndoCapacity = 1024;
static_assert(UndoCapacity >= MaxMoves + MaxDepth + 1, "undo stacks too small for a game + search");
static_assert((UndoCapacity & (UndoCapacity - 1)) == 0, "undo stack indices are masked");

// One square slot: the code of the piece standing there (0 when empty) and the
// index of its entry (NoEntry when empty). Caching the code saves the hot paths
// an indirection through the table.
struct SquareSlot {
  std::uint8_t code = 0;
  std::uint8_t entry = NoEntry;
};

// Clamp for the move counters read from text: later increments cannot overflow.
constexpr int CounterLimit = 1000000000;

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
  // Bit i set when entry i is live and of that colour; index 0 white, 1 black.
  std::uint32_t liveEntries[2] = {0, 0};

  // --- small operations -----------------------------------------------------
  int entryAt(int square) const { return squares[square].entry; }
  int codeAt(int square) const { return squares[square].code; }
  bool isEmpty(int square) const { return squares[square].entry == NoEntry; }

  void setSideToMove(int c) { sideToMove = c; }
  void toggleSide() { sideToMove = (sideToMove & 96) ^ 96; }

  int canCastleWhiteKingside() const { return castlingRights & WhiteKingside; }
  int canCastleWhiteQueenside() const { return castlingRights & WhiteQueenside; }
  int canCastleBlackKingside() const { return castlingRights & BlackKingside; }
  int canCastleBlackQueenside() const { return castlingRights & BlackQueenside; }
  void dropBlackQueenside() { castlingRights &= ~BlackQueenside; }
  void dropBlackKingside() { castlingRights &= ~BlackKingside; }
  void dropWhiteQueenside() { castlingRights &= ~WhiteQueenside; }
  void dropWhiteKingside() { castlingRights &= ~WhiteKingside; }

  // Lowest-numbered free entry, or NoEntry when all 32 are live.
  int firstFreeEntry() const { return std::countr_zero(~(liveEntries[0] | liveEntries[1])); }

  // --- rules (movegen.cpp, makemove.cpp, attack.cpp) -------------------------
  // Appends the pseudo-legal moves of side to list, in the fixed order.
  void generate(int side, MoveList& list) const;
  // 1 when square is attacked by a piece whose colour is not side.
  int isAttacked(int square, int side) const;
  void makeMove(Move m);
  void unmakeMove(Move m);
  // 1 when the king of side (Black: blackKing, anything else: whiteKing) is attacked.
  int inCheck(int side) const {
    return isAttacked(pieces[side == Black ? blackKing : whiteKing].square, side);
  }
  // Keeps only the moves after which side's king is not attacked, in order.
  void filterLegal(int side, MoveList& list);
  // generate + filterLegal into a cleared list.
  void legalMoves(int side, MoveList& list);

  // --- editing (edit.cpp) -----------------------------------------------------
  // Places a piece of type (1..6) in the colour of sideToMove. Places nothing when
  // the square is off the board, the type or sideToMove is not a real one, or all
  // 32 entries are live.
  void addPiece(int type, int square);
  void emptySquare(int square);
  void clearBoard();

  // Makes a freshly set-up or edited position safe to play: drops castling rights
  // whose king or rook is not on its square and an en-passant square that does not
  // fit, points each king reference at a live king of its colour when one exists,
  // and restarts the undo stacks (nothing unmakes past a set-up).
  void repairSetUp();

  // --- FEN (notation/fen.cpp) -------------------------------------------------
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
  void makeSpecial(std::uint32_t w, int black);
  void unmakeSpecial(std::uint32_t w, int black);
  void restorePiece(int code, int square);
  void placeAt(int entry, int code, int square);
  void checkOrDie(const char* where) const;
};

// ----------------------------------------------------------------------------
// Hot paths, inline so that the search and perft loops compile them in place.
// ----------------------------------------------------------------------------

namespace boardtables {

// Per piece code, which attacks it makes (white pieces in the low nibble, black in
// the high one): bit 0 slides along ranks and files, bit 1 along diagonals,
// bit 2 king, bit 3 pawn.
constexpr std::uint8_t AttackSlide = 1, AttackDiagonal = 2, AttackKing = 4, AttackPawn = 8;

struct AttackKinds {
  std::uint8_t of[256] = {};
  constexpr AttackKinds() {
    const std::uint8_t perType[7] = {
        0, AttackPawn, AttackDiagonal, 0, AttackSlide, AttackSlide | AttackDiagonal, AttackKing};
    for (int t = 1; t <= King; ++t) {
      of[White + t] = perType[t];
      of[Black + t] = static_cast<std::uint8_t>(perType[t] << 4);
    }
  }
};
inline constexpr AttackKinds Attacks{};

inline constexpr int KnightJumps[8] = {31, 33, 14, 18, -18, -14, -33, -31};

// castlingRights is ANDed with keep[from] & keep[to]: moving from a king's or
// rook's home square, or onto a rook's corner, loses the rights tied to it.
struct CastlingKeep {
  std::int32_t keep[128] = {};
  constexpr CastlingKeep() {
    for (int& k : keep) k = AllCastlingRights;
    keep[sq::e1] = ~(WhiteKingside | WhiteQueenside) & AllCastlingRights;
    keep[sq::e8] = ~(BlackKingside | BlackQueenside) & AllCastlingRights;
    keep[sq::a1] = ~WhiteQueenside & AllCastlingRights;
    keep[sq::h1] = ~WhiteKingside & AllCastlingRights;
    keep[sq::a8] = ~BlackQueenside & AllCastlingRights;
    keep[sq::h8] = ~BlackKingside & AllCastlingRights;
  }
};
inline constexpr CastlingKeep Castling{};

}  // namespace boardtables

inline int Board::isAttacked(int s, int side) const {
  using namespace boardtables;
  if (side != White && side != Black) return isAttackedByAnyColour(s, side);
  const std::uint8_t knight = static_cast<std::uint8_t>((side ^ 96) | Knight);
  for (int j : KnightJumps) {
    const int t = s + j;
    if (onBoard(t) && squares[t].code == knight) return 1;
  }
  // Enemy pieces' kinds sit in the high nibble for White, the low one for Black.
  const int shift = side == White ? 4 : 0;
  const int slideFar = AttackSlide << shift;
  const int slideNear = (AttackSlide | AttackKing) << shift;
  const int diagFar = AttackDiagonal << shift;
  const int diagNear = (AttackDiagonal | AttackKing) << shift;
  // A black pawn attacks downwards, so it matters above a white square.
  const int diagNearUp = diagNear | (side == White ? AttackPawn << shift : 0);
  const int diagNearDown = diagNear | (side == Black ? AttackPawn << shift : 0);

  auto ray = [&](int d, int nearMask, int farMask) -> bool {
    int t = s + d;
    if (!onBoard(t)) return false;
    int c = squares[t].code;
    if (c) return (Attacks.of[c] & nearMask) != 0;
    for (t += d; onBoard(t); t += d) {
      c = squares[t].code;
      if (c) return (Attacks.of[c] & farMask) != 0;
    }
    return false;
  };
  return ray(-1, slideNear, slideFar) || ray(16, slideNear, slideFar) ||
         ray(1, slideNear, slideFar) || ray(-16, slideNear, slideFar) ||
         ray(15, diagNearUp, diagFar) || ray(17, diagNearUp, diagFar) ||
         ray(-15, diagNearDown, diagFar) || ray(-17, diagNearDown, diagFar);
}

inline void Board::placeAt(int entry, int code, int square) {
  pieces[entry].code = code;
  pieces[entry].square = square;
  squares[square] = SquareSlot{static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(entry)};
  liveEntries[(code >> 5) & 1] |= 1u << entry;
}

// Puts a captured piece back into the lowest free entry (a capture freed one).
inline void Board::restorePiece(int code, int square) {
  const int e = firstFreeEntry();
  placeAt(e, code, square);
  if (pieceType(code) == King) (pieceColour(code) == Black ? blackKing : whiteKing) = e;
}

inline void Board::makeMove(Move m) {
  const std::uint32_t w = m.word();
  const int top = undoTop & UndoMask;
  castlingStack[top] = castlingRights;
  epStack[top] = epSquare;
  ++undoTop;
  const int black = (w >> 23) & 1;
  nonPawnPlies += ((w >> 20) & 7) != Pawn;
  blackPlies += black;
  if (w & SpecialMove) {
    makeSpecial(w, black);
  } else {
    const int to = w & 0xFF;
    const int from = (w >> 8) & 0xFF;
    epSquare = (w & MoveDoublePush) ? (black ? to + 16 : to - 16) : 0;
    SquareSlot moving = squares[from];
    if (w & MovePromotion) {
      moving.code = static_cast<std::uint8_t>(((w >> 25) & 7) | (black ? Black : White));
      pieces[moving.entry].code = moving.code;
    }
    castlingRights &= boardtables::Castling.keep[from] & boardtables::Castling.keep[to];
    if (w & 0xF0000) {
      const int victim = squares[to].entry;
      pieces[victim].code = 0;
      liveEntries[black ^ 1] &= ~(1u << victim);
      // Only hand-built positions let a king be taken; keep its reference sound.
      if (((w >> 16) & 0xF) == King) (black ? whiteKing : blackKing) = NoEntry;
    }
    pieces[moving.entry].square = to;
    squares[to] = moving;
    squares[from] = SquareSlot{};
  }
#ifdef CORVANE_BOARD_CHECKS
  checkOrDie("makeMove");
#endif
}

inline void Board::unmakeMove(Move m) {
  const std::uint32_t w = m.word();
  const int black = (w >> 23) & 1;
  nonPawnPlies -= ((w >> 20) & 7) != Pawn;
  blackPlies -= black;
  if (w & SpecialMove) {
    unmakeSpecial(w, black);
  } else {
    const int to = w & 0xFF;
    const int from = (w >> 8) & 0xFF;
    SquareSlot moving = squares[to];
    if (w & MovePromotion) {
      moving.code = static_cast<std::uint8_t>(Pawn | (black ? Black : White));
      pieces[moving.entry].code = moving.code;
    }
    pieces[moving.entry].square = from;
    squares[from] = moving;
    const int captured = (w >> 16) & 0xF;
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
