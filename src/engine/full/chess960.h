// Chess960 for the full engine: the start positions by number, and moves in
// the notation of a Chess960 game, where castling is the king taking its own
// rook (e1h1; a king that stays on g1 castles as g1h1).
#pragma once

#include <array>
#include <string>

#include "board/types.h"
#include "engine/full/position.h"

namespace corvane::full {

constexpr int Chess960Starts = 960;
// The start that is standard chess.
constexpr int StandardChess960Start = 518;

// The back rank of start n (0-959, numbered as the Chess960 literature
// numbers them) as piece types from the a to the h file.
std::array<int, 8> chess960BackRank(int n);
// The start position with white's back rank n and black's m (a double
// Chess960 start when they differ), its castling field in X-FEN.
std::string chess960StartFen(int white, int black);

// A move of pos as an interface writes it (squares 0x88): castling as the
// king's two-square step, or as the king taking its rook with kingTakesRook.
PlainMove plainMoveIn(const Position& pos, Move m, bool kingTakesRook);
// The legal move of pos that an interface's move names (castling written as
// plainMoveIn writes it), or the null move.
Move legalMoveOf(const Position& pos, PlainMove m, bool kingTakesRook);

}  // namespace corvane::full
