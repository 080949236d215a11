/*
 * Checks how a single move is played and recorded: the text it writes, its SAN in the history, the
 * result, the side to move, and the limit on the game record. Tests set a position on a Session's
 * board, look up a legal move by its squares and pass it to performMove, whose last argument is 1
 * for quiet play. Endings run as a table of cases in both modes, and the longer tests shuffle
 * knights to fill the history. A move has to be looked up on the board as it stands just before it
 * is played.
 */
#include "game/play.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/display.h"
#include "console/game.h"
#include "game/undo.h"
#include "notation/san.h"
#include "support/moves.h"
#include "support/positions.h"
#include "support/session.h"

namespace corvane {
namespace {

using testing::Session;

// Looks each word up only after the one before it has been played, so the words must form a legal
// sequence from the current position. A failed ASSERT ends this helper but not the calling test.
void playQuietly(Game& game, const std::vector<std::string>& words) {
  for (const std::string& word : words)
    ASSERT_TRUE(performMove(game, testing::legalMove(game.board, word), 1));
}

// One move and everything it should leave behind. Where the game goes on, ending is empty, result
// is 0 and sideAfter is the opponent; where it ends, sideAfter is NoGame.
struct FinalMoveCase {
  const char* name;
  const char* fen;
  const char* move;
  int xboard;
  const char* ending;  // what follows the board (console) or is all (protocol)
  const char* text;    // the history text of the move
  int result;
  int sideAfter;
};

// Test names and failure reports show the case, not the struct's raw bytes.
void PrintTo(const FinalMoveCase& c, std::ostream* os) {
  *os << c.move << (c.xboard ? " in protocol mode" : " at the console");
}

class FinalMove : public ::testing::TestWithParam<FinalMoveCase> {};

TEST_P(FinalMove, WritesTheEndingAndMarksTheRecord) {
  const FinalMoveCase& c = GetParam();
  Session s;
  ASSERT_EQ(s.game.board.setFromFen(c.fen), FenOk);
  s.game.xboardMode = c.xboard;
  ASSERT_TRUE(performMove(s.game, testing::legalMove(s.game.board, c.move), 0));
  std::string expected = c.ending;
  // At the console the move line and the board come before the ending. The board text is made
  // after performMove, because the display shows the position with the move already played.
  if (c.xboard == 0) expected = "Performing Move.\n" + testing::boardText(s.game.board) + expected;
  EXPECT_EQ(s.take(), expected);
  ASSERT_EQ(s.game.history.moves.count, 1);
  EXPECT_EQ(s.game.moveTextAt(0), c.text);
  EXPECT_EQ(s.game.result, c.result);
  EXPECT_EQ(s.game.board.sideToMove, c.sideAfter);
}

// In both mating positions the king is shut in by its own three pawns when the rook reaches the
// back rank. In the stalemate, a queen on b6 covers a7, b7 and b8 without attacking the king on
// a8.
constexpr const char* kWhiteMatesInOne = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
constexpr const char* kBlackMatesInOne = "r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1";
constexpr const char* kStalemateInOne = "k7/8/8/1Q6/8/8/8/7K w - - 0 1";
constexpr const char* kCheckInOne = "4k3/8/8/8/8/8/8/R3K3 w - - 0 1";

// The name field becomes part of the test name, so names must be unique and use only characters
// gtest accepts there.
INSTANTIATE_TEST_SUITE_P(
    Endings, FinalMove,
    ::testing::Values(
        FinalMoveCase{"WhiteMates", kWhiteMatesInOne, "a1a8", 0, "White mates\ncomputer mates\n",
                      "Ra8#", ResultWhiteWon, NoGame},
        FinalMoveCase{"WhiteMatesProtocol", kWhiteMatesInOne, "a1a8", 1,
                      "1-0 {White mates}\ncomputer mates\n", "Ra8#", ResultWhiteWon, NoGame},
        FinalMoveCase{"BlackMates", kBlackMatesInOne, "a8a1", 0, "Black mates\ncomputer mates\n",
                      "Ra1#", ResultBlackWon, NoGame},
        FinalMoveCase{"BlackMatesProtocol", kBlackMatesInOne, "a8a1", 1,
                      "0-1 {Black mates}\ncomputer mates\n", "Ra1#", ResultBlackWon, NoGame},
        FinalMoveCase{"Stalemate", kStalemateInOne, "b5b6", 0, "Draw\n", "Qb6", ResultDraw, NoGame},
        FinalMoveCase{"StalemateProtocol", kStalemateInOne, "b5b6", 1, "1/2-1/2 {Stalemate}\n",
                      "Qb6", ResultDraw, NoGame},
        FinalMoveCase{"CheckGoesOn", kCheckInOne, "a1a8", 0, "", "Ra8+", 0, Black},
        FinalMoveCase{"CheckGoesOnProtocol", kCheckInOne, "a1a8", 1, "", "Ra8+", 0, Black},
        FinalMoveCase{"QuietMoveGoesOn", kCheckInOne, "a1a2", 0, "", "Ra2", 0, Black}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PerformMove, FoolsMateRecordsEveryMoveAndEndsTheGame) {
  Session s;
  ASSERT_EQ(s.game.board.setFromFen("D"), FenOk);
  playQuietly(s.game, {"f2f3", "e7e5", "g2g4"});
  // The quiet moves must write nothing, and taking the output here means that the next comparison
  // sees the text of the mating move alone.
  EXPECT_EQ(s.take(), "");
  ASSERT_TRUE(performMove(s.game, testing::legalMove(s.game.board, "d8h4"), 0));
  EXPECT_EQ(s.take(), "Performing Move.\n" + testing::boardText(s.game.board) +
                          "Black mates\ncomputer mates\n");
  const std::vector<std::string> texts = {"f3", "e5", "g4", "Qh4#"};
  ASSERT_EQ(s.game.history.moves.count, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s.game.moveTextAt(i), texts[i]) << i;
  EXPECT_TRUE(s.game.history.moves[3].isBlackMover());
  EXPECT_EQ(s.game.result, ResultBlackWon);
  EXPECT_EQ(s.game.board.sideToMove, NoGame);
  // An ended game still counts as a game here: only the side to move becomes NoGame.
  EXPECT_TRUE(s.game.hasGame());
}

TEST(PerformMove, QuietReplayWritesOnlyTheEndingAndNeverStartsTheComputer) {
  Session s;
  ASSERT_EQ(s.game.board.setFromFen("D"), FenOk);
  // Both seats belong to the computer, so a reply started by performMove would show up as extra
  // moves in the history or as a wrong side to move.
  s.game.blackPlayer.isHuman = 0;
  s.game.whitePlayer.isHuman = 0;
  playQuietly(s.game, {"f2f3", "e7e5", "g2g4"});
  EXPECT_EQ(s.take(), "");
  EXPECT_EQ(s.game.board.sideToMove, Black);
  ASSERT_TRUE(performMove(s.game, testing::legalMove(s.game.board, "d8h4"), 1));
  EXPECT_EQ(s.take(), "Black mates\ncomputer mates\n");
  EXPECT_EQ(s.game.history.moves.count, 4);
}

TEST(PerformMove, SanSeesPinnedPiecesToo) {
  // The f3 knight is pinned, yet it could reach d2: the text names the from-square.
  Session s;
  // The bishop on d5 pins the knight on f3 against the king on h1. If only legal moves were
  // considered, b1d2 would need no from-square and the text would be Nd2.
  ASSERT_EQ(s.game.board.setFromFen("4k3/8/8/3b4/8/5N2/8/1N5K w - - 0 1"), FenOk);
  ASSERT_TRUE(performMove(s.game, testing::legalMove(s.game.board, "b1d2"), 1));
  EXPECT_EQ(s.game.moveTextAt(0), "Nb1d2");
}

// Knights out and back: four plies that leave the start position again.
const std::vector<std::string> kShuffle = {"g1f3", "g8f6", "f3g1", "f6g8"};

// Has to begin at the start position, since ply i takes word i % 4. After 510 plies the last word
// played is number 509 % 4 = 1, so both knights are out and White is to move.
void fillHistory(Game& game, int plies) {
  for (int i = 0; i < plies; ++i) {
    ASSERT_TRUE(performMove(game, testing::legalMove(game.board, kShuffle[i % 4]), 1)) << i;
  }
}

TEST(PerformMove, AFullHistoryRefusesTheMoveAndLeavesTheGameWorking) {
  Session s;
  ASSERT_EQ(s.game.board.setFromFen("D"), FenOk);
  fillHistory(s.game, MaxMoves);
  ASSERT_EQ(s.game.history.moves.count, MaxMoves);
  s.take();
  const std::string before = s.game.board.toFen();
  const int side = s.game.board.sideToMove;

  // The move is legal and not quiet, so the full record is the only reason to refuse it. The
  // refusal must come before the board changes.
  EXPECT_FALSE(performMove(s.game, testing::legalMove(s.game.board, "e2e4"), 0));
  EXPECT_EQ(s.take(), "The game record is full (510 moves); the move was not played.\n");
  EXPECT_EQ(s.game.board.toFen(), before);
  EXPECT_EQ(s.game.board.sideToMove, side);
  EXPECT_EQ(s.game.history.moves.count, MaxMoves);

  // An undo makes room again.
  undoMove(s.game, 1);
  EXPECT_EQ(s.game.history.moves.count, MaxMoves - 1);
  // With 509 moves left, the index is 509 % 4 = 1 and g8f6, the move just taken back, is played
  // again into the last slot.
  EXPECT_TRUE(
      performMove(s.game, testing::legalMove(s.game.board, kShuffle[(MaxMoves - 1) % 4]), 1));
  EXPECT_EQ(s.game.history.moves.count, MaxMoves);
  EXPECT_EQ(s.game.board.consistencyError(), "");
}

TEST(PerformMove, NewGameAfterAFullHistoryPlaysAgain) {
  Session s("new\n");
  ASSERT_EQ(s.game.board.setFromFen("D"), FenOk);
  fillHistory(s.game, MaxMoves);
  // The new game has to reset both the record and the board: a count of 1 afterwards shows that
  // e2e4 went into the first slot.
  newGame(s.game);
  EXPECT_TRUE(performMove(s.game, testing::legalMove(s.game.board, "e2e4"), 1));
  EXPECT_EQ(s.game.history.moves.count, 1);
}

}  // namespace
}  // namespace corvane
