/*
 * Runs the computer's turn through the commands a user gives and compares the exact text it
 * writes, at the console and in protocol mode. A Session holds the game, feeds it keys and
 * collects its output; a test sets it up with prepare, calls goCommand, hintCommand or
 * playAndReply, then reads the text with take and looks at the history, the seats and the board.
 * Timing figures differ from run to run, so they are replaced by fixed words before a comparison,
 * and so are moves and boards where the engine's choice does not matter.
 */
#include "game/computer.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "console/display.h"
#include "console/form.h"
#include "console/game.h"
#include "engine/book/book.h"
#include "engine/classic/fixed_depth_search.h"
#include "game/fixed_depth_player.h"
#include "game/play.h"
#include "notation/san.h"
#include "support/book.h"
#include "support/moves.h"
#include "support/positions.h"
#include "support/session.h"

namespace corvane {
namespace {

using testing::Session;

// Keeps the searches short and is still deep enough to find the mate in one that the two-computer
// tests rely on.
constexpr int ShallowDepth = 2;

// Sets the position, the output mode, the seats and a bookless shallow search. The assertion needs
// a void function and on failure leaves only this helper, not the test that called it. The FEN "D"
// gives the starting position.
void prepare(Session& s, const char* fen, int xboard, int whiteHuman, int blackHuman) {
  ASSERT_EQ(s.game.board.setFromFen(fen), FenOk);
  s.game.xboardMode = xboard;
  s.game.whitePlayer.isHuman = whiteHuman;
  s.game.blackPlayer.isHuman = blackHuman;
  s.game.computer->setDepth(ShallowDepth);
  s.game.computer->setUseBook(false);
}

// Output with what timing and the engine's choice may vary replaced by fixed words:
// the statistics figures, the squares of announced moves, and each board display.
std::string normalised(const std::string& text) {
  static const std::regex figures("Time used: \\d+ s; Nodes/s: \\d+; ");
  // The promotion letter is swallowed together with the squares, so a test that cares about the
  // letter cannot use this function.
  static const std::regex moves("(Computer moves: |move |Hint: )[a-h][1-8][a-h][1-8][qrbn]?\n");
  // The class [\s\S] is used because a dot does not match a line end. The lazy repeat stops at the
  // first row of file letters; a greedy one would run on to the last board and hide the text
  // between two of them.
  static const std::regex board("\n8 [\\s\\S]*?  ABCDEFGH\n\n");
  std::string out = std::regex_replace(text, figures, "Time used: T s; Nodes/s: N; ");
  out = std::regex_replace(out, moves, "$1M\n");
  return std::regex_replace(out, board, "[board]");
}

// The console text of one turn up to the announcement. The tests append kPause and kPlayed in the
// order in which the turn writes them.
const std::string kTurn =
    "The computer is thinking...Done!\nTime used: T s; Nodes/s: N; \nComputer moves: M\n";
const std::string kPause = "Continue? <enter/n> \n";
const std::string kPlayed = "Performing Move.\n[board]";

// Gives the two squares without a promotion letter, so it suits only moves that do not promote.
std::string squares(Move m) { return squareName(m.from()) + squareName(m.to()); }

// timeUsed is in milliseconds. A node count of -1 marks a book move, and the type has 64 bits
// because the table goes up to 6000000000.
struct StatisticsCase {
  int timeUsed;
  std::int64_t nodes;
  const char* line;
};

TEST(Statistics, FormulaAndItsShortSearches) {
  // From 1000 ms on, the rate is nodes divided by whole seconds: 3999 ms is 3 s, and 900 / 3 =
  // 300. Below that it is nodes * 1000 / ms: 1000 nodes in 250 ms give 4000. The row with 10 ms
  // passes through 6000000000000 before the division, which needs 64 bits as well.
  const StatisticsCase cases[] = {
      {3000, 900, "Time used: 3 s; Nodes/s: 300; "},
      {3999, 900, "Time used: 3 s; Nodes/s: 300; "},  // whole seconds, remainder dropped
      {1000, 12345, "Time used: 1 s; Nodes/s: 12345; "},
      {999, 999, "Time used: 0 s; Nodes/s: 1000; "},  // below a second: from the milliseconds
      {250, 1000, "Time used: 0 s; Nodes/s: 4000; "},
      {0, 777, "Time used: 0 s; Nodes/s: 777000; "},  // 0 ms counts as 1 ms
      {0, 0, "Time used: 0 s; Nodes/s: 0; "},
      {2000, 6000000000, "Time used: 2 s; Nodes/s: 3000000000; "},
      {10, 6000000000, "Time used: 0 s; Nodes/s: 600000000000; "},
      {0, -1, "Time used: 0 s; BOOKMOVE; "},
      {2500, -1, "Time used: 2 s; BOOKMOVE; "},
  };
  for (const StatisticsCase& c : cases) {
    EXPECT_EQ(statisticsLine(c.timeUsed, c.nodes), c.line) << c.timeUsed << " ms, " << c.nodes;
  }
}

TEST(ComputerTurn, AnswersAHumanMoveAtOnce) {
  for (int xboard : {0, 1}) {
    SCOPED_TRACE(xboard);
    Session s;
    prepare(s, "D", xboard, 1, 0);
    const Move e4 = testing::legalMove(s.game.board, "e2e4");
    // A copy with e4 played on it supplies the first expected board; by the time the output is
    // read, the game's own board already includes the reply.
    Board afterE4 = s.game.board;
    afterE4.makeMove(e4);
    playAndReply(s.game, e4);

    ASSERT_EQ(s.game.history.moves.count, 2);
    const Move reply = s.game.history.moves[1];
    EXPECT_TRUE(reply.isBlackMover());
    // Ties the move played to the search's result, so the expected text can be built from the
    // reply itself.
    EXPECT_EQ(reply, s.game.computer->search().bestMove());
    EXPECT_EQ(s.game.board.sideToMove, White);
    // Protocol mode announces the reply alone; neither the human's move nor a board is written.
    const std::string expected =
        xboard ? "move " + squares(reply) + "\n"
               : "Performing Move.\n" + testing::boardText(afterE4) +
                     "The computer is thinking...Done!\nTime used: T s; Nodes/s: N; \n"
                     "Computer moves: " +
                     squares(reply) + "\nPerforming Move.\n" + testing::boardText(s.game.board);
    // Replaces only the figures, as the squares and both boards are compared literally here.
    EXPECT_EQ(std::regex_replace(s.take(), std::regex("Time used: \\d+ s; Nodes/s: \\d+; "),
                                 "Time used: T s; Nodes/s: N; "),
              expected);
  }
}

TEST(ComputerTurn, GoHandsTheSeatToTheComputer) {
  Session s;
  // Both seats start as human. Go takes over white, the side to move, and black stays human, so
  // play stops after one move.
  prepare(s, "D", 0, 1, 1);
  goCommand(s.game);
  EXPECT_EQ(s.game.whitePlayer.isHuman, 0);
  EXPECT_EQ(s.game.blackPlayer.isHuman, 1);
  EXPECT_EQ(normalised(s.take()), kTurn + kPlayed);
  EXPECT_EQ(s.game.history.moves.count, 1);
  EXPECT_EQ(s.game.board.sideToMove, Black);
}

// A book of one entry: move in the position of fen.
void loadBook(OpeningBook& book, const char* fen, const char* move) {
  Board board;
  ASSERT_EQ(board.setFromFen(fen), FenOk);
  testing::loadOneEntry(book, board, testing::legalMove(board, move));
}

TEST(ComputerTurn, EitherSearchPlaysTheGamesBookMoveUnlessTheBookIsOff) {
  for (const bool full : {false, true}) {
    for (const bool useBook : {true, false}) {
      SCOPED_TRACE(std::string(full ? "full" : "classic") + (useBook ? " book" : " no book"));
      Session s;
      loadBook(s.game.book, StartPositionFen, "b1c3");
      if (full) s.game.useFullSearch();
      prepare(s, "D", 0, 1, 1);
      // Has to follow both useFullSearch and prepare: player() is then the search in play, and
      // prepare has just switched off the book of s.game.computer.
      s.game.player().setDepth(ShallowDepth);
      s.game.player().setUseBook(useBook);
      goCommand(s.game);
      ASSERT_EQ(s.game.history.moves.count, 1);
      const std::string out = s.take();
      // Checks both directions: the book line must appear with the book on and must be missing
      // with it off.
      EXPECT_EQ(out.find("BOOKMOVE; \nComputer moves: b1c3\n") != std::string::npos, useBook)
          << out;
    }
  }
}

// Black (computer) has only pawn moves, then white (computer) mates in one.
constexpr const char* kMateAfterOneReply = "7k/p4Q2/6K1/8/8/8/8/8 b - - 0 1";

// keys holds the characters typed, one for each pause, and played is the number of moves that
// reach the history.
struct PauseCase {
  const char* keys;
  std::string output;
  int played;
};

TEST(ComputerTurn, TwoComputerSeatsPauseForAKeyAtTheConsole) {
  const std::string mate = "White mates\ncomputer mates\n";
  // The pause falls between announcing a move and performing it, so n at the first pause leaves an
  // announced move that was never played. With "xn" the x lets black's move through and the n
  // holds back white's mate.
  const PauseCase cases[] = {
      {"\n\n", kTurn + kPause + kPlayed + kTurn + kPause + kPlayed + mate, 2},
      {"N ", kTurn + kPause + kPlayed + kTurn + kPause + kPlayed + mate, 2},  // only n stops
      {"n", kTurn + kPause, 0},
      {"", kTurn + kPause, 0},  // end of input answers n
      {"xn", kTurn + kPause + kPlayed + kTurn + kPause, 1},
  };
  for (const PauseCase& c : cases) {
    SCOPED_TRACE(std::string("keys '") + c.keys + "'");
    Session s(c.keys);
    prepare(s, kMateAfterOneReply, 0, 0, 0);
    const std::string before = s.game.board.toFen();
    goCommand(s.game);
    EXPECT_EQ(normalised(s.take()), c.output);
    EXPECT_EQ(s.game.history.moves.count, c.played);
    if (c.played == 0) {
      EXPECT_EQ(s.game.board.toFen(), before);
      EXPECT_EQ(s.game.board.sideToMove, Black);
    }
    if (c.played == 1) {
      EXPECT_EQ(s.game.board.sideToMove, White);
    }
    if (c.played == 2) {
      EXPECT_EQ(s.game.result, ResultWhiteWon);
    }
  }
}

TEST(ComputerTurn, TwoComputerSeatsPlayOnWithoutPauseInProtocolMode) {
  Session s;  // no keys: a pause would read end of input and stop the game
  prepare(s, kMateAfterOneReply, 1, 0, 0);
  goCommand(s.game);
  EXPECT_EQ(normalised(s.take()), "move M\nmove M\n1-0 {White mates}\ncomputer mates\n");
  EXPECT_EQ(s.game.history.moves.count, 2);
  EXPECT_EQ(s.game.result, ResultWhiteWon);
}

TEST(ComputerTurn, AChainStopsWhenTheHistoryIsFull) {
  Session s;
  prepare(s, "D", 1, 1, 1);
  const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  // Leaves room for exactly four more moves. Each block of four knight moves restores the
  // position, which keeps shuffle[i % 4] legal however large MaxMoves is.
  const int filled = MaxMoves - 4;
  for (int i = 0; i < filled; ++i) {
    ASSERT_TRUE(performMove(s.game, testing::legalMove(s.game.board, shuffle[i % 4]), 1));
  }
  // Go fills only the seat of the side to move, so black is handed over here; with both seats
  // taken the computer answers itself until the record is full and the game is drawn.
  s.game.blackPlayer.isHuman = 0;
  goCommand(s.game);
  EXPECT_EQ(normalised(s.take()), "move M\nmove M\nmove M\nmove M\n1/2-1/2 {Game record full}\n");
  EXPECT_EQ(s.game.history.moves.count, MaxMoves);
  EXPECT_EQ(s.game.result, ResultDraw);
  EXPECT_EQ(s.game.board.consistencyError(), "");
}

struct PromotionCase {
  int xboard;
  bool hint;
  const char* output;
};

TEST(ComputerTurn, PromotionsCarryTheirLetterOnlyInProtocolMode) {
  const std::string thinking = "The computer is thinking...Done!\nTime used: T s; Nodes/s: N; \n";
  const PromotionCase cases[] = {
      {0, false, "Computer moves: e7e8\n"},
      {1, false, "move e7e8q\n"},
      {0, true, "Hint: e7e8\n"},
      {1, true, "Hint: e7e8q\n"},
  };
  for (const PromotionCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.xboard) + (c.hint ? " hint" : " go"));
    Session s;
    prepare(s, "8/4P3/8/8/8/8/k7/6K1 w - - 0 1", c.xboard, 1, 1);
    if (c.hint) {
      hintCommand(s.game);
    } else {
      goCommand(s.game);
    }
    // Only the figures are replaced, since the promotion letter is what this test is about.
    std::string out = std::regex_replace(s.take(), std::regex("Time used: \\d+ s; Nodes/s: \\d+; "),
                                         "Time used: T s; Nodes/s: N; ");
    const std::string expected = (c.xboard ? "" : thinking) + c.output;
    // Go at the console continues with the performed move and the board, so only the beginning is
    // compared. The other combinations end after the announcement and are compared whole below.
    EXPECT_EQ(out.substr(0, expected.size()), expected);
    if (!c.hint) {
      ASSERT_EQ(s.game.history.moves.count, 1);
      // The piece is recorded in both modes, even where the text leaves the letter out.
      EXPECT_EQ(s.game.history.moves[0].promotionPiece(), Queen);
      if (c.xboard) {
        EXPECT_EQ(out, expected);
      }
    } else {
      EXPECT_EQ(out, expected);
    }
  }
}

