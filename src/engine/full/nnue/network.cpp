/*
 * Turns a position into hidden sums and the sums into a centipawn score. refreshView builds one
 * view from the bias and a row per piece; update reaches the same sums from an earlier position by
 * the pieces that differ, and falls back to refreshView where a view turns over. All sums go
 * through the kernel table k_, and evaluate reads the two halves with the side to move first.
 */
#include "engine/full/nnue/network.h"

#include <algorithm>

#include "engine/full/nnue/kernels.h"

namespace corvane::full {

void Network::refreshView(const Position& pos, int view, Accumulator& acc) const {
  const bool mirrored = netMirrored(pos.kingSquare(view));
  // One row per occupied square at most, so 64 pointers always suffice.
  const std::int16_t* rows[64];
  int count = 0;
  for (int colour = 0; colour < 2; ++colour) {
    for (int type = Pawn; type <= King; ++type) {
      for (Bitboard b = pos.pieces(colour, type); b;)
        rows[count++] = w_->input[netInput(view, mirrored, colour, type, popLowest(b))];
    }
  }
  k_->refresh(acc.view[view], w_->hiddenBias, rows, count);
}

void Network::refresh(const Position& pos, Accumulator& acc) const {
  for (int view = 0; view < 2; ++view) refreshView(pos, view, acc);
}

// Comparing bitboards needs no knowledge of the move, so en passant and promotion need no case of
// their own. The positions must be at most one move apart, since each list stops at two changes.
void Network::update(const Position& before, const Accumulator& from, const Position& after,
                     Accumulator& to) const {
  // The pieces that left a square and those that arrived: at most two each
  // (a capture, castling, a promotion).
  constexpr int MaxChanges = 2;
  struct Change {
    int colour, type, square;
  };
  Change gone[MaxChanges], added[MaxChanges];
  int goneCount = 0, addedCount = 0;
  for (int colour = 0; colour < 2; ++colour) {
    for (int type = Pawn; type <= King; ++type) {
      const Bitboard old = before.pieces(colour, type), now = after.pieces(colour, type);
      if (old == now) continue;
      for (Bitboard b = old & ~now; b && goneCount < MaxChanges;)
        gone[goneCount++] = {colour, type, popLowest(b)};
      for (Bitboard b = now & ~old; b && addedCount < MaxChanges;)
        added[addedCount++] = {colour, type, popLowest(b)};
    }
  }
  for (int view = 0; view < 2; ++view) {
    const bool mirrored = netMirrored(after.kingSquare(view));
    // A king crossing the middle turns its whole view over.
    if (mirrored != netMirrored(before.kingSquare(view))) {
      // With the king going from file 3 to file 4, mirroring ends and every input index of this
      // view changes, so no difference of rows would do. The other view is still updated by its
      // changes.
      refreshView(after, view, to);
      continue;
    }
    auto row = [&](const Change& c) {
      return w_->input[netInput(view, mirrored, c.colour, c.type, c.square)];
    };
    const std::int16_t* in = from.view[view];
    std::int16_t* out = to.view[view];
    // The usual moves in one pass each; anything else a step at a time.
    if (goneCount == 1 && addedCount == 1) {
      // A quiet move, or a promotion without capture: the pawn's row goes and the new piece's row
      // comes.
      k_->move(in, out, row(gone[0]), row(added[0]));
    } else if (goneCount == 2 && addedCount == 1) {
      // Both gone rows are subtracted, so it does not matter which is the mover and which the
      // victim.
      k_->capture(in, out, row(gone[0]), row(gone[1]), row(added[0]));
    } else {
      // Castling with both pieces moving lands here with two of each; a null move changes no piece
      // and is just the copy.
      std::copy(in, in + NetHidden, out);
      for (int i = 0; i < goneCount; ++i) k_->subtract(out, row(gone[i]));
      for (int i = 0; i < addedCount; ++i) k_->add(out, row(added[i]));
    }
  }
}

int Network::evaluate(const Accumulator& acc, const Position& pos) const {
  const int us = pos.sideToMove();
  const int bucket = netBucket(bitCount(pos.occupied()));
  const float total = k_->output(acc.view[us], acc.view[us ^ 1], w_->output[bucket][0]);
  // The squares carry a factor of 255 * 255 = 65025, divided out here. With a total of 32512.5 and
  // no bias the output is 0.5, or 200 centipawns.
  const float score = (total / (NetQA * NetQA) + w_->outputBias[bucket]) * NetScale;
  return static_cast<int>(std::clamp<float>(score, -NetScoreLimit, NetScoreLimit));
}

int Network::evaluate(const Position& pos) const {
  Accumulator acc;
  refresh(pos, acc);
  return evaluate(acc, pos);
}

}  // namespace corvane::full
