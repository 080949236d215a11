// Leaf counts of the full position's own move generation, for the UCI's
// "go perft": a count that differs from the known one shows a fault in it.
#pragma once

#include <cstdint>

#include "engine/full/position.h"

namespace corvane::full {

// The positions depth plies from pos (1 at depth 0).
std::uint64_t perft(const Position& pos, int depth);

}  // namespace corvane::full
