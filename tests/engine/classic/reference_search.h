// A deliberately plain search and evaluation written straight from the rules,
// with no speed work, on the same Board API. The engine must agree with it move
// for move, score for score and node for node.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "board/board.h"
#include "board/types.h"

namespace corvane::testing {

// Negamax alpha-beta that plays its moves on the caller's board and takes each one back, so the
// board must outlive this object. Scores are seen from the side passed in. buildTables fixes the
// square values for the root position, evaluate reads them at the leaves, and cutoffs feed the
// history that orderingScore reads.
class ReferenceSearch {
 public:
  explicit ReferenceSearch(Board& board)
      : board_(board), lists_(MaxSearchPly + 1), history_(65536) {
    buildTables();
  }

  // Clears history, rebuilds the tables and searches the root; returns the score.
  int run(int side, int maxDepth) {
    for (auto& h : history_) h = 0;
    nodes = 0;
    best = Move();
    maxDepth_ = maxDepth;
    buildTables();
    // The window is wider than the mate score of 299900, so even a move that loses to mate raises
    // alpha, and best is set whenever a legal move exists.
    return alphaBeta(side, maxDepth, -300000, 300000);
  }

  // One search with the given window and root depth, keeping history and node
  // count from earlier calls (the tables are rebuilt for the board as it is).
  int search(int side, int depth, int alpha, int beta, int maxDepth) {
    // maxDepth must not be below depth: their difference is the shift for the history bonus, and
    // best changes only where the two are equal.
    maxDepth_ = maxDepth;
    buildTables();
    return alphaBeta(side, depth, alpha, beta);
  }

  // Uses the tables of the last build, however far the pieces have moved since. The first pass
  // must count both sides' pawns before the second can judge them. Files are stored as 1 to 8, so
  // the empty columns 0 and 9 serve as neighbours of the a- and h-files.
  int evaluate(int side) const {
    const int s = side == Black ? 1 : 0;
    const int o = 1 - s;
    int count[2][10] = {};
    int score = 0;
    for (int e = 0; e < 32; ++e) {
      const PieceEntry& p = board_.pieces[e];
      if (pieceColour(p.code) == side) {
        score += table_[s][pieceType(p.code)][p.square];
        if (pieceType(p.code) == Pawn) count[s][fileOf(p.square) + 1]++;
      } else {
        // An entry of piece type 0 adds nothing here, since row 0 of the tables stays zero.
        score -= table_[o][pieceType(p.code)][p.square];
        if (pieceType(p.code) == Pawn) count[o][fileOf(p.square) + 1]++;
      }
    }
    for (int e = 0; e < 32; ++e) {
      const PieceEntry& p = board_.pieces[e];
      if (pieceType(p.code) != Pawn) continue;
      const int f = fileOf(p.square) + 1;
      if (pieceColour(p.code) == side) {
        if (count[s][f] > 1) score -= 5;
        if (count[s][f - 1] == 0 && count[s][f + 1] == 0) score -= count[o][f] ? 20 : 30;
        if (count[o][f - 1] == 0 && count[o][f] == 0 && count[o][f + 1] == 0)
          score += 2 * table_[s][Pawn][p.square];
      } else {
        if (count[o][f] > 1) score += 5;
        if (count[o][f - 1] == 0 && count[o][f + 1] == 0) score += count[s][f] ? 20 : 30;
        if (count[s][f - 1] == 0 && count[s][f] == 0 && count[s][f + 1] == 0)
          score -= 2 * table_[o][Pawn][p.square];
      }
    }
    return score;
  }

  std::int64_t historyAt(int fromTo) const { return history_[fromTo]; }

  std::int64_t nodes = 0;
  Move best;

 private:
  // Pawn takes queen scores (50 - 1) * 32 = 1568, king takes pawn (10 - 6) * 32 = 128. History is
  // returned unscaled, so a counter above 32 passes a quiet promotion and one above 128 the
  // weakest capture.
  int orderingScore(Move m) const {
    const std::uint32_t w = m.word();
    const int captured = (w >> 16) & 15;
    const int moverType = (w >> 20) & 7;
    if (captured != 0) {
      int score = (10 * captured - moverType) * 32;
      return score < 128 ? 128 : score;
    }
    if (w & MovePromotion) return 32;
    return static_cast<int>(history_[w & 0xFFFF]);
  }

  int alphaBeta(int side, int depth, int alpha, int beta) {
    nodes++;
    if (depth == 0) return evaluate(side);
    const int other = side == 32 ? 64 : 32;
    MoveList& list = lists_[depth];
    list.count = 0;
    board_.generate(side, list);
    const int n = list.count;
    if (n == 0) return board_.inCheck(side) ? -299900 : 0;
    for (int i = n - 1; i >= 0; --i) {
      // Moves are tried from the end of the list. The first five turns swap the best remaining
      // move into place and the rest are taken as they then stand: with n = 20, i = 19 to 15
      // choose, 14 to 0 do not. On equal scores >= keeps the highest index, and changing that
      // would change the node counts.
      if (i >= n - 5 && i > 0) {
        int bestAt = 0;
        for (int j = 0; j <= i; ++j)
          if (orderingScore(list.entries[j]) >= orderingScore(list.entries[bestAt])) bestAt = j;
        if (bestAt != i) {
          Move t = list.entries[i];
          list.entries[i] = list.entries[bestAt];
          list.entries[bestAt] = t;
        }
      }
      const Move m = list.entries[i];
      board_.makeMove(m);
      if (board_.inCheck(side)) {
        board_.unmakeMove(m);
        // count shrinks to the number of legal moves while n keeps the loop's bounds; zero at the
        // end means mate or stalemate.
        list.count--;
        continue;
      }
      const int score = -alphaBeta(other, depth - 1, -beta, -alpha);
      board_.unmakeMove(m);
      if (score > alpha) {
        alpha = score;
        if (depth == maxDepth_) best = m;
      }
      if (alpha >= beta) {
        // Counters are signed 32-bit and stop at their maximum rather than overflow.
        std::int64_t& h = history_[m.word() & 0xFFFF];
        // With maxDepth_ 6, a cutoff at depth 1 adds 2^5 = 32 and one at depth 5 adds 2.
        h = std::min<std::int64_t>(h + (std::int64_t{1} << (maxDepth_ - depth)), INT32_MAX);
        return beta;
      }
    }
    if (list.count > 0) return alpha;
    return board_.inCheck(side) ? -299900 : 0;
  }

