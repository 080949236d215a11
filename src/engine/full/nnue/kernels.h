// The network's inner loops, one table per instruction set: the generic loops,
// AVX2 and AVX-512, each compiled in its own file for its target and picked
// once, at start-up, by what the processor offers (board/processor.h) or by
// CORVANE_KERNELS=generic|avx2|avx512 in the environment. Every table gives
// the generic results exactly: the hidden sums are 16-bit and wrap alike
// whatever the order, and the output layer keeps eight running sums in the
// generic order, multiplies and adds rounded one by one (no fused
// multiply-add) and combines the eight as the same tree, so a search counts
// the same nodes on every processor.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/full/nnue/network.h"

namespace corvane::full {

// Rows and sums are NetHidden long.
struct NetKernels {
  const char* name;
  void (*add)(std::int16_t* sums, const std::int16_t* row);
  void (*subtract)(std::int16_t* sums, const std::int16_t* row);
  // out = in - off + on: a piece moves.
  void (*move)(const std::int16_t* in, std::int16_t* out, const std::int16_t* off,
               const std::int16_t* on);
  // out = in - off - taken + on: a piece moves and takes.
  void (*capture)(const std::int16_t* in, std::int16_t* out, const std::int16_t* off,
                  const std::int16_t* taken, const std::int16_t* on);
  // out = bias + the count rows.
  void (*refresh)(std::int16_t* out, const std::int16_t* bias, const std::int16_t* const* rows,
                  int count);
  // The output layer before its bias and scale: the clipped squares of own
  // then of other, each times its weight (weights[0..NetHidden) for own, the
  // next NetHidden for other).
  float (*output)(const std::int16_t* own, const std::int16_t* other, const float* weights);
};

// The output layer's eight running sums, combined in the one fixed order.
inline float combineLanes(const float (&parts)[8]) {
  return ((parts[0] + parts[1]) + (parts[2] + parts[3])) +
         ((parts[4] + parts[5]) + (parts[6] + parts[7]));
}

const NetKernels& genericKernels();
// Null when this build has no such version or the processor cannot run it.
const NetKernels* avx2Kernels();
const NetKernels* avx512Kernels();

// Every table this processor runs, generic first.
std::span<const NetKernels* const> availableKernels();

// The table the engine uses, chosen on the first call; and a line saying which
// ("network kernels avx512"), and why when CORVANE_KERNELS asked otherwise.
const NetKernels& netKernels();
const std::string& netKernelsNote();

}  // namespace corvane::full
