// Strength levels for the full search: a rating turns into a node budget per
// move and a share of near-best moves, picked among the root lines by a
// seeded draw that favours the smaller loss. No waiting is involved: a weaker
// level simply looks at less and sometimes settles for a worse move.
#pragma once

#include <cstdint>
#include <span>

namespace corvane::full {

constexpr int MinStrengthElo = 1350;
constexpr int MaxStrengthElo = 2800;
constexpr int DefaultStrengthElo = MinStrengthElo;
// Root lines a limited search weighs against one another.
constexpr int StrengthLines = 4;
constexpr std::uint64_t DefaultStrengthSeed = 0x2545F4914F6CDD1DULL;

struct StrengthLevel {
  std::int64_t nodes = 0;  // per move
  int temperatureCp = 0;   // how readily a worse line is taken; 0: never
};

// The level of a rating, clamped to MinStrengthElo..MaxStrengthElo.
StrengthLevel strengthLevel(int elo);

// One root line of a finished iteration: its score from the mover's view.
struct StrengthLine {
  int score = 0;
};

// Which of lines (best first, at least one; the first StrengthLines count) to
// play: each is weighted by how far it falls behind the best, and lines too
// far behind are never chosen. The same seed and lines give the same choice.
int chooseStrengthLine(std::span<const StrengthLine> lines, const StrengthLevel& level,
                       std::uint64_t seed);

}  // namespace corvane::full
