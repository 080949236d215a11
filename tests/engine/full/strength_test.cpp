// Strength levels: the rating's budget and noise, and the seeded choice among
// root lines.
#include "engine/full/strength.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "engine/full/score.h"

namespace corvane::full {
namespace {

TEST(FullStrength, StrongerLevelsSearchMoreAndStrayLess) {
  // The weakest level is the starting point, so the loop begins one step of 50 above it.
  StrengthLevel previous = strengthLevel(MinStrengthElo);
  EXPECT_GT(previous.nodes, 0);
  EXPECT_GT(previous.temperatureCp, 0);
  for (int elo = MinStrengthElo + 50; elo <= MaxStrengthElo; elo += 50) {
    SCOPED_TRACE(elo);
    const StrengthLevel level = strengthLevel(elo);
    // The nodes must rise at every step, while the noise may stay level between two ratings.
    EXPECT_GT(level.nodes, previous.nodes);
    EXPECT_LE(level.temperatureCp, previous.temperatureCp);
    previous = level;
  }
  // Ratings outside the range are held to it.
  EXPECT_EQ(strengthLevel(0).nodes, strengthLevel(MinStrengthElo).nodes);
  EXPECT_EQ(strengthLevel(99999).nodes, strengthLevel(MaxStrengthElo).nodes);
}

TEST(FullStrength, ChoiceIsSeededAndFavoursTheSmallerLoss) {
  const StrengthLevel level{1000, 40};
  // Behind the best line by 0, 10, 50 and 950 centipawns, with a temperature of 40: the third must
  // still be picked now and then, the last not once in 4000 seeds.
  const std::array<StrengthLine, 4> lines{{{50}, {40}, {0}, {-900}}};
  std::array<int, 4> picks{};
  for (std::uint64_t seed = 0; seed < 4000; ++seed) {
    const int pick = chooseStrengthLine(lines, level, seed);
    ASSERT_GE(pick, 0);
    ASSERT_LT(pick, 4);
    ++picks[static_cast<std::size_t>(pick)];
    EXPECT_EQ(chooseStrengthLine(lines, level, seed), pick) << "the same seed, the same line";
  }
  EXPECT_GT(picks[0], picks[1]);
  EXPECT_GT(picks[1], picks[2]);
  EXPECT_GT(picks[2], 0);
  EXPECT_EQ(picks[3], 0) << "a line far behind is never played";
}

TEST(FullStrength, NoChoiceWithoutNoiseOrAlternativesAndMatesKept) {
  // The scores lie a centipawn apart, so with any real noise 200 seeds would hardly all pick the
  // first line; a temperature of 0 must.
  const std::array<StrengthLine, 3> close{{{10}, {9}, {8}}};
  const std::array<StrengthLine, 1> one{{{10}}};
  const std::array<StrengthLine, 3> mate{{{mateIn(3)}, {200}, {150}}};
  for (std::uint64_t seed = 0; seed < 200; ++seed) {
    EXPECT_EQ(chooseStrengthLine(close, StrengthLevel{1000, 0}, seed), 0);
    EXPECT_EQ(chooseStrengthLine(one, StrengthLevel{1000, 100}, seed), 0);
    // The temperature of 100 could choose between ordinary scores, but a mate in the first line
    // must be kept for every seed.
    EXPECT_EQ(chooseStrengthLine(mate, StrengthLevel{1000, 100}, seed), 0);
  }
}

}  // namespace
}  // namespace corvane::full
