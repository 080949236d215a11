/*
 * Covers taking moves back and offering a draw, by comparing the text written and the state left
 * behind: the history count, the side to move, the result and the FEN. Moves are played through
 * performMove in start, which empties the output, so a later take returns just what the command
 * under test wrote. Expected positions come from boards set up or played separately, not from FEN
 * strings typed in by hand.
 */
#include "game/undo.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/display.h"
#include "console/game.h"
#include "engine/classic/fixed_depth_search.h"
#include "game/fixed_depth_player.h"
#include "game/play.h"
#include "notation/san.h"
#include "support/moves.h"
#include "support/positions.h"
#include "support/session.h"

namespace corvane {
namespace {

using testing::Session;

// Each word is looked up on the board as it stands after the moves before it, so the list has to
// be a legal sequence. An empty list only sets the position.
void start(Session& s, const char* fen, const std::vector<std::string>& moves) {
  ASSERT_EQ(s.game.board.setFromFen(fen), FenOk);
  for (const std::string& word : moves) {
    ASSERT_TRUE(performMove(s.game, testing::legalMove(s.game.board, word), 1));
  }
  s.take();
}

TEST(Undo, NeedsAGameAndAMove) {
  for (int xboard : {0, 1}) {
    Session s;
    s.game.xboardMode = xboard;
    // A new Session has no game until a position is set, and that is reported before the lack of
    // moves. Neither message depends on the output mode.
    undoMove(s.game, 0);
    takeBackTwoMoves(s.game);
    EXPECT_EQ(s.take(), "No game in progress.\nNo game in progress.\n");
    ASSERT_EQ(s.game.board.setFromFen("D"), FenOk);
    undoMove(s.game, 0);
    undoMove(s.game, 1);  // the message is written quiet or not
    EXPECT_EQ(s.take(), "No move to undo!\nNo move to undo!\n");
  }
}

TEST(Undo, TakesBackTheLastMoveAndShowsTheBoard) {
  Session s;
  start(s, "D", {"e2e4", "e7e5"});
  // A second session that stops after e4 gives the FEN to compare with, so the en passant field
  // and the counters have to come back too, not just the pieces.
  const std::string afterE4 = [] {
    Session t;
    start(t, "D", {"e2e4"});
    return t.game.board.toFen();
  }();
  undoMove(s.game, 0);
  EXPECT_EQ(s.take(), "Undoing previous move.\n" + testing::boardText(s.game.board));
  EXPECT_EQ(s.game.history.moves.count, 1);
  EXPECT_EQ(s.game.board.sideToMove, Black);
  EXPECT_EQ(s.game.board.toFen(), afterE4);
  // Undo lowers the count and leaves the text at index 1 alone, so the count, not the texts, tells
  // how long the game is.
  EXPECT_EQ(s.game.moveTextAt(1), "e5");  // texts beyond the count stay
}

TEST(Undo, QuietAndProtocolUndoWriteNothing) {
  for (int xboard : {0, 1}) {
    for (int quiet : {0, 1}) {
      // The console without quiet is the one combination that writes, and the test above covers
      // it.
      if (xboard == 0 && quiet == 0) continue;
      Session s;
      start(s, "D", {"e2e4", "e7e5"});
      s.game.xboardMode = xboard;
      undoMove(s.game, quiet);
      EXPECT_EQ(s.take(), "");
      EXPECT_EQ(s.game.history.moves.count, 1);
      EXPECT_EQ(s.game.board.sideToMove, Black);
    }
  }
}

// mover is the side that made the last move and is on move again after the undo; result is the
// value the finished game keeps.
struct AfterMateCase {
  const char* fen;
  std::vector<std::string> moves;
  int mover;
  int result;
};

TEST(Undo, AfterMateTheMatingSideMovesAgainAndTheResultStays) {
  // A mate by black, a mate by white and a stalemate, so all three results are seen to survive the
  // undo.
  const AfterMateCase cases[] = {
      {"D", {"f2f3", "e7e5", "g2g4", "d8h4"}, Black, ResultBlackWon},
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", {"a1a8"}, White, ResultWhiteWon},
      {"k7/8/8/1Q6/8/8/8/7K w - - 0 1", {"b5b6"}, White, ResultDraw},
  };
  for (const AfterMateCase& c : cases) {
    SCOPED_TRACE(c.fen);
    Session s;
    ASSERT_EQ(s.game.board.setFromFen(c.fen), FenOk);
    const std::string beforeLast = [&] {
      Session t;
      // The range stops before the last move. For the cases with one move it is empty, and the
      // result is the starting FEN itself.
      start(t, c.fen, std::vector<std::string>(c.moves.begin(), c.moves.end() - 1));
      return t.game.board.toFen();
    }();
    start(s, c.fen, c.moves);
    // The end of the game has replaced the side to move with NoGame, so undo cannot find the mover
    // by switching sides on the board.
    ASSERT_EQ(s.game.board.sideToMove, NoGame);
    undoMove(s.game, 0);
    EXPECT_EQ(s.take(), "Undoing previous move.\n" + testing::boardText(s.game.board));
    EXPECT_EQ(s.game.board.sideToMove, c.mover);
    EXPECT_EQ(s.game.result, c.result);
    EXPECT_EQ(s.game.board.toFen(), beforeLast);
    EXPECT_EQ(s.game.history.moves.count, static_cast<int>(c.moves.size()) - 1);
    EXPECT_EQ(s.game.board.consistencyError(), "");
  }
}

TEST(Undo, AfterTheComputersReplyStartsNoComputerTurn) {
  Session s;
  ASSERT_EQ(s.game.board.setFromFen("D"), FenOk);
  s.game.blackPlayer.isHuman = 0;
  s.game.computer->setDepth(2);
  s.game.computer->setUseBook(false);
  // Plays e4 and black's answer in one call, so one undo leaves the computer's side on move.
  playAndReply(s.game, testing::legalMove(s.game.board, "e2e4"));
  ASSERT_EQ(s.game.history.moves.count, 2);
  s.take();

  undoMove(s.game, 0);
  EXPECT_EQ(s.take(), "Undoing previous move.\n" + testing::boardText(s.game.board));
  EXPECT_EQ(s.game.history.moves.count, 1);
  EXPECT_EQ(s.game.board.sideToMove, Black);  // the computer's side, and it waits
}

TEST(Remove, TakesBackAPair) {
  Session s;
  ASSERT_EQ(s.game.board.setFromFen("D"), FenOk);
  const std::string startFen = s.game.board.toFen();
  start(s, "D", {"e2e4", "e7e5", "g1f3"});
  takeBackTwoMoves(s.game);
  EXPECT_EQ(s.take(), "Taking back the last two moves.\n" + testing::boardText(s.game.board));
  EXPECT_EQ(s.game.history.moves.count, 1);
  EXPECT_EQ(s.game.board.sideToMove, Black);

  // The first of the two undos succeeds and the second finds nothing, so the message appears
  // between the heading and the board, and the game is back at its start.
  takeBackTwoMoves(s.game);  // only one move left
  EXPECT_EQ(s.take(), "Taking back the last two moves.\nNo move to undo!\n" +
                          testing::boardText(s.game.board));
  EXPECT_EQ(s.game.history.moves.count, 0);
  EXPECT_EQ(s.game.board.toFen(), startFen);

  s.game.xboardMode = 1;
  start(s, "D", {"e2e4", "e7e5"});
  takeBackTwoMoves(s.game);
  EXPECT_EQ(s.take(), "");
  EXPECT_EQ(s.game.board.toFen(), startFen);
}

// asked is how often the question is written before an answer counts or the input ends.
struct DrawAnswerCase {
  const char* input;
  int asked;
  bool accepted;
};

TEST(Draw, APersonAnswers) {
  const std::string longLine(300, 'y');
  // An answer must match exactly: "Yes", "No", a blank, an empty line and "yes " are each asked
  // again, and the sixth line, "no", declines. End of input declines as well, so the loop cannot
  // go on forever.
  const DrawAnswerCase cases[] = {
      {"y\n", 1, true},
      {"yes\n", 1, true},
      {"n\n", 1, false},
      {"no\n", 1, false},
      {"Yes\nNo\n \n\nyes \nno\n", 6, false},
      {"", 1, false},         // end of input declines
      {"maybe\n", 2, false},  // then end of input
      {"y\r\n", 1, true},     // a line end from another system
  };
  for (const DrawAnswerCase& c : cases) {
    for (int side : {White, Black}) {
      SCOPED_TRACE(std::string("'") + c.input + "' " + std::to_string(side));
      Session s(c.input);
      ASSERT_EQ(s.game.board.setFromFen("D"), FenOk);
      s.game.board.setSideToMove(side);
      offerDraw(s.game);
      // The side to move makes the offer, so the question names the other one.
      const std::string question = std::string("Does the ") + (side == White ? "black" : "white") +
                                   " player accept the draw? <y[es]/n[o]> : ";
      std::string expected;
      for (int i = 0; i < c.asked; ++i) expected += question;
      expected += c.accepted ? "Player accepts draw.\nDraw.\n" : "Player declines draw.\n";
      EXPECT_EQ(s.take(), expected);
      EXPECT_EQ(s.game.result, c.accepted ? ResultDraw : 0);
      // Accepting ends the game with NoGame on the board; declining leaves the same side to move.
      EXPECT_EQ(s.game.board.sideToMove, c.accepted ? NoGame : side);
    }
  }
  // The line begins with y but is no valid answer, so the draw has to come from the "yes" after
  // it.
  Session s(longLine + "\nyes\n");  // a long line is one more answer
  ASSERT_EQ(s.game.board.setFromFen("D"), FenOk);
  offerDraw(s.game);
  EXPECT_EQ(s.game.result, ResultDraw);
}

TEST(Draw, TheComputerAlwaysAccepts) {
  for (int xboard : {0, 1}) {
    Session s;
    ASSERT_EQ(s.game.board.setFromFen("D"), FenOk);
    s.game.xboardMode = xboard;
    // White is on move and makes the offer, so black's seat decides who answers.
    s.game.blackPlayer.isHuman = 0;
    offerDraw(s.game);
    EXPECT_EQ(s.take(), xboard ? "offer draw\n" : "Computer accepts draw.\nDraw\n");
    EXPECT_EQ(s.game.result, ResultDraw);
    EXPECT_EQ(s.game.board.sideToMove, NoGame);
    // The accepted draw has ended the game, so a second offer is refused in both modes.
    offerDraw(s.game);
    EXPECT_EQ(s.take(), "No game in progress.\n");
  }
}

}  // namespace
}  // namespace corvane
