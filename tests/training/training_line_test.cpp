/*
 * Checks the reader and the writer of training lines, "FEN | result | score", against each other.
 * Each line in the table is parsed; a refused one ends there, while an accepted one has its fields
 * compared and is then written out again, which must give the same text.
 */
#include "training/training_line.h"

#include <gtest/gtest.h>

namespace corvane::training {
namespace {

TEST(TrainingLine, ReadsWhatItWritesAndRefusesDamagedLines) {
  struct Case {
    const char* line;
    bool ok;
    double result;
    int score;
  };
  // The refused lines each have one fault: a missing score, a result other than 0, 0.5 or 1, a
  // score beyond 16 bits (40000 is above 32767), letters after the number, or an empty FEN.
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1 | 1.0 | 900", true, 1.0, 900},
      {"4k3/8/8/8/8/8/8/3QK3 b - - 0 1 | 0.5 | -12", true, 0.5, -12},
      {"4k3/8/8/8/8/8/8/3QK3 b - - 0 1 | 0.0 | 0\r", true, 0.0, 0},
      {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1 | 1.0", false, 0, 0},
      {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1 | 1.5 | 3", false, 0, 0},
      {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1 | win | 3", false, 0, 0},
      {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1 | 1.0 | 40000", false, 0, 0},
      {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1 | 1.0 | 12x", false, 0, 0},
      {" | 1.0 | 12", false, 0, 0},
  };
  for (const Case& c : cases) {
    std::string fen;
    double result = -1;
    int score = -1;
    ASSERT_EQ(parseTrainingLine(c.line, fen, result, score), c.ok) << c.line;
    if (!c.ok) continue;
    EXPECT_EQ(fen, std::string(c.line).substr(0, std::string(c.line).find(" |")));
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(score, c.score);
    // The writer gives back the same line (without a carriage return).
    std::string line = trainingLine(fen, result, score);
    // Drops the newline that the writer puts at the end.
    line.pop_back();
    EXPECT_EQ(line, std::string(c.line).substr(0, std::string(c.line).find('\r')));
  }
}

}  // namespace
}  // namespace corvane::training