TEST(ComputerTurn, HintSearchesTheGameButPlaysNothing) {
  for (int xboard : {0, 1}) {
    Session s;
    prepare(s, "D", xboard, 1, 0);
    const std::string before = s.game.board.toFen();
    hintCommand(s.game);
    const Move best = s.game.computer->search().bestMove();
    ASSERT_FALSE(best.isNone());
    const std::string expected =
        std::string(xboard ? ""
                           : "The computer is thinking...Done!\nTime used: T s; Nodes/s: N; \n") +
        "Hint: " + squares(best) + "\n";
    EXPECT_EQ(std::regex_replace(s.take(), std::regex("Time used: \\d+ s; Nodes/s: \\d+; "),
                                 "Time used: T s; Nodes/s: N; "),
              expected);
    // Shows that a search ran and that the hint did not come from the book.
    EXPECT_GT(s.game.computer->search().nodeCount(), 0);
    // The search plays its moves out and back, so the position has to be the same afterwards.
    EXPECT_EQ(s.game.board.toFen(), before);
    EXPECT_EQ(s.game.board.consistencyError(), "");
    EXPECT_EQ(s.game.history.moves.count, 0);
    EXPECT_EQ(s.game.whitePlayer.isHuman, 1);  // hint gives the seat to nobody
  }
}

