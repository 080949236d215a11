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

struct EvaluationBase {
  int squareValues = 0;                  // white's view: the square tables summed over all pieces
  int pawnStructure = 0;                 // white's view: doubled, isolated and passed terms
  std::uint64_t pawns[2] = {0, 0};       // pawn sets, bit 8 * rank + file; [0] white, [1] black
  std::uint8_t passedFiles[2] = {0, 0};  // files on which a colour's pawns are passed

  // evaluate(board, White) of the position.
  int total() const { return squareValues + pawnStructure; }
};

// The evaluation with its square tables, owned by the engine that uses it. The
// tables are rebuilt for the root position of every search (which king table
// each side uses, whether its pawns earn a shield bonus) and then stay fixed
// however the pieces move.
class Evaluator {
 public:
  // Rebuilds the tables for the position on board.
  void prepare(const Board& board);

  // Score of the position from side's point of view (side 32: black, anything
  // else: white); positive is good for side. Reads the piece table only.
  int evaluate(const Board& board, int side) const;

  EvaluationBase base(const Board& board) const;
  // The parts for the position that making m (a move generated in the position
  // of base) leads to.
  EvaluationBase afterMove(const EvaluationBase& base, Move m) const;
  // afterMove(base, m).total(), for a leaf.
  int totalAfter(const EvaluationBase& base, Move m) const;

  // [colour index 0 white, 1 black][piece type][0x88 square]. Rows 0 and 7 stay
  // zero, so a captured entry (code 0) adds nothing wherever it last stood.
  using Tables = int[2][8][128];

  // Pawn terms already computed during this search, by pawn sets.
  struct PawnEntry {
    std::uint64_t white = ~std::uint64_t{0};  // no position has these sets: the entry is empty
    std::uint64_t black = ~std::uint64_t{0};
    int score = 0;
    std::uint8_t passedFiles[2] = {0, 0};
  };
  static constexpr int PawnCacheBits = 10;

 private:
  Tables pieceSquare_ = {};
  // Filled by the searches' afterMove and totalAfter; the tables it depends on
  // change only in prepare, which empties it.
  mutable PawnEntry pawnCache_[1 << PawnCacheBits];
};

}  // namespace corvane
