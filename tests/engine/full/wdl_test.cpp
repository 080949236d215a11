/*
 * Checks the model that turns a score and the material on the board into win, draw and loss
 * chances per thousand. The first test sweeps the scores at several material counts, and the
 * second checks the count itself, taken from a Position or from the board field of a FEN.
 */
#include "engine/full/wdl.h"

#include <gtest/gtest.h>

#include "board/board.h"
#include "engine/full/position.h"
#include "engine/full/score.h"

namespace corvane::full {
namespace {

TEST(Wdl, ChancesSumToAThousandAndFollowTheScore) {
  for (const int material : {0, 10, 40, 78, 100}) {
    // Starts from being mated, a certain loss, so each later score has a neighbour to be compared
    // with.
    WinDrawLoss previous = wdlOf(-MateScore, material);
    EXPECT_EQ(previous.loss, 1000) << material;
    for (int score = -MateScore; score <= MateScore; score += 25) {
      const WinDrawLoss wdl = wdlOf(score, material);
      EXPECT_EQ(wdl.win + wdl.draw + wdl.loss, 1000) << score << " " << material;
      EXPECT_GE(wdl.draw, 0);
      EXPECT_GE(wdl.win, previous.win) << score << " " << material;
      EXPECT_LE(wdl.loss, previous.loss) << score << " " << material;
      previous = wdl;
    }
    EXPECT_EQ(previous.win, 1000) << material;
    // The model has no side: a score and its negation swap win and loss.
    for (const int score : {0, 37, 150, 600}) {
      const WinDrawLoss up = wdlOf(score, material), down = wdlOf(-score, material);
      EXPECT_EQ(up.win, down.loss);
      EXPECT_EQ(up.draw, down.draw);
    }
    EXPECT_DOUBLE_EQ(expectedScore(0, material), 0.5);
  }
}

TEST(Wdl, MaterialCountsPawnsMinorsRooksAndQueens) {
  struct Case {
    const char* fen;
    int material;
  };
  // The starting position has 16 pawns, 8 minor pieces, 4 rooks and 2 queens: 16 + 24 + 20 + 18 =
  // 78.
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 78},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
      {"4k3/pp6/8/8/8/8/8/1NB1KR1Q w - - 0 1", 2 + 3 + 3 + 5 + 9},
  };
  for (const Case& c : cases) {
    const std::string fen = c.fen;
    // The text overload takes the board field alone, so the FEN is cut at its first space.
    EXPECT_EQ(wdlMaterial(fen.substr(0, fen.find(' '))), c.material) << c.fen;
    Position pos;
    ASSERT_TRUE(pos.setFromFen(c.fen));
    EXPECT_EQ(wdlMaterial(pos), c.material) << c.fen;
  }
  // An unknown letter gives -1, which no real count can be.
  EXPECT_EQ(wdlMaterial("4k3/8/8/8/8/8/8/4K3x"), -1);
}

}  // namespace
}  // namespace corvane::full