  void buildTables() {
    static const int pawnT[64] = {0, 0, 0,  0,   0,   0,  0, 0,  5, 10, 15, 20, 20, 15, 10, 5,
                                  4, 8, 12, 16,  16,  12, 8, 4,  3, 6,  9,  12, 12, 9,  6,  3,
                                  2, 4, 6,  8,   8,   6,  4, 2,  1, 3,  3,  4,  4,  3,  20, 1,
                                  0, 0, 0,  -20, -20, 20, 0, 20, 0, 0,  0,  0,  0,  0,  0,  0};
    static const int minorT[64] = {-10, -10, -10, -10, -10, -10, -10, -10, -10, 0,   0,   0,   0,
                                   0,   0,   -10, -10, 0,   5,   5,   5,   5,   0,   -10, -10, 0,
                                   5,   10,  10,  5,   0,   -10, -10, 0,   5,   10,  10,  5,   0,
                                   -10, -10, 0,   5,   5,   5,   5,   0,   -10, -10, 0,   0,   0,
                                   0,   0,   0,   -10, -20, -20, -20, -20, -20, -20, -20, -20};
    static const int kingEndT[64] = {
        -5, -5, -5, -5, -5, -5, -5, -5, -5, 0,  0,  0,  0,  0,  0,  -5, -5, 0,  5,  5, 5, 5,
        0,  -5, -5, 0,  5,  10, 10, 5,  0,  -5, -5, 0,  5,  10, 10, 5,  0,  -5, -5, 0, 5, 5,
        5,  5,  0,  -5, -5, 0,  0,  0,  0,  0,  0,  -5, -5, -5, -5, -5, -5, -5, -5, -5};
    auto kingMiddle = [](int k) {
      if (k < 48) return -40;
      if (k < 56) return -20;
      static const int rank1[8] = {-10, 0, 10, -20, 0, -20, 10, 0};
      return rank1[k - 56];
    };
    // Shield by rank from the king's side: 2nd rank 20, 3rd 10, 4th 5; files f-h or a-c.
    auto shield = [](int k, bool kingside) {
      const int file = k % 8;
      if (kingside ? file < 5 : file > 2) return 0;
      const int rank = 8 - k / 8;  // 1..8
      return rank == 2 ? 20 : rank == 3 ? 10 : rank == 4 ? 5 : 0;
    };
    int material[2] = {0, 0};  // [white, black]
    for (int e = 0; e < 32; ++e) {
      const int code = board_.pieces[e].code;
      const int t = pieceType(code);
      const int v = t == 2 ? 300 : t == 3 ? 310 : t == 4 ? 500 : t == 5 ? 900 : 0;
      if (pieceColour(code) == White) material[0] += v;
      if (pieceColour(code) == Black) material[1] += v;
    }
    for (auto& c : table_)
      for (auto& t : c)
        for (int& v : t) v = 0;
    const int wk = board_.pieces[board_.whiteKing].square;
    const int bk = board_.pieces[board_.blackKing].square;
    for (int sq = 0; sq < 128; ++sq) {
      if (sq & 0x88) continue;
      // k runs from a8 = 0 to h1 = 63, and m mirrors the ranks for black. For e4, sq 52, k is 36
      // and m is 28: a white pawn there is worth 80 + 8, a black one 80 + 12.
      const int k = (7 - sq / 16) * 8 + sq % 16;
      const int m = (7 - k / 8) * 8 + k % 8;
      const int idx[2] = {k, m};
      for (int c = 0; c < 2; ++c) {
        const int i = idx[c];
        table_[c][1][sq] = 80 + pawnT[i];
        table_[c][2][sq] = 300 + minorT[i];
        table_[c][3][sq] = 310 + minorT[i];
        table_[c][4][sq] = 500;
        table_[c][5][sq] = 900;
        const int oppMaterial = material[1 - c];
        const int kingSq = c == 0 ? wk : bk;
        const int homeRank = c == 0 ? 0 : 7;
        // Pawns and kings do not count as material, and exactly 1400 still picks the endgame
        // table. Only the other branch adds a shield: with white's king on g1, a pawn on g2 is
        // worth 80 + 0 + 20.
        if (oppMaterial <= 1400) {
          table_[c][6][sq] = 10000 + kingEndT[i];
        } else {
          table_[c][6][sq] = 10000 + kingMiddle(i);
          if (kingSq / 16 == homeRank && kingSq % 16 >= 5) table_[c][1][sq] += shield(i, true);
          if (kingSq / 16 == homeRank && kingSq % 16 <= 2) table_[c][1][sq] += shield(i, false);
        }
      }
    }
  }

  Board& board_;
  std::vector<MoveList> lists_;
  std::vector<std::int64_t> history_;
  int table_[2][7][128] = {};
  int maxDepth_ = 1;
};

}  // namespace corvane::testing
