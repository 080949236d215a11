#include "engine/full/nnue/network.h"

#include <algorithm>

namespace corvane::full {

namespace {

void addInput(std::int16_t* sums, const std::int16_t* weights) {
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
      const std::int16_t *g = row(gone[0]), *a = row(added[0]);
      for (int j = 0; j < NetHidden; ++j) out[j] = static_cast<std::int16_t>(in[j] - g[j] + a[j]);
    } else if (goneCount == 2 && addedCount == 1) {
      const std::int16_t *g = row(gone[0]), *h = row(gone[1]), *a = row(added[0]);
      for (int j = 0; j < NetHidden; ++j)
        out[j] = static_cast<std::int16_t>(in[j] - g[j] - h[j] + a[j]);
    } else {
      std::copy(in, in + NetHidden, out);
      for (int i = 0; i < goneCount; ++i) subInput(out, row(gone[i]));
      for (int i = 0; i < addedCount; ++i) addInput(out, row(added[i]));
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
    for (int j = 0; j < NetHidden; j += Lanes) {
      for (int k = 0; k < Lanes; ++k) {
        const int v = std::clamp<int>(sums[j + k], 0, NetQA);
        parts[k] += static_cast<float>(v * v) * weights[j + k];
      }
    }
  }
  const float total = ((parts[0] + parts[1]) + (parts[2] + parts[3])) +
                      ((parts[4] + parts[5]) + (parts[6] + parts[7]));
  const float score = (total / (NetQA * NetQA) + w_->outputBias[bucket]) * NetScale;
  return static_cast<int>(std::clamp<float>(score, -NetScoreLimit, NetScoreLimit));
}

int Network::evaluate(const Position& pos) const {
  Accumulator acc;
  refresh(pos, acc);
  return evaluate(acc, pos);
}

}  // namespace corvane::full
