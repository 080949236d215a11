/*
 * Feeds edit mode its lines through a session's input and checks the replies, the board and what
 * becomes of the game around it. The mode keeps a current colour for the pieces it places, and
 * runs until "." or the end of input. A visit that changes the pieces makes the position a new
 * starting point: the history is emptied, the result cleared, and setupFen holds the board. A
 * visit that leaves the pieces as they were keeps the record. The later tests follow both outcomes
 * through undo, saving and loading.
 */
#include "console/editmode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "console/commands.h"
#include "console/display.h"
#include "console/game.h"
#include "game/play.h"
#include "game/undo.h"
#include "notation/san.h"
#include "support/moves.h"
#include "support/session.h"
#include "support/tempdir.h"

namespace corvane {
namespace {

using testing::Session;

// A piece code is the colour plus the kind, so one comparison of a square checks both.
constexpr int WhitePawn = White + Pawn, WhiteKing = White + King, BlackKing = Black + King;

int square(const char* name) { return parseSquare(name); }

// Runs edit mode over the input on the position; returns what it wrote.
std::string edit(Session& s) {
  s.take();
  runEditMode(s.game);
  return s.take();
}

TEST(EditMode, BuildsAPositionPieceByPiece) {
  Session s("#\nKe1\nPe2\nc\nKe8\n.\n");
  // "D" gives the start position, so the first "#" has a full board to clear.
  ASSERT_EQ(s.game.board.setFromFen("D"), FenOk);
  EXPECT_EQ(edit(s),
            "Edit ] Clearing board.\n"
            "Edit ] Adding king at e1.\n"
            "Edit ] Adding pawn at e2.\n"
            "Edit ] Changing current color to: Black.\n"
            "Edit ] Adding king at e8.\n"
            "Edit ] Exiting Editmode.\n");
  const Board& b = s.game.board;
  EXPECT_EQ(b.codeAt(square("e1")), WhiteKing);
  EXPECT_EQ(b.codeAt(square("e2")), WhitePawn);
  EXPECT_EQ(b.codeAt(square("e8")), BlackKing);
  EXPECT_EQ(b.sideToMove, White);
  // A lone king on e1 or e8 gives no castling right without its rooks.
  EXPECT_EQ(b.castlingRights, 0);
  EXPECT_EQ(b.consistencyError(), "");
  EXPECT_EQ(s.game.in.peek(), std::char_traits<char>::eof());  // read to "." and no further
}

struct ReplyCase {
  std::string line;
  std::string reply;
};

TEST(EditMode, RepliesToEachLine) {
  // The case of the piece letter does not matter, since the colour comes from the current colour
  // and not from the letter. The two characters after it name the square, in either case, and the
  // reply echoes the whole rest of the line, as in "c1 extra". The one-letter commands are
  // stricter: "C" and "c " are both unknown.
  const ReplyCase cases[] = {
      {"pa4", "Adding pawn at a4."},
      {"Pa4", "Adding pawn at a4."},
      {"nB3", "Adding knight at B3."},
      {"bc1 extra", "Adding bishop at c1 extra."},
      {"Rh8", "Adding rook at h8."},
      {"qd5", "Adding queen at d5."},
      {"Kg3", "Adding king at g3."},
      {"xe4", "Square e4 emptied."},
      {"Xe4", "Square e4 emptied."},
      {"C", "Unknown command: 'C' ('.' to exit edit mode)"},
      {"D", "Unknown command: 'D' ('.' to exit edit mode)"},
      {"c ", "Unknown command: 'c ' ('.' to exit edit mode)"},
      {"", "Unknown command: '' ('.' to exit edit mode)"},
      {"..", "Unknown command: '..' ('.' to exit edit mode)"},
      {"Pz9", "No such square: 'z9'."},
      {"P", "No such square: ''."},
      {"xa", "No such square: 'a'."},
      {"Ki1", "No such square: 'i1'."},
      {"Qd1" + std::string(300, '-'), "Adding queen at d1" + std::string(300, '-') + "."},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE("'" + c.line + "'");
    Session s(c.line + "\n.\n");
    ASSERT_EQ(s.game.board.setFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1"), FenOk);
    EXPECT_EQ(edit(s), "Edit ] " + c.reply + "\nEdit ] Exiting Editmode.\n");
  }
}

TEST(EditMode, PlacesTheCurrentColourAndLeavesTheSideAsItWas) {
  struct Case {
    const char* input;
    int side;
    int placed;  // code on a4
  };
  // The current colour starts as the side to move, and each "c" flips it: with black to move, "c"
  // and then "Pa4" places a white pawn. The flips never reach the board's own side to move.
  const Case cases[] = {
      {"pa4\n.\n", White, WhitePawn},       {"c\npa4\n.\n", White, Black + Pawn},
      {"c\nc\nPa4\n.\n", White, WhitePawn}, {"Pa4\n.\n", Black, Black + Pawn},
      {"c\nPa4\n.\n", Black, WhitePawn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Session s(c.input);
    ASSERT_EQ(s.game.board.setFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1"), FenOk);
    s.game.board.setSideToMove(c.side);
    edit(s);
    EXPECT_EQ(s.game.board.codeAt(square("a4")), c.placed);
    EXPECT_EQ(s.game.board.sideToMove, c.side);
  }
}

TEST(EditMode, ReplacingAPieceKeepsOneEntryForTheSquare) {
  Session s("Qd1\n.\n");
  ASSERT_EQ(s.game.board.setFromFen("4k3/8/8/8/8/8/8/3RK3 w - - 0 1"), FenOk);
  edit(s);
  // Counts in the piece table and not on the board, because an entry left behind by the replaced
  // rook would not show on the square. Two kings and the queen make three live entries.
  int onD1 = 0, live = 0;
  for (int i = 0; i < PieceSlots; ++i) {
    // A code of 0 marks a free slot.
    if (s.game.board.pieces[i].code == 0) continue;
    ++live;
    if (s.game.board.pieces[i].square == square("d1")) ++onD1;
  }
  EXPECT_EQ(onD1, 1);
  EXPECT_EQ(live, 3);
  EXPECT_EQ(s.game.board.codeAt(square("d1")), White + Queen);
}

TEST(EditMode, AddsNothingWhenTheTableIsFullButStillConfirms) {
  Session s("Qe4\n.\n");
  // The pieces of the start position already fill the table, so the queen finds no slot and e4
  // stays empty although the reply says otherwise.
  ASSERT_EQ(s.game.board.setFromFen("D"), FenOk);
  EXPECT_EQ(edit(s), "Edit ] Adding queen at e4.\nEdit ] Exiting Editmode.\n");
  EXPECT_TRUE(s.game.board.isEmpty(square("e4")));
}

TEST(EditMode, ProtocolModeWritesNothing) {
  Session s("#\nKe1\nc\nKe8\nd\nC\nPz9\nxe4\n.\n");
  ASSERT_EQ(s.game.board.setFromFen("D"), FenOk);
  s.game.xboardMode = 1;
  // Every kind of line is in the input, the display and the refused ones too, and none may write;
  // the checks below show that the edits still took effect.
  EXPECT_EQ(edit(s), "");
  EXPECT_EQ(s.game.board.codeAt(square("e8")), BlackKing);
  EXPECT_EQ(s.game.board.sideToMove, White);
}

TEST(EditMode, DisplayShowsTheBoardBeingEdited) {
  Session s("#\nKe1\nd\n.\n");
  ASSERT_EQ(s.game.board.setFromFen("D"), FenOk);
  const std::string out = edit(s);
  std::ostringstream expected;
  {
    // A second game with no input and its own output draws the expected board, so this test does
    // not depend on the layout of the display.
    std::istringstream none;
    Game view(none, expected);
    view.board.setFromFen("8/8/8/8/8/8/8/4K3 w - - 0 1");
    showBoard(view);
  }
  EXPECT_EQ(out, "Edit ] Clearing board.\nEdit ] Adding king at e1.\nEdit ] " + expected.str() +
                     "Edit ] Exiting Editmode.\n");
}

TEST(EditMode, EndOfInputLeavesAsTheDotWould) {
  Session s("xa7");  // no line end, no "."
  ASSERT_EQ(s.game.board.setFromFen("D"), FenOk);
  ASSERT_TRUE(performMove(s.game, testing::legalMove(s.game.board, "e2e4"), 1));
  EXPECT_EQ(edit(s), "Edit ] Square a7 emptied.\nEdit ] Exiting Editmode.\n");
  // The kings and rooks still stand on their first squares, so the 0 shows that the edit itself
  // drops the castling rights.
  EXPECT_EQ(s.game.board.castlingRights, 0);
  EXPECT_EQ(s.game.board.sideToMove, Black);
  EXPECT_EQ(s.game.history.moves.count, 0);
}

TEST(EditMode, AnEndedGameGetsWhitePiecesAndAnEditStartsAGameFromThere) {
  Session s("xa2\nPa3\nc\nxh7\nPh6\n.\n");  // fool's mate captures nothing
  ASSERT_EQ(s.game.board.setFromFen("D"), FenOk);
  for (const char* word : {"f2f3", "e7e5", "g2g4", "d8h4"}) {
    ASSERT_TRUE(performMove(s.game, testing::legalMove(s.game.board, word), 1));
  }
  // Confirms that the mate ended the game. With no side to move, edit mode has to begin with
  // white, which the pawn on a3 then proves.
  ASSERT_EQ(s.game.board.sideToMove, NoGame);
  EXPECT_EQ(edit(s),
            "Edit ] Square a2 emptied.\nEdit ] Adding pawn at a3.\n"
            "Edit ] Changing current color to: Black.\nEdit ] Square h7 emptied.\n"
            "Edit ] Adding pawn at h6.\nEdit ] Exiting Editmode.\n");
  EXPECT_EQ(s.game.board.codeAt(square("a3")), WhitePawn);
  EXPECT_EQ(s.game.board.codeAt(square("h6")), Black + Pawn);
  EXPECT_EQ(s.game.board.sideToMove, White);
  EXPECT_EQ(s.game.result, 0);
  EXPECT_EQ(s.game.history.moves.count, 0);
  EXPECT_EQ(s.game.setUp, 1);
  // The edited board is now the start of the record, so setupFen has to match it exactly.
  EXPECT_EQ(s.game.setupFen, s.game.board.toFen());
}

TEST(EditMode, NoMoveCanBeTakenBackIntoAnEditedPosition) {
  Session s("xe4\n.\n");
  ASSERT_EQ(s.game.board.setFromFen("D"), FenOk);
  ASSERT_TRUE(performMove(s.game, testing::legalMove(s.game.board, "e2e4"), 1));
  // The same position without the pawn on e4, used to learn which epSquare value means none.
  Board noEnPassant;
  ASSERT_EQ(noEnPassant.setFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"),
            FenOk);
  // Makes sure that e2e4 did set an en passant square; otherwise the check after the edit would
  // prove nothing.
  ASSERT_NE(s.game.board.epSquare, noEnPassant.epSquare);
  edit(s);
  const std::string edited = s.game.board.toFen();
  EXPECT_EQ(s.game.history.moves.count, 0);
  EXPECT_EQ(s.game.setUp, 1);
  EXPECT_EQ(s.game.setupFen, edited);  // the record now starts from the edited position
  EXPECT_EQ(s.game.board.epSquare, noEnPassant.epSquare);  // the pawn that made it is gone
  EXPECT_EQ(s.game.board.consistencyError(), "");

  undoMove(s.game, 0);
  EXPECT_EQ(s.take(), "No move to undo!\n");
  EXPECT_EQ(s.game.board.toFen(), edited);

  // A move made after the edit can be taken back, but only as far as the edited position.
  ASSERT_TRUE(performMove(s.game, testing::legalMove(s.game.board, "e7e5"), 1));
  undoMove(s.game, 1);
  EXPECT_EQ(s.game.board.toFen(), edited);
}

TEST(EditMode, EndOfInputInsideEditModeEndsTheSession) {
  Session s("new\np\nAda\np\nBob\nedit\nxe1");
  const std::string out = s.run();  // returns: the loop sees the same end of input
  const std::string tail =
      "Entering Editmode.\nEdit ] Square e1 emptied.\nEdit ] Exiting Editmode.\n";
  ASSERT_NE(out.find(tail), std::string::npos) << out;
  EXPECT_TRUE(s.game.board.isEmpty(square("e1")));
}

// A game in protocol mode (no questions on reset) after the given moves.
void playFromStart(Session& s, const std::vector<const char*>& words) {
  s.game.xboardMode = 1;
  newGame(s.game);
  for (const char* word : words) {
    ASSERT_TRUE(performMove(s.game, testing::legalMove(s.game.board, word), 1)) << word;
  }
}

const std::vector<const char*> kOpening = {"e2e4", "e7e5", "g1f3"};
const std::vector<const char*> kFoolsMate = {"f2f3", "e7e5", "g2g4", "d8h4"};

TEST(EditMode, AVisitThatMovesNoPieceChangesNothing) {
  for (const auto& moves : {kOpening, kFoolsMate}) {
    // Leaving at once, switching colour, and taking a piece off and back on.
    // The same piece comes back in the current colour: black's after the opening, white's
    // after the mate.
    const char* again = moves == kOpening ? "xa2\nc\nPa2\n.\n" : "xa2\nPa2\n.\n";
    for (const char* input : {".\n", "c\nc\nc\n.\n", again}) {
      Session s(input);
      playFromStart(s, moves);
      const Board before = s.game.board;
      const int result = s.game.result;
      edit(s);
      EXPECT_EQ(s.game.board.toFen(), before.toFen()) << input;
      // For the mate this has to be NoGame still: looking in on an ended game must not reopen it.
      EXPECT_EQ(s.game.board.sideToMove, before.sideToMove) << input;
      EXPECT_EQ(s.game.history.moves.count, static_cast<int>(moves.size())) << input;
      EXPECT_EQ(s.game.result, result) << input;
      EXPECT_EQ(s.game.setUp, 0) << input;
      undoMove(s.game, 1);  // the record still leads to the position
      EXPECT_EQ(s.game.history.moves.count, static_cast<int>(moves.size()) - 1) << input;
    }
  }
}

// Whatever a visit did, the game saved afterwards loads back to the same board.
class EditThenSave : public testing::InTempDirectory {};

TEST_F(EditThenSave, LoadsBackTheBoard) {
  // The visits cover a running game, an ended one and one without moves, each with edits that
  // change pieces, and the first also a visit that changes nothing.
  const struct {
    std::vector<const char*> moves;
    const char* visit;
  } cases[] = {
      {kOpening, ".\n"},        {kOpening, "xa2\n.\n"},           {kOpening, "c\nxe1\nKe2\n.\n"},
      {kFoolsMate, "xh4\n.\n"}, {kFoolsMate, "c\nxa7\nQa6\n.\n"}, {{}, "xe2\nc\nxd7\n.\n"},
      {{"e2e4"}, "xa7\n.\n"},
  };
  for (const auto& c : cases) {
    Session s(c.visit);
    playFromStart(s, c.moves);
    edit(s);
    // Taken after the visit, since the edited board is what the file has to bring back.
    const std::string board = s.game.board.toFen();
    ASSERT_EQ(ParseCommand(s.game, "savegame g"), ParseDone);
    s.game.board.setSideToMove(NoGame);
    ASSERT_EQ(ParseCommand(s.game, "loadgame g"), ParseDone);
    const std::string out = s.take();
    // Only the end of the message is compared, as the number before it depends on the game.
    EXPECT_TRUE(out.ends_with(" full moves made.\n")) << c.visit << out;
    EXPECT_EQ(s.game.board.toFen(), board) << c.visit;
    // The next case saves under the same name; a file left here would bring up the overwrite
    // question, and the visit has used up the input that could answer it.
    std::remove("g.pgx");
  }
}

}  // namespace
}  // namespace corvane
