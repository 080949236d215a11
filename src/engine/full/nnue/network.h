// The full search's learnt evaluation: a network of one hidden layer, seen
// from each side. Every piece on a square is one input; each side's view
// (its own pieces first, its board turned so that it plays up and, when its
// king is on the queen's side, mirrored so that the king stands on the
// king's side) feeds the same hidden layer, whose sums are kept up to date
// move by move (an accumulator), only for the positions evaluated
// (LazyAccumulators), through the kernels the processor runs best
// (kernels.h). The output reads the side to move's half and the other side's
// half through a squared clipped activation, in floats, with one set of
// output weights per count of pieces on the board. Weights are trained by
// corvane-nettrain and built into the program from the network file
// (network_file.h, default.cvn).
#pragma once

#include <algorithm>
#include <cstdint>
#include <tuple>

#include "engine/full/position.h"
#include "engine/full/score.h"

namespace corvane::full {

// The architecture's numbers: the file's header carries them and its hash
// covers them, so that a file of another shape is refused, not misread.
constexpr int NetInputs = 768;  // colour (own, other) x six types x 64 squares
constexpr int NetHidden = 256;
// Sets of input weights chosen by the own king's square (one: no king buckets).
constexpr int NetInputBuckets = 1;
// How pieces become inputs: 1, the colour-type-square scheme of netInput, each
// view turned and mirrored by its king, through a squared clipped activation.
constexpr int NetFeatureScheme = 1;
// Hidden sums are fixed-point, NetQA per unit; the output layer is in floats,
// whose small weights 16-bit steps would blur.
constexpr int NetQA = 255;
// Centipawns per unit of the network's output (the logistic's scale in training).
constexpr int NetScale = 400;
// The evaluation stays below mate scores, whatever the weights.
constexpr int NetScoreLimit = MateInMaxPly - 1;

constexpr int NetOutputBuckets = 8;
// Whether view's board is mirrored file for file, by its king's square.
constexpr bool netMirrored(int ownKing) { return (ownKing & 7) < 4; }
// The input of a piece (colour, type Pawn..King) on square s as view sees it.
constexpr int netInput(int view, bool mirrored, int colour, int type, int s) {
  return (colour == view ? 0 : 384) + (type - 1) * 64 +
         ((view == WhiteSide ? s : s ^ 56) ^ (mirrored ? 7 : 0));
}
// The output weights used with this many pieces (kings included) on the board.
constexpr int netBucket(int pieces) {
  return pieces <= 2 ? 0 : std::min(NetOutputBuckets - 1, (pieces - 2) / 4);
}

struct NetworkWeights {
  std::int16_t input[NetInputBuckets * NetInputs][NetHidden];
  std::int16_t hiddenBias[NetHidden];
  float output[NetOutputBuckets][2][NetHidden];  // [b][0]: the side to move's half
  float outputBias[NetOutputBuckets];

  // The arrays in the file's order: the one list the reader, the writer and
  // the architecture's hash walk.
  static constexpr auto Arrays =
      std::make_tuple(&NetworkWeights::input, &NetworkWeights::hiddenBias, &NetworkWeights::output,
                      &NetworkWeights::outputBias);
};

// The network built into the program (network_file.h).
const NetworkWeights& embeddedNetwork();

// Both views' hidden sums.
struct alignas(64) Accumulator {
  std::int16_t view[2][NetHidden];
};

struct NetKernels;
// The kernels the engine runs (kernels.h).
const NetKernels& netKernels();

class Network {
 public:
  explicit Network(const NetworkWeights& weights = embeddedNetwork(),
                   const NetKernels& kernels = netKernels())
      : w_(&weights), k_(&kernels) {}

  // The sums of pos, from nothing.
  void refresh(const Position& pos, Accumulator& acc) const;
  // The sums of after from those of before, by the pieces that differ.
  void update(const Position& before, const Accumulator& from, const Position& after,
              Accumulator& to) const;
  // The score of the position whose sums acc holds, for its side to move, in centipawns.
  int evaluate(const Accumulator& acc, const Position& pos) const;
  int evaluate(const Position& pos) const;

 private:
  void refreshView(const Position& pos, int view, Accumulator& acc) const;

  const NetworkWeights* w_;
  const NetKernels* k_;
};

// The sums along a line of positions (line[0] the root), brought up to date
// only when a position is evaluated: a move marks its position's sums stale,
// and an evaluation updates forward from the last current sums before it, so
// that a position cut off unevaluated (by the table, by pruning) costs no
// update. The sums are those of move-by-move updates, exactly.
template <int Plies>
class LazyAccumulators {
 public:
  void reset(const Network& net, const Position& root) {
    net.refresh(root, sums_[0]);
    current_[0] = true;
  }
  // line[ply] has been set anew from line[ply - 1] (a move or a null move).
  void stale(int ply) { current_[ply] = false; }
  const Accumulator& at(const Network& net, const Position* line, int ply) {
    int from = ply;
    while (!current_[from]) --from;
    for (; from < ply; ++from) {
      net.update(line[from], sums_[from], line[from + 1], sums_[from + 1]);
      current_[from + 1] = true;
    }
    return sums_[ply];
  }

 private:
  Accumulator sums_[Plies];
  bool current_[Plies] = {};
};

}  // namespace corvane::full
