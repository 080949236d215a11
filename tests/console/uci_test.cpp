// The UCI mode in-process: the handshake, options, positions and the answers
// to malformed lines. The search itself is driven through the real program
// (tests/e2e/uci_test.cpp).
#include "console/uci.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "engine/full/nnue/kernels.h"
#include "engine/full/nnue/network_file.h"
#include "game/full_engine.h"
#include "support/session.h"
#include "support/tempdir.h"

namespace corvane {
namespace {

using testing::kLoopStart;
using testing::Session;

// The handshake is compared as one string, so the order of the options and each range and default
// in it count. It is built once, before the tests run, because two parts depend on the machine:
// the kernels note and the largest thread count. The clamp turns 8 hardware threads into 64, 96
// into 96 and 512 into 256; hardware_concurrency may also return 0, which gives 64.
const std::string kHandshake =
    "id name Corvane 1.1\n"
    "id author the Corvane developers\n"
    "info string " +
    full::netKernelsNote() +
    "\n"
    "option name OwnBook type check default true\n"
    "option name Depth type spin default 6 min 1 max 14\n"
    "option name Search type combo default Full var Full var Classic\n"
    "option name Hash type spin default 16 min 1 max 1024\n"
    "option name Clear Hash type button\n"
    "option name MultiPV type spin default 1 min 1 max 64\n"
    "option name Move Overhead type spin default 50 min 0 max 5000\n"
    "option name Ponder type check default false\n"
    "option name Threads type spin default 1 min 1 max " +
    std::to_string(std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 64, 256)) +
    "\n"
    "option name EvalFile type string default <built-in>\n"
    "option name UCI_LimitStrength type check default false\n"
    "option name UCI_ShowWDL type check default false\n"
    "option name UCI_Elo type spin default 1350 min 1350 max 2800\n"
    "option name UCI_Chess960 type check default false\n"
    "uciok\n";

// Everything the UCI session writes for the lines after "uci".
std::string uciSession(const std::string& lines) {
  Session s("uci\n" + lines);
  const std::string out = s.run();
  // What comes before the protocol answers is fixed: the console's start, its prompt and the whole
  // handshake. It is checked here and cut off, so the tests compare just what their own lines
  // caused.
  const std::string head = kLoopStart + "No Game ] \n" + kHandshake;
  EXPECT_EQ(out.substr(0, head.size()), head);
  // EXPECT_EQ does not stop the test, so a shorter output still gets here, where substr with an
  // offset past the end would throw. The whole output is returned then and shows up in the
  // caller's failure.
  return out.size() >= head.size() ? out.substr(head.size()) : out;
}

// Splits at whitespace, so runs of blanks count as one separator and an empty line gives no words.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

TEST(Uci, HandshakeThenOnlyProtocolLinesUntilQuit) {
  // The blanks around isready and the empty line cause no output, and a second uci repeats the
  // full handshake. The isready after quit stays unanswered, which shows that nothing is read past
  // quit.
  EXPECT_EQ(uciSession("isready\nuci\n  isready  \n\nquit\nisready\n"),
            "readyok\n" + kHandshake + "readyok\n");
  // The end of input ends the mode, and with it the program, as quit does.
  EXPECT_EQ(uciSession("ucinewgame\n"), "");
}

TEST(Uci, ProtocolModeKeepsUciAnUnknownWord) {
  // After xboard the word uci no longer switches modes: there is no handshake, and isready gets no
  // readyok either. The first prompt is all that is written.
  Session s("xboard\nuci\nisready\nquit\n");
  EXPECT_EQ(s.run(), kLoopStart + "No Game ] ");
}

TEST(Uci, MalformedLinesGetAnInfoStringAndChangeNothing) {
  // One input and its exact answer. A line may hold several commands separated by newlines, for
  // options that matter only in combination.
  struct Case {
    const char* line;
    std::string answer;  // written for the line, before the "readyok" that follows it
  };
  // Each case runs in a session of its own, so an option set by one does not reach the next. An
  // unknown first word is skipped and the rest of the line is still obeyed: "joho isready" gives
  // the note and a readyok. Option names and the values true and false match in any case, as
  // "OWNBOOK value FALSE" shows by its empty answer.
  const Case cases[] = {
      {"hello", "info string unknown command 'hello'\n"},
      {"joho isready", "info string unknown command 'joho' skipped\nreadyok\n"},
      {"position", "info string position needs startpos or fen: the position is unchanged\n"},
      {"position e2e4", "info string position needs startpos or fen: the position is unchanged\n"},
      {"position startpos e2e4",
       "info string position: 'e2e4' ignored (moves follow the word moves)\n"},
      {"position startpos moves e2e5 e7e5",
       "info string illegal move 'e2e5' in position: it and the moves after it are ignored\n"},
      {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
       "info string invalid FEN 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1' "
       "(the side to move must be w or b): no position is set\n"},
      {"setoption", "info string setoption needs: setoption name <option> [value <value>]\n"},
      {"setoption name Contempt value 16", "info string no option named 'Contempt'\n"},
      {"setoption name Depth value 15",
       "info string Depth takes a number from 1 to 14, not '15'; it stays 6\n"},
      {"setoption name depth value x",
       "info string Depth takes a number from 1 to 14, not 'x'; it stays 6\n"},
      {"setoption name OwnBook value yes", "info string OwnBook takes true or false, not 'yes'\n"},
      {"setoption name Depth value 4", ""},
      // A button takes no value, or an empty one; any other kind needs one.
      {"setoption name Clear Hash", ""},
      {"setoption name Clear Hash value", ""},
      {"setoption name UCI_ShowWDL", "info string UCI_ShowWDL takes true or false, not ''\n"},
      {"setoption name UCI_ShowWDL value", "info string UCI_ShowWDL takes true or false, not ''\n"},
      {"setoption name Hash value", "info string Hash takes a number from 1 to 1024, not ''\n"},
      {"setoption name Threads",
       "info string Threads takes a number from 1 to " +
           std::to_string(
               std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 64, 256)) +
           ", not ''\n"},
      {"setoption name Nonsense", "info string no option named 'Nonsense'\n"},
      {"setoption name value 3", "info string no option named ''\n"},
      {"go perft 0", "info string go perft takes a depth from 1 to 10\n"},
      {"go perft x", "info string go perft takes a depth from 1 to 10\n"},
      {"setoption name OWNBOOK value FALSE", ""},
      {"setoption name UCI_Chess960 value 1",
       "info string UCI_Chess960 takes true or false, not '1'\n"},
      {"setoption name Search value Classic\nsetoption name UCI_Chess960 value true",
       "info string UCI_Chess960: the classic search plays standard chess only; set Search to "
       "Full first\n"},
      {"setoption name UCI_Chess960 value true\nsetoption name Search value Classic",
       "info string Search: the classic search plays standard chess only; set UCI_Chess960 to "
       "false first\n"},
      // In Chess960 a FEN that cannot be played keeps the position; castling is king takes rook.
      {"setoption name UCI_Chess960 value true\nposition fen 4k3/8/8/8/8/8/8/4K3 w K - 0 1",
       "info string invalid Chess960 FEN '4k3/8/8/8/8/8/8/4K3 w K - 0 1' (a castling right "
       "names no rook of its side): the position is unchanged\n"},
      {"setoption name UCI_Chess960 value true\nposition startpos moves e2e4 e7e5 g1f3 b8c6 "
       "f1c4 g8f6 e1h1 f8c5 f1e1",
       ""},
      {"setoption name UCI_Chess960 value true\nposition startpos moves e2e4 e7e5 g1f3 b8c6 "
       "f1c4 g8f6 e1g1",
       "info string illegal move 'e1g1' in position: it and the moves after it are ignored\n"},
      {"setoption name UCI_Chess960 value true\nsetoption name UCI_Chess960 value false\n"
       "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1h1",
       "info string illegal move 'e1h1' in position: it and the moves after it are ignored\n"},
      {"stop", ""},
      {"ponderhit", ""},
      {"debug on", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The added isready marks the end of the answer and proves that the session still listens. A
    // case with an empty answer therefore expects the lone readyok, meaning the line was taken
    // without a word.
    EXPECT_EQ(uciSession(std::string(c.line) + "\nisready\n"), c.answer + "readyok\n");
  }
  // Input is quoted visibly and cut short: an interface reads lines of bounded length.
  const std::string longWord(100000, 'x');
  // Of the 100000 characters the first 120 are quoted, followed by three dots.
  EXPECT_EQ(uciSession(longWord + "\nisready\n"),
            "info string unknown command '" + longWord.substr(0, 120) + "...'\nreadyok\n");
  // The literal is split after \x07 because b and e are hexadecimal digits: written together, the
  // escape would swallow them. In the answer the backslashes are doubled, since the control bytes
  // must come out as the visible text \x1b and \x07.
  EXPECT_EQ(uciSession("\x1b[2J\x07"
                       "bell isready\n"),
            "info string unknown command '\\x1b[2J\\x07bell' skipped\nreadyok\n");
}

// The debugging commands: the board with its FEN and key, the network's score,
// and leaf counts of the full position's moves against the known ones.
TEST(Uci, DebugCommandsShowThePositionItsScoreAndItsLeafCounts) {
  const std::string shown = uciSession("position startpos moves e2e4\nd\n");
  EXPECT_NE(shown.find(" | r | n | b | q | k | b | n | r | 8\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find(" |   |   |   |   | P |   |   |   | 4\n"), std::string::npos) << shown;
  // The en passant square e3 is written after the double step even though no black pawn stands
  // next to e4 to capture there.
  EXPECT_NE(shown.find("\nFen: rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n"),
            std::string::npos)
      << shown;
  // The key is the full position's: the same position by another route has it too.
  const auto keyOf = [](const std::string& out) { return out.substr(out.find("Key: ")); };
  // keyOf returns everything from "Key: " to the end of the output, so these comparisons also need
  // the key to be the last thing d prints. Without a key line, find gives npos and substr throws,
  // which fails the test.
  EXPECT_EQ(keyOf(shown), keyOf(uciSession("position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/"
                                           "RNBQKBNR b KQkq e3 0 1\nd\n")));
  EXPECT_NE(keyOf(shown), keyOf(uciSession("position startpos moves d2d4\nd\n")));
  // Sixteen digits and a newline: a key with leading zeros must still be printed at full width.
  EXPECT_EQ(keyOf(shown).size(), std::string("Key: 0123456789ABCDEF\n").size());

  // eval: the same score from either side's view, its sign turned for black.
  const std::string white = uciSession("position startpos moves g1f3\neval\n");
  const std::vector<std::string> w = words(white);
  // Guards the indexes used below, up to w[10]; a shorter answer ends the test here.
  ASSERT_GE(w.size(), 12u) << white;
  EXPECT_EQ(w[0] + w[1] + w[2], "infostringeval") << white;
  // Word 3 is the score for the side to move, black after g1f3, and word 10 is white's, behind one
  // leading character that substr(1) drops. If word 3 reads -30, word 10 must hold 30.
  EXPECT_EQ(std::stoi(w[3]), -std::stoi(w[10].substr(1))) << white << " (black to move)";

  struct Perft {
    const char* position;
    int depth;
    long long leaves;
  };
  // The numbers are the well-known leaf counts of these test positions. From the start, four plies
  // give 197281 leaves. The other three are rich in castling, en passant, pins and promotions, so
  // a mistake in one rule of move generation shifts a count.
  const Perft counts[] = {
      {"startpos", 4, 197281},
      {"fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862},
      {"fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 43238},
      {"fen r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467},
  };
  for (const Perft& c : counts) {
    const std::string out = uciSession(std::string("position ") + c.position + "\ngo perft " +
                                       std::to_string(c.depth) + "\n");
    // The newline on both sides makes the number match as a whole: 97862 would otherwise also be
    // found inside 978620.
    EXPECT_NE(out.find("\nNodes searched: " + std::to_string(c.leaves) + "\n"), std::string::npos)
        << c.position << "\n"
        << out;
  }
}

TEST(Uci, GoWithoutAPositionOrWithBadWordsSaysSo) {
  // An invalid FEN leaves no position at all, not the one before it. The go is still answered,
  // with the null move 0000, because an interface waits for a bestmove after each go.
  EXPECT_EQ(uciSession("position fen 8/8/8/8/8/8/8/8 w - -\ngo depth 2\n"),
            "info string invalid FEN '8/8/8/8/8/8/8/8 w - -' (each side needs exactly one "
            "king): no position is set\n"
            "info string no position is set: send position first\n"
            "bestmove 0000\n");
  // A bad value is not used up with its word. wtime finds x where its number should be and is
  // ignored, then x is read as a word of its own and reported, and depth meets the end of the
  // line. The bare position changes nothing, so the position remains unset.
  EXPECT_EQ(uciSession("position fen 8/8/8/8/8/8/8/8 w - -\nposition\ngo wtime x depth\n"),
            "info string invalid FEN '8/8/8/8/8/8/8/8 w - -' (each side needs exactly one "
            "king): no position is set\n"
            "info string position needs startpos or fen: the position is unchanged\n"
            "info string go: wtime needs a number; ignored\n"
            "info string go: unknown word 'x'; ignored\n"
            "info string go: depth needs a number; ignored\n"
            "info string no position is set: send position first\n"
            "bestmove 0000\n");
}

// Runs in a temporary directory, so the bare file names in the commands find the files written by
// the test.
class UciEvalFile : public testing::InTempDirectory {};

// A network file that cannot be used leaves the network in use; one that can
// is searched with until the built-in one is asked for again.
TEST_F(UciEvalFile, LoadsAFileOrKeepsTheNetworkItHad) {
  // make_unique value-initialises the weights, so the output biases set next are what decides the
  // score, whatever the position.
  auto flat = std::make_unique<full::NetworkWeights>();
  for (float& b : flat->outputBias) b = 0.25f;  // 100 centipawns for the side to move anywhere
  write("flat.cvn", full::networkFileBytes(*flat));
  // Cut to 1000 bytes, the file keeps 936 bytes of weights, as the note below reports: the first
  // 64 bytes come before the weights.
  write("short.cvn", full::networkFileBytes(*flat).substr(0, 1000));
  // Takes the text from the first " score " up to " nodes", for example " score cp -100". Output
  // without a score is returned whole, so a failed comparison shows it.
  const auto score = [](const std::string& out) {
    const std::size_t at = out.find(" score ");
    return at == std::string::npos ? out : out.substr(at, out.find(" nodes", at) - at);
  };
  // Black is to move after e2e4. With the flat network, any reply hands White the move and 100
  // centipawns with it, so a search of depth 1 reports -100 for Black.
  const std::string go = "position startpos moves e2e4\ngo depth 1\n";
  // The built-in network's score for the same search, the baseline for the refused file and for
  // the return to <built-in>.
  const std::string before = uciSession(go);
  struct Case {
    std::string lines, notes, score;
  };
  const Case cases[] = {
      {"setoption name EvalFile value short.cvn\n",
       "info string EvalFile: short.cvn: truncated: 936 bytes of weights of 410144; the network "
       "in use stays\n",
       score(before)},
      {"setoption name EvalFile value flat.cvn\n",
       "info string EvalFile: the network in use is flat.cvn\n", " score cp -100"},
      {"setoption name EvalFile value flat.cvn\nsetoption name EvalFile value <built-in>\n",
       "info string EvalFile: the network in use is flat.cvn\n"
       "info string EvalFile: the network in use is <built-in>\n",
       score(before)},
  };
  for (const Case& c : cases) {
    const std::string out = uciSession(c.lines + go);
    // The notes must come first, since the options are set before the go. This is an ASSERT
    // because the next line cuts the output at their length.
    ASSERT_EQ(out.substr(0, c.notes.size()), c.notes);
    EXPECT_EQ(score(out.substr(c.notes.size())), c.score) << c.lines;
  }
}

TEST(Uci, PositionsTakeLongAlgebraicMovesCastlingAndPromotion) {
  struct Case {
    const char* command;
    const char* fen;  // what the board then holds
    // How many messages the reading leaves. A bad move costs one note and stops the move list, but
    // the outcome is still Set and the moves before it stay played.
    int notes;
  };
  // The full FEN is compared, counters included. After e1g1 e8c8 both castling rights are gone,
  // the halfmove clock has gone from 0 to 2 and the move number from 1 to 2. A promotion resets
  // the halfmove clock, hence "0 2" after b7b8n g2g1q.
  const Case cases[] = {
      {"position startpos", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},
      {"position startpos moves e2e4 c7c5 g1f3",
       "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2", 0},
      {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8",
       "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 2", 0},
      {"position fen 8/1P4k1/8/8/8/8/6p1/4K3 w - - 0 1 moves b7b8n g2g1q",
       "1N6/6k1/8/8/8/8/8/4K1q1 w - - 0 2", 0},
      {"position fen rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1 moves d4e3",
       "rnbqkbnr/ppp1pppp/8/8/8/4p3/PPPP1PPP/RNBQKBNR w KQkq - 0 2", 0},
      // Captures free entries of the piece table that later lookups fill again.
      {"position fen 4k3/8/8/1p1p4/2P1P3/8/8/4K3 w - - 0 1 moves c4b5 e8e7 e4d5 e7d6",
       "8/8/3k4/1P1P4/8/8/8/4K3 w - - 2 3", 0},
      {"position fen 4k3/8/8/1p1p4/2P1P3/8/8/4K3 w - - 0 1 moves c4b5 e8d6",
       "4k3/8/8/1P1p4/4P3/8/8/4K3 b - - 0 1", 1},
      // A promotion needs its letter and no other move may have one; O-O is no UCI word.
      {"position fen 8/1P4k1/8/8/8/8/8/4K3 w - - 0 1 moves b7b8", "8/1P4k1/8/8/8/8/8/4K3 w - - 0 1",
       1},
      {"position startpos moves e2e4q", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       1},
      {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves O-O",
       "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Board board;
    // The reading also keeps the position as set up and the moves accepted, from which playedFrom
    // rebuilds the board below.
    const PositionReading reading = readPosition(words(c.command), board);
    EXPECT_EQ(reading.outcome, PositionOutcome::Set);
    EXPECT_EQ(static_cast<int>(reading.notes.size()), c.notes);
    EXPECT_EQ(board.toFen(), c.fen);
    // The very board a search of the reading gets, its piece table's order too.
    const Board replayed = playedFrom(reading.setUp, reading.moves);
    // Equal FENs do not prove equal piece tables, as the same men may sit in different entries.
    // The loop includes index PieceSlots. For an entry with code 0, a free one, the square is not
    // compared.
    for (int e = 0; e <= PieceSlots; ++e) {
      EXPECT_EQ(board.pieces[e].code, replayed.pieces[e].code) << e;
      if (board.pieces[e].code != 0) {
        EXPECT_EQ(board.pieces[e].square, replayed.pieces[e].square) << e;
      }
    }
  }
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

TEST(Uci, AProcessOnTheFullSearchKeepsItsOneEngineForUci) {
  Session s("uci\nsetoption name Hash value 1\nposition startpos\ngo depth 3\nisready\nquit\n");
  s.game.useFullSearch();
  // useFullSearch has created the engine. The same address after the run shows that the UCI mode
  // took over this engine and neither the Hash option nor a search replaced it.
  const FullEngine* engine = s.game.engine.get();
  ASSERT_NE(engine, nullptr);
  const std::string out = s.run();
  EXPECT_EQ(s.game.engine.get(), engine);
  EXPECT_NE(out.find("bestmove "), std::string::npos);
}

}  // namespace
}  // namespace corvane
