// The full search's bench: a fixed set of positions, each searched to one
// depth from a cleared table and histories on one thread with a fixed table,
// so that its node total is the same on every machine and in every copy run at
// once: the full search's signature (any change in it is a change in play).
#pragma once

#include <cstdint>
#include <span>

#include "engine/full/position.h"

namespace corvane::full {

struct BenchPosition {
  const char* name;
  const char* fen;
};

// The positions (the fixed-depth search's bench searches them too).
std::span<const BenchPosition> benchPositions();

constexpr int BenchDepth = 12;
constexpr int BenchHashMiB = 16;
// The deepest depth "corvane bench" takes: deeper runs for hours.
constexpr int BenchDeepest = 30;

// One position's search.
struct BenchLine {
  const BenchPosition* position = nullptr;
  std::int64_t nodes = 0;
  std::int64_t micros = 0;
  Move best;
  int score = 0;
};

class BenchListener {
 public:
  virtual ~BenchListener() = default;
  virtual void searched(const BenchLine& line) = 0;
};

struct BenchTotal {
  std::int64_t nodes = 0;
  std::int64_t micros = 0;
};

// Searches every position to depth on threads threads, telling listener (may
// be null) of each as it finishes.
BenchTotal runBench(int depth, int threads, BenchListener* listener);

}  // namespace corvane::full
