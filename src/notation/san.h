// Standard algebraic notation, with the full from-square whenever one is needed,
// and the square names the whole console shares.
#pragma once

#include <string>

#include "board/board.h"
#include "board/types.h"

namespace corvane {

// SAN of move, told apart from the other moves of list (the mover's pseudo-legal
// moves in the position before the move). No check or mate mark.
std::string moveToSan(Move move, const MoveList& list);
// SAN as other programs write it: the least of the from-square that tells the
// move apart from the other legal moves (file, else rank, else both), and a
// check or mate mark. move must be a legal move of the side to move on board,
// which is left with the same position.
std::string standardSan(Move move, Board& board);
// The move of list (the legal moves of the side to move) that text names, or 0.
Move sanToMove(const char* text, const MoveList& list);
// The piece type of a SAN piece letter (B, N, R, Q, K), or NoPiece.
int pieceOfSanLetter(char letter);
// "e4"; "?" for the file of an off-board number, "??" from 120 on.
std::string squareName(int square);
// The square named by the first two characters (file in either case), or -1.
int parseSquare(const char* text);

}  // namespace corvane
