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
