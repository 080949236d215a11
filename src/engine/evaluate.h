// Static evaluation: material and square bonuses from tables that are rebuilt
// for the root position of every search, plus doubled, isolated and passed pawns.
#pragma once

#include <cstdint>

#include "board/board.h"

namespace corvane {

// Material values by piece type (0 and 7 are no piece).
constexpr int pieceValue[8] = {0, 80, 300, 310, 500, 900, 10000, 0};

// A side whose bishops, knights, rooks and queens are worth at most this lets
// the opposing king use its endgame table (and lose its pawn shield).
constexpr int EndgameMaterial = 1400;

// Rebuilds the process-wide square tables for the position on board: which king
// table each side uses and whether its pawns earn a shield bonus. Called once
// per search; the tables then stay fixed however the pieces move.
void prepareEvaluation(const Board& board);

// Score of the position from side's point of view (side 32: black, anything
// else: white); positive is good for side. Reads the piece table only.
int evaluate(const Board& board, int side);

// A node's evaluation in parts, carried down the search and updated from each
// move instead of walking the piece table at every leaf. Exactly equal to
// evaluate: every term is a sum over pieces or a function of the pawn sets.
struct EvaluationBase {
  int squareValues = 0;                  // white's view: the square tables summed over all pieces
  int pawnStructure = 0;                 // white's view: doubled, isolated and passed terms
  std::uint64_t pawns[2] = {0, 0};       // pawn sets, bit 8 * rank + file; [0] white, [1] black
  std::uint8_t passedFiles[2] = {0, 0};  // files on which a colour's pawns are passed

  // evaluate(board, White) of the position.
  int total() const { return squareValues + pawnStructure; }
};

EvaluationBase evaluationBase(const Board& board);

// The parts for the position that making m (a move generated in the position of
// base) leads to.
EvaluationBase afterMove(const EvaluationBase& base, Move m);
// afterMove(base, m).total(), for a leaf.
int totalAfter(const EvaluationBase& base, Move m);

}  // namespace corvane
