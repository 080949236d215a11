// What the full search learns about moves while it searches, per thread: the
// butterfly history (side, from, to), the capture history (piece, to, victim),
// the continuation history (the move one or two plies back, then piece and
// to) and the counter move of each previous move. Move ordering reads them;
// the search's cutoffs write them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/full/parameters.h"
#include "engine/full/position.h"

namespace corvane::full {

using ContinuationTable = std::int16_t[16][64];

struct Histories {
  std::int16_t butterfly[2][64][64];
  std::int16_t capture[16][64][8];
  Move counter[16][64];
  ContinuationTable continuation[16][64];

  void clear() {
    std::memset(butterfly, 0, sizeof(butterfly));
    std::memset(capture, 0, sizeof(capture));
    std::memset(counter, 0, sizeof(counter));
    std::memset(continuation, 0, sizeof(continuation));
  }

  // A cutoff by the quiet move best at depth, after the move previous (none
  // at the root or after a null move) by previousPiece: best becomes its
  // counter move, best gains and the other quiet moves tried (quiets, best
  // among them) lose, in the butterfly table and in the continuations after
  // the moves one and two plies back (null where there was no move).
  void quietCutoff(const Position& pos, Move best, const Move* quiets, int count, int depth,
                   Move previous, int previousPiece, ContinuationTable* back1,
                   ContinuationTable* back2) {
    const int us = pos.sideToMove();
    const int reward = bonus(depth);
    if (previous) counter[previousPiece][previous.to()] = best;
    for (int i = 0; i < count; ++i) {
      const Move m = quiets[i];
      const int b = m == best ? reward : -reward;
      const int piece = pos.movedPiece(m);
      update(butterfly[us][m.from()][m.to()], b);
      if (back1) update((*back1)[piece][m.to()], b);
      if (back2) update((*back2)[piece][m.to()], b);
    }
  }

  // A cutoff by best at depth: it gains and the other captures tried lose.
  void captureCutoff(const Position& pos, Move best, const Move* captures, int count, int depth) {
    const int reward = bonus(depth);
    for (int i = 0; i < count; ++i) {
      const Move m = captures[i];
      update(capture[pos.movedPiece(m)][m.to()][pos.capturedType(m)], m == best ? reward : -reward);
    }
  }

  // A quiet move's learnt score: its butterfly entry and its continuations
  // after the moves one and two plies back.
  int quiet(int side, int piece, Move m, const ContinuationTable& back1,
            const ContinuationTable& back2) const {
    return butterfly[side][m.from()][m.to()] + back1[piece][m.to()] + back2[piece][m.to()];
  }

  // The reward of a cutoff at depth (the penalty of the moves tried before it).
  static int bonus(int depth) {
    return std::min(HistoryBonusCap,
                    HistoryBonusQuadratic * depth * depth + HistoryBonusLinear * depth);
  }

  // Moves entry towards +-HistoryMax by bonus, less the nearer it already is.
  static void update(std::int16_t& entry, int bonus) {
    int v = entry;
    v += bonus - v * std::abs(bonus) / HistoryMax;
    entry = static_cast<std::int16_t>(std::clamp(v, -HistoryMax, HistoryMax));
  }
};

}  // namespace corvane::full
