#include "engine/evaluate.h"

#include <cstdint>

namespace corvane {

namespace {

// Base tables: 64 values from white's side, index 0 = a8 ... 7 = h8, 8 = a7 ... 63 = h1.
// clang-format off
constexpr int pawnTable[64] = {
   0,  0,  0,   0,   0,  0,  0,  0,
   5, 10, 15,  20,  20, 15, 10,  5,
   4,  8, 12,  16,  16, 12,  8,  4,
   3,  6,  9,  12,  12,  9,  6,  3,
   2,  4,  6,   8,   8,  6,  4,  2,
   1,  3,  3,   4,   4,  3, 20,  1,
   0,  0,  0, -20, -20, 20,  0, 20,
   0,  0,  0,   0,   0,  0,  0,  0,
};

constexpr int minorTable[64] = {
  -10, -10, -10, -10, -10, -10, -10, -10,
  -10,   0,   0,   0,   0,   0,   0, -10,
  -10,   0,   5,   5,   5,   5,   0, -10,
  -10,   0,   5,  10,  10,   5,   0, -10,
  -10,   0,   5,  10,  10,   5,   0, -10,
  -10,   0,   5,   5,   5,   5,   0, -10,
  -10,   0,   0,   0,   0,   0,   0, -10,
  -20, -20, -20, -20, -20, -20, -20, -20,
};

constexpr int kingMiddleTable[64] = {
  -40, -40, -40, -40, -40, -40, -40, -40,
  -40, -40, -40, -40, -40, -40, -40, -40,
  -40, -40, -40, -40, -40, -40, -40, -40,
  -40, -40, -40, -40, -40, -40, -40, -40,
  -40, -40, -40, -40, -40, -40, -40, -40,
  -40, -40, -40, -40, -40, -40, -40, -40,
  -20, -20, -20, -20, -20, -20, -20, -20,
  -10,   0,  10, -20,   0, -20,  10,   0,
};

constexpr int kingEndTable[64] = {
  -5, -5, -5, -5, -5, -5, -5, -5,
  -5,  0,  0,  0,  0,  0,  0, -5,
  -5,  0,  5,  5,  5,  5,  0, -5,
  -5,  0,  5, 10, 10,  5,  0, -5,
  -5,  0,  5, 10, 10,  5,  0, -5,
  -5,  0,  5,  5,  5,  5,  0, -5,
  -5,  0,  0,  0,  0,  0,  0, -5,
  -5, -5, -5, -5, -5, -5, -5, -5,
};

constexpr int kingsideShield[64] = {
  0, 0, 0, 0, 0,  0,  0,  0,
  0, 0, 0, 0, 0,  0,  0,  0,
  0, 0, 0, 0, 0,  0,  0,  0,
  0, 0, 0, 0, 0,  0,  0,  0,
  0, 0, 0, 0, 0,  5,  5,  5,
  0, 0, 0, 0, 0, 10, 10, 10,
  0, 0, 0, 0, 0, 20, 20, 20,
  0, 0, 0, 0, 0,  0,  0,  0,
};

constexpr int queensideShield[64] = {
   0,  0,  0, 0, 0, 0, 0, 0,
   0,  0,  0, 0, 0, 0, 0, 0,
   0,  0,  0, 0, 0, 0, 0, 0,
   0,  0,  0, 0, 0, 0, 0, 0,
   5,  5,  5, 0, 0, 0, 0, 0,
  10, 10, 10, 0, 0, 0, 0, 0,
  20, 20, 20, 0, 0, 0, 0, 0,
   0,  0,  0, 0, 0, 0, 0, 0,
};
// clang-format on

constexpr int DoubledPawnPenalty = 5;
constexpr int IsolatedPawnPenalty = 30;
constexpr int IsolatedOpposedPawnPenalty = 20;  // an enemy pawn shares the file
constexpr int PassedPawnFactor = 2;             // times the pawn's square value

constexpr int WhiteIndex = 0;
constexpr int BlackIndex = 1;

// 0x88 square to base-table index; only meaningful for on-board squares.
constexpr int squareIndex(int square) { return (7 - rankOf(square)) * 8 + fileOf(square); }
// Base-table index of the same file on the mirrored rank: black reads its values there.
constexpr int mirrorIndex(int k) { return (7 - k / 8) * 8 + k % 8; }

// The working tables: [colour index][piece type][0x88 square]. Row 0 and row 7 stay
// zero, so a captured entry (code 0) adds nothing wherever it last stood.
int pieceSquare[2][8][128];

int minorMaterial(const Board& board, int colour) {
  int total = 0;
  for (int e = 0; e < PieceSlots; ++e) {
    const int code = board.pieces[e].code;
    const int type = pieceType(code);
    if (pieceColour(code) == colour && type >= Bishop && type <= Queen) total += pieceValue[type];
  }
  return total;
}

// Square of the king of colour, or -1 when its reference is not a live king.
int kingSquare(const Board& board, int colour) {
  const int entry = colour == White ? board.whiteKing : board.blackKing;
  if (entry < 0 || entry >= PieceSlots) return -1;
  const PieceEntry& king = board.pieces[entry];
  return king.code == colour + King ? king.square : -1;
}

// King table and pawn shield for one colour, judged by the opponent's material.
void prepareKing(const Board& board, int colour) {
  const bool white = colour == White;
  const int c = white ? WhiteIndex : BlackIndex;
  const bool endgame = minorMaterial(board, opponentOf(colour)) <= EndgameMaterial;
  const int home = white ? 0 : 7;
  const int king = kingSquare(board, colour);
  const int* shield = nullptr;
  if (!endgame && king >= 0 && rankOf(king) == home) {
    if (fileOf(king) >= 5) shield = kingsideShield;
    if (fileOf(king) <= 2) shield = queensideShield;
  }
  for (int sq = 0; sq < 128; ++sq) {
    if (!onBoard(sq)) continue;
    const int k = white ? squareIndex(sq) : mirrorIndex(squareIndex(sq));
    pieceSquare[c][King][sq] += endgame ? kingEndTable[k] : kingMiddleTable[k];
    if (shield != nullptr) pieceSquare[c][Pawn][sq] += shield[k];
  }
}

// Doubled, isolated and passed terms for the pawns of one colour, with own and
// opposing file counts indexed by file + 1 (the edge counters stay 0).
int pawnTerms(const std::int8_t* own, const std::int8_t* opp, const int* pawnSquares, int pawnCount,
              const int* pawnValue) {
  int score = 0;
  for (int p = 0; p < pawnCount; ++p) {
    const int sq = pawnSquares[p];
    const int f = fileOf(sq) + 1;
    if (own[f] > 1) score -= DoubledPawnPenalty;
    if (own[f - 1] == 0 && own[f + 1] == 0)
      score -= opp[f] != 0 ? IsolatedOpposedPawnPenalty : IsolatedPawnPenalty;
    if (opp[f - 1] == 0 && opp[f] == 0 && opp[f + 1] == 0)
      score += PassedPawnFactor * pawnValue[sq];
  }
  return score;
}

}  // namespace

void prepareEvaluation(const Board& board) {
  for (auto& colour : pieceSquare)
    for (auto& row : colour)
      for (int& value : row) value = 0;
  for (int sq = 0; sq < 128; ++sq) {
    if (!onBoard(sq)) continue;
    const int k = squareIndex(sq);
    const int m = mirrorIndex(k);
    pieceSquare[WhiteIndex][Pawn][sq] = pieceValue[Pawn] + pawnTable[k];
    pieceSquare[BlackIndex][Pawn][sq] = pieceValue[Pawn] + pawnTable[m];
    pieceSquare[WhiteIndex][Bishop][sq] = pieceValue[Bishop] + minorTable[k];
    pieceSquare[BlackIndex][Bishop][sq] = pieceValue[Bishop] + minorTable[m];
    pieceSquare[WhiteIndex][Knight][sq] = pieceValue[Knight] + minorTable[k];
    pieceSquare[BlackIndex][Knight][sq] = pieceValue[Knight] + minorTable[m];
    for (int c : {WhiteIndex, BlackIndex}) {
      pieceSquare[c][Rook][sq] = pieceValue[Rook];
      pieceSquare[c][Queen][sq] = pieceValue[Queen];
      pieceSquare[c][King][sq] = pieceValue[King];
    }
  }
  prepareKing(board, White);
  prepareKing(board, Black);
}

int evaluate(const Board& board, int side) {
  // The score is computed from white's side and turned for black: every term
  // of one colour has its exact negative for the other.
  std::int8_t files[2][10] = {};
  int pawnSquares[2][PieceSlots];
  int pawnCount[2] = {0, 0};
  int score = 0;
  for (int e = 0; e < PieceSlots; ++e) {
    const PieceEntry& entry = board.pieces[e];
    const int code = entry.code;
    if (code == 0) continue;
    const int c = (code & White) != 0 ? WhiteIndex : BlackIndex;
    const int type = pieceType(code);
    const int value = pieceSquare[c][type][entry.square];
    score += c == WhiteIndex ? value : -value;
    if (type == Pawn) {
      ++files[c][fileOf(entry.square) + 1];
      pawnSquares[c][pawnCount[c]++] = entry.square;
    }
  }
  score += pawnTerms(files[WhiteIndex], files[BlackIndex], pawnSquares[WhiteIndex],
                     pawnCount[WhiteIndex], pieceSquare[WhiteIndex][Pawn]);
  score -= pawnTerms(files[BlackIndex], files[WhiteIndex], pawnSquares[BlackIndex],
                     pawnCount[BlackIndex], pieceSquare[BlackIndex][Pawn]);
  return side == Black ? -score : score;
}

}  // namespace corvane
