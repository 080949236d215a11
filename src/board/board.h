// The position: a 0x88 square array that refers into a table of 32 pieces.
//
// The two views always agree: for every live entry e, squares[e.square] refers to e;
// every slot that refers to an entry refers to a live one standing there.
// The order of the piece table is behaviour: generation walks it from entry 0
// to 31, and restored or added pieces take the lowest free entry.
#pragma once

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
// (and the legality filter's one extra ply), with room to spare.
constexpr int UndoCapacity = 1024;

class Board {
 public:
  Board();

  // --- the position ---------------------------------------------------------
  // Square slot: the index of the entry standing there, NoEntry when empty.
  // (Board internals may cache more per slot; use entryAt/codeAt to read.)
  std::uint8_t squares[128];
  // The piece table, plus one permanently free sentinel entry at index NoEntry.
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

  // --- small operations -----------------------------------------------------
  int entryAt(int square) const { return squares[square]; }
  int codeAt(int square) const { return pieces[squares[square]].code; }
  bool isEmpty(int square) const { return squares[square] == NoEntry; }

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
  int firstFreeEntry() const;

  // --- rules (movegen.cpp, makemove.cpp, attack.cpp) -------------------------
  // Appends the pseudo-legal moves of side to list, in the fixed order.
  void generate(int side, MoveList& list) const;
  // 1 when square is attacked by a piece whose colour is not side.
  int isAttacked(int square, int side) const;
  void makeMove(Move m);
  void unmakeMove(Move m);
  // 1 when the king of side (Black: blackKing, anything else: whiteKing) is attacked.
  int inCheck(int side) const;
  // Keeps only the moves after which side's king is not attacked, in order.
  void filterLegal(int side, MoveList& list);
  // generate + filterLegal into a cleared list.
  void legalMoves(int side, MoveList& list);

  // --- editing (edit.cpp) -----------------------------------------------------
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
};

}  // namespace corvane