// The reply is the same for go and hint and in both modes, so one text serves four runs.
struct RefusalCase {
  const char* name;
  const char* fen;  // nullptr: a game that has ended
  const char* reply;
};

TEST(ComputerTurn, GoAndHintRefuseWhenNoSideCanMove) {
  const RefusalCase cases[] = {
      {"ended game", nullptr, "No game in progress.\n"},
      {"set-up mate", "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "No legal moves.\n"},
      {"set-up stalemate", "k7/8/1Q6/8/8/8/8/7K b - - 0 1", "No legal moves.\n"},
  };
  for (const RefusalCase& c : cases) {
    for (bool hint : {false, true}) {
      for (int xboard : {0, 1}) {
        SCOPED_TRACE(std::string(c.name) + (hint ? " hint " : " go ") + std::to_string(xboard));
        Session s;
        prepare(s, c.fen ? c.fen : "D", xboard, 1, 1);
        if (!c.fen) {
          // Comes after prepare, because reading the FEN sets the side to move again. In the other
          // two cases black is still on move, so the refusal there rests on the lack of legal
          // moves.
          s.game.board.setSideToMove(NoGame);
          s.game.markDraw();
        }
        const std::string before = s.game.board.toFen();
        if (hint) {
          hintCommand(s.game);
        } else {
          goCommand(s.game);
        }
        EXPECT_EQ(s.take(), c.reply);
        // The Session is new for each combination, so a count of 0 cannot be left over from an
        // earlier search.
        EXPECT_EQ(s.game.computer->search().nodeCount(), 0);  // nothing was searched
        EXPECT_EQ(s.game.board.toFen(), before);
        EXPECT_EQ(s.game.history.moves.count, 0);
        EXPECT_EQ(s.game.whitePlayer.isHuman, 1);
        EXPECT_EQ(s.game.blackPlayer.isHuman, 1);
      }
    }
  }
}

}  // namespace
}  // namespace corvane
