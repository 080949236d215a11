/*
 * Evaluates a position with a neural network whose hidden layer is seen from both sides. An
 * Accumulator holds, for each view, the bias plus the input weights of the pieces on the board.
 * refresh builds these sums from nothing, update carries them from one position to another, and
 * evaluate turns them into a score, taking the side to move's view first.
 */
#include "engine/full_network.h"

#include <algorithm>

namespace corvane::full {

namespace {

void addInput(std::int16_t* sums, const std::int16_t* weights) {
  // Sums wrap in 16 bits, so adding and later subtracting the same weights gives back the exact
  // sum, in whatever order.
  for (int j = 0; j < NetHidden; ++j) sums[j] = static_cast<std::int16_t>(sums[j] + weights[j]);
}
void subInput(std::int16_t* sums, const std::int16_t* weights) {
  for (int j = 0; j < NetHidden; ++j) sums[j] = static_cast<std::int16_t>(sums[j] - weights[j]);
}

}  // namespace

void Network::refreshView(const Position& pos, int view, Accumulator& acc) const {
  const bool mirrored = netMirrored(pos.kingSquare(view));
  std::copy(w_->hiddenBias, w_->hiddenBias + NetHidden, acc.view[view]);
  for (int colour = 0; colour < 2; ++colour) {
    for (int type = Pawn; type <= King; ++type) {
      for (Bitboard b = pos.pieces(colour, type); b;) {
        addInput(acc.view[view], w_->input[netInput(view, mirrored, colour, type, popLowest(b))]);
      }
    }
  }
}

void Network::refresh(const Position& pos, Accumulator& acc) const {
  for (int view = 0; view < 2; ++view) refreshView(pos, view, acc);
}

// from must hold the sums of before, and to must be another accumulator, since std::copy does not
// allow a target that starts inside its source.
void Network::update(const Position& before, const Accumulator& from, const Position& after,
                     Accumulator& to) const {
  for (int view = 0; view < 2; ++view) {
    const bool mirrored = netMirrored(after.kingSquare(view));
    // A king crossing the middle turns its whole view over.
    if (mirrored != netMirrored(before.kingSquare(view))) {
      refreshView(after, view, to);
      continue;
    }
    std::copy(from.view[view], from.view[view] + NetHidden, to.view[view]);
    for (int colour = 0; colour < 2; ++colour) {
      for (int type = Pawn; type <= King; ++type) {
        // Comparing the boards covers captures, castling and promotions alike: a rook taking a
        // knight costs each view one subtraction and one addition for the rook, and one
        // subtraction for the knight.
        const Bitboard old = before.pieces(colour, type), now = after.pieces(colour, type);
        if (old == now) continue;
        for (Bitboard gone = old & ~now; gone;) {
          subInput(to.view[view],
                   w_->input[netInput(view, mirrored, colour, type, popLowest(gone))]);
        }
        for (Bitboard added = now & ~old; added;) {
          addInput(to.view[view],
                   w_->input[netInput(view, mirrored, colour, type, popLowest(added))]);
        }
      }
    }
  }
}

int Network::evaluate(const Accumulator& acc, const Position& pos) const {
  const int us = pos.sideToMove();
  const int bucket = netBucket(bitCount(pos.occupied()));
  // Eight running sums in a fixed order: the compiler may pack them, and the
  // result is the same on every build.
  constexpr int Lanes = 8;
  float parts[Lanes] = {};
  for (int half = 0; half < 2; ++half) {
    const std::int16_t* sums = acc.view[half == 0 ? us : us ^ 1];
    const float* weights = w_->output[bucket][half];
    // NetHidden must be a multiple of Lanes, or the inner loop would run past the sums.
    for (int j = 0; j < NetHidden; j += Lanes) {
      for (int k = 0; k < Lanes; ++k) {
        const int v = std::clamp<int>(sums[j + k], 0, NetQA);
        parts[k] += static_cast<float>(v * v) * weights[j + k];
      }
    }
  }
  const float total = ((parts[0] + parts[1]) + (parts[2] + parts[3])) +
                      ((parts[4] + parts[5]) + (parts[6] + parts[7]));
  // The clamped sums were squared, so dividing by NetQA squared maps a full one to 1. The cast
  // drops the fraction towards zero.
  return static_cast<int>((total / (NetQA * NetQA) + w_->outputBias[bucket]) * NetScale);
}

int Network::evaluate(const Position& pos) const {
  Accumulator acc;
  refresh(pos, acc);
  return evaluate(acc, pos);
}

}  // namespace corvane::full
