// The UCI mode of the built program, driven through pipes as an interface
// drives it: every form of "go", "stop" and "isready" while it searches, the
// book, and quitting in the middle of a search.
#include "console/uci.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "engine/classic/reference_search.h"
#include "notation/coordinate.h"
#include "support/process.h"

namespace corvane {
namespace {

using testing::Child;
using testing::nowMs;
using testing::nowUs;
using testing::TempDir;

// Runs of blanks count as one separator, so no returned word is empty, and a blank line gives an
// empty vector. Whole-word comparison depends on this: "depth" does not match inside "seldepth".
std::vector<std::string> splitWords(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Classic is chosen by an explicit option after the handshake. Full sends nothing, so those tests
// run whatever search the program starts with.
enum class Search { Classic, Full };

// The program in UCI mode, past its handshake, with the search chosen.
class UciProgram {
 public:
  // The handshake finishes before the option is sent, and the mark is set last. A failed handshake
  // is recorded without stopping the test, because a constructor cannot use the ASSERT macros.
  explicit UciProgram(const std::string& dir, Search search = Search::Classic)
      : child_(CORVANE_PROGRAM, dir) {
    child_.send("uci\n");
    EXPECT_TRUE(child_.readUntil("uciok\n"));
    if (search == Search::Classic) child_.send("setoption name Search value Classic\n");
    // Everything received up to here is skipped, so the handshake text can neither satisfy a later
    // wait nor turn up in the first take.
    mark_ = child_.output().size();
  }
  void send(const std::string& line) { child_.send(line + "\n"); }
  // Waits for text after the last answer taken; false on timeout.
  bool waitFor(const std::string& text, int timeoutMs = 60000) {
    // Waiting does not move mark_. The same text can satisfy several waits until take() moves past
    // it, so a test that expects a second occurrence must take the first one beforehand.
    return child_.readUntil(text, timeoutMs, mark_);
  }
  // Waits for a whole line that begins with prefix (after the text `after`, when given).
  bool waitForLine(const std::string& prefix, int timeoutMs = 60000,
                   const std::string& after = "") {
    // The steps run in order: find `after`, look for the prefix from there, then wait for the
    // newline that follows the prefix. With an empty `after`, find returns mark_ itself. Waiting
    // for the newline matters because take() hands out whole lines, and a bestmove still arriving
    // would be left behind. Each wait is given the full timeoutMs, so the total can exceed it.
    if (!waitFor(after, timeoutMs)) return false;
    const std::size_t from = child_.output().find(after, mark_);
    if (!child_.readUntil(prefix, timeoutMs, from)) return false;
    return child_.readUntil("\n", timeoutMs, child_.output().find(prefix, from));
  }
  // Sends a line and waits for its bestmove; returns the lines written since the last answer.
  std::vector<std::string> answer(const std::string& go, int timeoutMs = 60000) {
    // The result also holds lines written before the command and not yet taken, such as notes
    // about a refused option. The text need not be a go: "stop" and "ponderhit" are sent this way
    // too. On a timeout the failure is recorded and whatever has arrived is returned, so callers
    // still check for an empty list.
    send(go);
    EXPECT_TRUE(waitForLine("bestmove ", timeoutMs)) << go;
    return take();
  }
  // The whole lines since the last take.
  std::vector<std::string> take() {
    // The cut is made at the last newline, and an unfinished line stays for the next call. With
    // mark_ at 10 and the last newline at 19, ten characters are split into lines and mark_
    // becomes 20.
    const std::size_t end = child_.output().rfind('\n');
    std::vector<std::string> lines;
    // A last newline before mark_ belongs to text already taken. Returning here also keeps the
    // unsigned length in the next statement from wrapping round.
    if (end == std::string::npos || end < mark_) return lines;
    std::istringstream in(child_.output().substr(mark_, end + 1 - mark_));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    mark_ = end + 1;
    return lines;
  }
  Child& child() { return child_; }

 private:
  Child child_;
  // Offset into the child's accumulated output of the first character not yet taken. Waits read
  // it; the constructor and take() move it forward.
  std::size_t mark_ = 0;
};

// The words after key in an info line ("" when absent).
std::string field(const std::string& line, const std::string& key) {
  // The first match wins. A score is two words and comes back as both: in "info depth 5 score cp
  // 12 nodes 900", "score" gives "cp 12" and "nodes" gives "900". The loop stops one word early so
  // that a key at the very end has no value to read.
  const std::vector<std::string> w = splitWords(line);
  for (std::size_t i = 0; i + 1 < w.size(); ++i)
    if (w[i] == key) return key == "score" ? w[i + 1] + " " + w[i + 2] : w[i + 1];
  return "";
}

// Picks lines by their beginning, which leaves out "info string" notes and bestmove lines. The
// order is kept, so back() is the last line the search reported.
std::vector<std::string> infoLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind("info depth", 0) == 0) out.push_back(l);
  return out;
}

// Returns all that follows the nine characters of "bestmove ", including a ponder move: "bestmove
// e2e4 ponder e7e5" gives "e2e4 ponder e7e5". Tests of the full search therefore cut out the first
// word or the first four characters. Without a bestmove the result is empty and the count check
// fails.
std::string bestMoveOf(const std::vector<std::string>& lines) {
  int count = 0;
  std::string move;
  for (const std::string& l : lines)
    if (l.rfind("bestmove ", 0) == 0) {
      ++count;
      move = l.substr(9);
    }
  EXPECT_EQ(count, 1) << "exactly one bestmove per go";
  return move;
}

// Every line the mode may write in answer to a search.
void expectProtocolLines(const std::vector<std::string>& lines) {
  // regex_match has to cover the whole line, so trailing text fails. The part from nodes to pv is
  // optional as one block, and this form allows a single move after pv. The patterns are static so
  // that they are built once.
  static const std::regex info(
      "info depth [0-9]+ score (cp -?[0-9]+|mate -?[0-9]+)( nodes [0-9]+ nps [0-9]+ time [0-9]+ "
      "pv [a-h][1-8][a-h][1-8][qrbn]?)?");
  // 0000 is the null move of the protocol, the answer when the side to move has no legal move.
  static const std::regex other(
      "bestmove ([a-h][1-8][a-h][1-8][qrbn]?|0000)|readyok|info string .*");
  for (const std::string& l : lines)
    EXPECT_TRUE(std::regex_match(l, info) || std::regex_match(l, other)) << l;
}

TEST(UciProgram, GoDepthIsTheFixedDepthSearchOfThatDepth) {
#ifdef CORVANE_SANITIZED
  constexpr int Depth = 4;
#else
  constexpr int Depth = 5;
#endif
  // Between them the positions send castling on both wings, an en passant capture (a2a4 b4a3) and
  // pawns one step from promotion through the position command and the search.
  const char* positions[] = {
      "position startpos",
      "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5c6 d7c6 e1g1",
      "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1 moves "
      "a2a4 b4a3 e1c1",
      "position fen 8/1P4k1/8/8/8/8/5Kp1/8 w - - 0 1",
  };
  TempDir dir;
  UciProgram uci(dir.path);
  for (const char* position : positions) {
    SCOPED_TRACE(position);
    uci.send(position);
    const std::vector<std::string> lines = uci.answer("go depth " + std::to_string(Depth));
    expectProtocolLines(lines);
    const std::vector<std::string> infos = infoLines(lines);
    // One line per depth is required, no more and no fewer. This stops the test on a mismatch,
    // because the loop below uses depth - 1 as an index.
    ASSERT_EQ(infos.size(), static_cast<std::size_t>(Depth));
    Board board;
    ASSERT_EQ(readPosition(splitWords(position), board).outcome, PositionOutcome::Set);
    for (int depth = 1; depth <= Depth; ++depth) {
      // Each depth gets a fresh copy of the board and a fresh reference search, so nothing carries
      // over from the previous depth. The node count compared below is thus that of one depth
      // alone, not a running total.
      Board reference = board;
      testing::ReferenceSearch search(reference);
      const int score = search.run(reference.sideToMove, depth);
      const std::string& line = infos[depth - 1];
      EXPECT_EQ(field(line, "depth"), std::to_string(depth));
      EXPECT_EQ(field(line, "pv"), coordinateText(search.best)) << line;
      EXPECT_EQ(field(line, "nodes"), std::to_string(search.nodes)) << line;
      // Centipawns: the evaluation's pawn is 80.
      EXPECT_EQ(field(line, "score"), "cp " + std::to_string(score * 100 / 80)) << line;
    }
    // The move played must be the one shown for the deepest depth, not one from an earlier line.
    EXPECT_EQ(bestMoveOf(lines), field(infos.back(), "pv"));
  }
}

TEST(UciProgram, EveryFormOfGoAnswersOnceAndInTime) {
  struct Case {
    const char* name;
    const char* setup;  // lines before go
    const char* go;
    long long withinMs;    // generous: the machine may be loaded
    const char* lastInfo;  // a field the last info line must hold ("" for none)
    const char* bestMove;  // "" for any legal move
  };
  // The cases share one program, so options set by one stay in force for those after it. Each row
  // sends its own position. Where e2e4 has been played Black is to move, and btime is the clock
  // that counts: 2000 in one case and -20 in the fallen flag.
  const Case cases[] = {
      {"bare go: the Depth option", "setoption name Depth value 3\nposition startpos", "go", 30000,
       "depth 3", ""},
      {"movetime", "position startpos", "go movetime 300", 3000, "", ""},
      {"clock", "position startpos moves e2e4", "go wtime 3000 btime 2000 winc 100 binc 100", 3000,
       "", ""},
      {"clock with moves to go", "position startpos", "go wtime 60000 btime 60000 movestogo 40",
       8000, "", ""},
      {"an almost fallen flag", "position startpos", "go wtime 10 btime 10", 1500, "depth 1", ""},
      {"a fallen flag", "position startpos moves e2e4", "go wtime 5000 btime -20", 1500, "depth 1",
       ""},
      {"nodes", "position startpos", "go nodes 5000", 30000, "", ""},
      {"mate: the first depth that sees it", "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",
       "go mate 3", 30000, "score mate 1", "a1a8"},
      {"a clock finds a mate and answers at once", "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",
       "go wtime 600000 btime 600000", 3000, "depth 2", "a1a8"},
      {"promotion", "position fen 8/1P4k1/8/8/8/8/8/4K3 w - - 0 1", "go depth 3", 30000, "",
       "b7b8q"},
      {"checkmated", "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "go wtime 1000 btime 1000",
       3000, "score mate 0", "0000"},
      {"stalemated", "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go depth 4", 3000,
       "score cp 0", "0000"},
  };
  TempDir dir;
  UciProgram uci(dir.path);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream setup(c.setup);
    for (std::string line; std::getline(setup, line);) uci.send(line);
    // Timing starts when the setup lines have been written, not when the program has finished with
    // them, so their handling counts toward the limit.
    const long long start = nowMs();
    const std::vector<std::string> lines = uci.answer(c.go, 60000);
    const long long took = nowMs() - start;
    EXPECT_LT(took, c.withinMs);
    expectProtocolLines(lines);
    const std::string best = bestMoveOf(lines);
    if (*c.bestMove != '\0') {
      EXPECT_EQ(best, c.bestMove);
    }
    const std::vector<std::string> infos = infoLines(lines);
    // Even a fallen flag, a checkmate or a stalemate must produce an info line, and back() below
    // needs one.
    ASSERT_FALSE(infos.empty());
    if (*c.lastInfo != '\0') {
      EXPECT_NE(infos.back().find(c.lastInfo), std::string::npos) << infos.back();
    }
    // A position without legal moves has no pv to compare: field would return an empty string, not
    // 0000.
    if (best != "0000") {
      EXPECT_EQ(best, field(infos.back(), "pv"));
    }
    // The go text is wrapped in a string because comparing two character pointers would compare
    // addresses. Node counts are reported per depth, so their sum is what must stay within the
    // limit of 5000.
    if (std::string(c.go) == "go nodes 5000") {
      std::int64_t total = 0;
      for (const std::string& l : infos) total += std::stoll(field(l, "nodes"));
      EXPECT_LE(total, 5000);
    }
  }
}

TEST(UciProgram, StopEndsAnInfiniteSearchAtOnceWithTheDeepestFinishedMove) {
  TempDir dir;
  UciProgram uci(dir.path);
  long long worstUs = 0;
  // A delay of 0 sends stop right behind go. Even then at least one finished depth and a move must
  // come back. The longer delays interrupt the search at different depths.
  for (const int afterMs : {0, 30, 200, 800, 2500}) {
    SCOPED_TRACE(afterMs);
    uci.send("position startpos moves d2d4 d7d5 c2c4");
    uci.send("go infinite");
    if (afterMs > 0) {
      // Nothing is answered before stop, however long it thinks.
      const long long until = nowMs() + afterMs;
      while (nowMs() < until) uci.waitFor("bestmove", static_cast<int>(until - nowMs()));
    }
    // Taking the output before stop makes the next wait see only a bestmove that arrives
    // afterwards. The lines are kept, because the deepest finished depth may already have been
    // reported by then.
    const std::vector<std::string> before = uci.take();
    for (const std::string& l : before) EXPECT_EQ(l.find("bestmove"), std::string::npos) << l;
    const long long stopAt = nowUs();
    uci.send("stop");
    ASSERT_TRUE(uci.waitForLine("bestmove ", 10000));
    const long long latencyUs = nowUs() - stopAt;
    worstUs = std::max(worstUs, latencyUs);
    // The two parts are joined again so that the move played can be compared with the last info
    // line on whichever side of stop it arrived.
    std::vector<std::string> lines = before;
    for (const std::string& l : uci.take()) lines.push_back(l);
    expectProtocolLines(lines);
    const std::vector<std::string> infos = infoLines(lines);
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(bestMoveOf(lines), field(infos.back(), "pv"));
    // A generous bound for a loaded machine; the figure itself is printed.
    EXPECT_LT(latencyUs, 1000000) << "stop answered after " << latencyUs << " us";
  }
  std::cout << "[ figure   ] slowest bestmove after stop: " << worstUs << " us\n";
  ::testing::Test::RecordProperty("stop_latency_us", static_cast<int>(worstUs));
}

TEST(UciProgram, IsReadyIsAnsweredWhileItSearchesAndQuitEndsTheSearch) {
  TempDir dir;
  UciProgram uci(dir.path);
  uci.send("position startpos");
  uci.send("go infinite");
  // The result is not checked: if depth 5 does not come within 30 seconds the test goes on. What
  // matters is that a search is running when isready is sent.
  uci.waitFor("info depth 5", 30000);
  long long start = nowMs();
  uci.send("isready");
  ASSERT_TRUE(uci.waitFor("readyok\n", 10000));
  EXPECT_LT(nowMs() - start, 1000);
  // Lines that change what the next search uses are taken in the meantime too.
  uci.send("setoption name Depth value 2");
  uci.send("position startpos moves e2e4");
  uci.send("bogus words");
  uci.send("isready");
  // Both lines are looked for as one piece of text, so an info line from the running search
  // between them would make the wait time out.
  ASSERT_TRUE(uci.waitFor("info string unknown command 'bogus'\nreadyok\n", 10000));
  for (const std::string& l : uci.take()) EXPECT_EQ(l.find("bestmove"), std::string::npos) << l;
  // A new go first answers the running one; its own answer follows its depth 2.
  uci.send("go");
  // Two bestmoves are due, and waiting for the first would return too soon. The take above has
  // removed the first search's early lines, so "info depth 2 " marks the new search and the
  // bestmove after it is the second one.
  ASSERT_TRUE(uci.waitForLine("bestmove ", 10000, "info depth 2 "));
  const std::vector<std::string> lines = uci.take();
  int bestmoves = 0;
  // The comparison adds 1 for a line that begins with bestmove and 0 otherwise.
  for (const std::string& l : lines) bestmoves += l.rfind("bestmove ", 0) == 0;
  EXPECT_EQ(bestmoves, 2);
  // The line just before the final bestmove must be depth 2, which shows that the option sent
  // during the earlier search was used.
  EXPECT_NE(lines[lines.size() - 2].find("info depth 2 "), std::string::npos)
      << lines[lines.size() - 2];

  uci.send("go infinite");
  uci.waitFor("info depth 4", 30000);
  start = nowMs();
  uci.send("quit");
  // The status is the raw value of the wait call, so WIFEXITED has to hold before the exit code is
  // read from it. Being ended by a signal would fail the first check.
  const int status = uci.child().wait(10000);
  EXPECT_LT(nowMs() - start, 2000);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a UCI session ends as testing frameworks expect";
}

TEST(UciProgram, PonderhitTurnsAPonderSearchIntoATimedOne) {
  TempDir dir;
  UciProgram uci(dir.path);
  uci.send("position startpos moves e2e4");
  uci.send("go ponder wtime 2000 btime 2000");
  // Here the timeout is the wanted result: 1.5 seconds pass without a bestmove although the clock
  // shows only 2 seconds.
  EXPECT_FALSE(uci.waitFor("bestmove", 1500)) << "a ponder search waits for ponderhit";
  const long long start = nowMs();
  // ponderhit is answered by the search already running, so no new go is sent. The time is
  // measured from this point, not from the start of pondering.
  const std::vector<std::string> lines = uci.answer("ponderhit", 10000);
  EXPECT_LT(nowMs() - start, 2000);
  expectProtocolLines(lines);
}

TEST(UciProgram, OwnBookPlaysTheBookMoveOrSearches) {
  TempDir dir;
  {
    // One entry: the start position, e2e4 (a double pawn step).
    Board start;
    start.setFromFen("D");
    // The stream belongs to the inner block and is closed at its end. The entry is therefore
    // completely written before the program starts in the same directory.
    std::ofstream book(dir.path + "/corvane.bk", std::ios::binary);
    // Writes the low byte first whatever the byte order of the machine: the value 1 becomes the
    // bytes 1, 0, 0, 0.
    const auto put32 = [&](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) book.put(static_cast<char>(v >> (8 * i)));
    };
    put32(1);
    // The board is written as 128 bytes in square order. Indexes off the board and empty squares
    // are written as 0, so onBoard is asked before the square is read.
    for (int sq = 0; sq < 128; ++sq)
      book.put(static_cast<char>(onBoard(sq) && !start.isEmpty(sq) ? start.codeAt(sq) : 0));
    book.put(static_cast<char>(start.sideToMove));
    book.put(static_cast<char>(start.castlingRights));
    book.put(0);
    put32(parseCoordinateMove("e2e4", start).word());
  }
  UciProgram uci(dir.path);
  uci.send("position startpos");
  // The whole answer is compared, so a book move must come without any depth line. With the book
  // switched off below, the same command gives one line for each of the three depths.
  EXPECT_EQ(uci.answer("go depth 3"),
            (std::vector<std::string>{"info string book move e2e4", "bestmove e2e4"}));
  uci.send("setoption name OwnBook value false");
  EXPECT_EQ(infoLines(uci.answer("go depth 3")).size(), 3u);
}

// The full search's lines: seldepth, bounds, the table's fill and whole lines.
void expectFullProtocolLines(const std::vector<std::string>& lines) {
  // Unlike the classic form, everything from nodes on is required here, and the pv may hold
  // several moves. A position without moves is reported as depth 0 and is accepted by the second
  // pattern instead.
  static const std::regex info(
      "info depth [0-9]+ seldepth [0-9]+( multipv [0-9]+)? score (cp -?[0-9]+|mate -?[0-9]+)"
      "( lowerbound| upperbound)?( wdl [0-9]+ [0-9]+ [0-9]+)? nodes [0-9]+ nps [0-9]+ time "
      "[0-9]+ hashfull [0-9]+ pv"
      "( [a-h][1-8][a-h][1-8][qrbn]?)+");
  static const std::regex other(
      "bestmove ([a-h][1-8][a-h][1-8][qrbn]?|0000)( ponder [a-h][1-8][a-h][1-8][qrbn]?)?|"
      "readyok|info string .*|info depth 0 score (cp 0|mate 0)");
  for (const std::string& l : lines)
    EXPECT_TRUE(std::regex_match(l, info) || std::regex_match(l, other)) << l;
}

// Every move of every reported line is legal in turn from the position.
void expectLegalLines(const std::string& startFen, const std::vector<std::string>& movesBefore,
                      const std::vector<std::string>& infos) {
  // The board is rebuilt for each line because playing the pv changes it. The ASSERT macros leave
  // only this function, so the calling test continues after a failure.
  for (const std::string& l : infos) {
    Board board;
    ASSERT_EQ(board.setFromFen(startFen.c_str()), FenOk);
    for (const std::string& m : movesBefore) {
      const Move move = parseCoordinateMove(m.c_str(), board);
      ASSERT_FALSE(move.isNone()) << m;
      // makeMove is followed by toggleSide each time, so that the next move is read for the other
      // side.
      board.makeMove(move);
      board.toggleSide();
    }
    const std::vector<std::string> w = splitWords(l);
    const auto pv = std::find(w.begin(), w.end(), "pv");
    // A line without a pv fails here, so callers pass positions in which the side to move has a
    // legal move.
    ASSERT_NE(pv, w.end()) << l;
    for (auto it = pv + 1; it != w.end(); ++it) {
      const Move move = parseCoordinateMove(it->c_str(), board);
      ASSERT_FALSE(move.isNone()) << *it << " in " << l;
      board.makeMove(move);
      board.toggleSide();
    }
  }
}

TEST(UciProgramFull, GoFormsAnswerWithLegalLinesAndUseTheirTime) {
  constexpr const char* Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  TempDir dir;
  UciProgram uci(dir.path, Search::Full);
  uci.send("position startpos moves e2e4 e7e5 g1f3");
  std::vector<std::string> lines = uci.answer("go depth 9");
  expectFullProtocolLines(lines);
  std::vector<std::string> infos = infoLines(lines);
  ASSERT_FALSE(infos.empty());
  EXPECT_EQ(field(infos.back(), "depth"), "9");
  expectLegalLines(Start, {"e2e4", "e7e5", "g1f3"}, infos);
  // Four characters drop a ponder move from the answer. They would drop a promotion letter too, so
  // this comparison suits positions where no pawn is about to promote.
  EXPECT_EQ(bestMoveOf(lines).substr(0, 4), field(infos.back(), "pv"));

  // movetime: the time is used, not left on the table, and never passed.
  uci.send("position startpos");
  long long start = nowMs();
  lines = uci.answer("go movetime 1000");
  const long long took = nowMs() - start;
  // The window has two sides: an answer before 700 ms wastes time, one after 1300 ms oversteps the
  // limit by more than the tolerance.
  EXPECT_GT(took, 700);
  EXPECT_LT(took, 1300);
  expectFullProtocolLines(lines);

  // MultiPV: the lines of the last depth are numbered from 1.
  uci.send("setoption name MultiPV value 3");
  uci.send("position startpos");
  lines = uci.answer("go depth 6");
  expectFullProtocolLines(lines);
  infos = infoLines(lines);
  ASSERT_GE(infos.size(), 3u);
  // With three lines asked for, the last three info lines must be one complete set, the first
  // numbered 1 and the last numbered 3.
  EXPECT_EQ(field(infos[infos.size() - 3], "multipv"), "1");
  EXPECT_EQ(field(infos[infos.size() - 1], "multipv"), "3");
  expectLegalLines(Start, {}, infos);
  // Options last for the whole session, so the count is put back before the following searches.
  uci.send("setoption name MultiPV value 1");

  // A mate is reported in moves and played.
  uci.send("position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  lines = uci.answer("go mate 1");
  infos = infoLines(lines);
  ASSERT_FALSE(infos.empty());
  EXPECT_EQ(field(infos.back(), "score"), "mate 1");
  EXPECT_EQ(bestMoveOf(lines), "d1d8");

  // The clock: an answer well within the share of a short clock.
  uci.send("position startpos moves d2d4");
  start = nowMs();
  lines = uci.answer("go wtime 3000 btime 3000 winc 100 binc 100");
  EXPECT_LT(nowMs() - start, 1500);
  expectFullProtocolLines(lines);

  // Options the full search takes, and what it refuses.
  uci.send("setoption name Hash value 32");
  uci.send("setoption name Clear Hash");
  uci.send("setoption name Hash value 0");
  uci.send("setoption name Search value Quick");
  // isready works as a fence: once readyok is here, the replies to the lines before it are here
  // too. Four options give two notes, so with readyok there must be three lines; the accepted ones
  // are silent.
  uci.send("isready");
  ASSERT_TRUE(uci.waitFor("readyok\n", 10000));
  const std::vector<std::string> notes = uci.take();
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0], "info string Hash takes a number from 1 to 1024, not '0'");
  EXPECT_EQ(notes[1], "info string Search takes Full or Classic, not 'Quick'");
}

TEST(UciProgramFull, ARepetitionInTheGameIsSeenAsADraw) {
  // Black's king has shuttled between h8 and g8 twice: Kh8 now repeats the
  // position a third time, which saves it from Ra8 mate; Kf8 loses slowly.
  TempDir dir;
  UciProgram uci(dir.path, Search::Full);
  // The position with the king on h8, the rook on a1 and White to move stands at the start and
  // again after the first g8h8. The list ends with Black to move, so g8h8 now makes it the third
  // time and the score must be exactly 0.
  uci.send("position fen 7k/8/6K1/8/8/8/8/R7 w - - 0 1 moves a1a2 h8g8 a2a1 g8h8 a1a2 h8g8 a2a1");
  const std::vector<std::string> lines = uci.answer("go depth 8");
  const std::vector<std::string> infos = infoLines(lines);
  ASSERT_FALSE(infos.empty());
  EXPECT_EQ(field(infos.back(), "score"), "cp 0") << infos.back();
  EXPECT_EQ(bestMoveOf(lines).substr(0, 4), "g8h8");
}

TEST(UciProgramFull, StopAndPonderhitAnswerPromptly) {
  TempDir dir;
  UciProgram uci(dir.path, Search::Full);
  uci.send("position startpos moves e2e4");
  uci.send("go infinite");
  uci.waitFor("info depth 8", 30000);
  long long start = nowMs();
  std::vector<std::string> lines = uci.answer("stop", 10000);
  EXPECT_LT(nowMs() - start, 500);
  expectFullProtocolLines(lines);
  // No new position is sent, so this search starts again from the one after e2e4.
  uci.send("go ponder wtime 2000 btime 2000");
  EXPECT_FALSE(uci.waitFor("bestmove", 1000)) << "a ponder search waits for ponderhit";
  start = nowMs();
  lines = uci.answer("ponderhit", 10000);
  EXPECT_LT(nowMs() - start, 1500);
  expectFullProtocolLines(lines);
}

TEST(UciProgramFull, ALimitedEngineAnswersLegalMovesAndStopsAtOnce) {
  TempDir dir;
  UciProgram uci(dir.path, Search::Full);
  uci.send("setoption name UCI_LimitStrength value true");
  uci.send("setoption name UCI_Elo value 1350");
  uci.send("setoption name UCI_Elo value 99");
  uci.send("setoption name UCI_LimitStrength value maybe");
  uci.send("isready");
  ASSERT_TRUE(uci.waitFor("readyok\n", 10000));
  const std::vector<std::string> notes = uci.take();
  // The two valid options are silent, so the three lines are two refusals and readyok. The refused
  // values come last, after limited play has been switched on at 1350.
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0], "info string UCI_Elo takes a number from 1350 to 2800, not '99'");
  EXPECT_EQ(notes[1], "info string UCI_LimitStrength takes true or false, not 'maybe'");

  // A game's worth of positions, each answered by a legal move within its time.
  struct Case {
    const char* fen;
    const char* go;
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "go wtime 60000 btime 60000"},
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "go movetime 500"},
      {"8/P7/8/8/8/8/6k1/4K3 w - - 0 1", "go wtime 1000 btime 1000"},
      {"4k3/8/8/8/8/8/4p3/4K3 w - - 0 1", "go depth 12"},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "go nodes 20000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    uci.send(std::string("position fen ") + c.fen);
    const long long start = nowMs();
    const std::vector<std::string> lines = uci.answer(c.go, 20000);
    // One bound serves all the forms of go, including the 60 second clock, of which a single move
    // may take only a small part.
    EXPECT_LT(nowMs() - start, 5000);
    expectFullProtocolLines(lines);
    expectLegalLines(c.fen, {}, infoLines(lines));
    Board board;
    ASSERT_EQ(board.setFromFen(c.fen), FenOk);
    const std::string best = splitWords(bestMoveOf(lines))[0];
    EXPECT_FALSE(parseCoordinateMove(best.c_str(), board).isNone()) << best;
  }

  // At the top level the budget is larger; stop still ends an infinite search at once.
  uci.send("setoption name UCI_Elo value 2800");
  uci.send("position startpos moves e2e4");
  uci.send("go infinite");
  ASSERT_TRUE(uci.waitFor("info depth 4", 30000));
  const long long start = nowMs();
  const std::vector<std::string> lines = uci.answer("stop", 10000);
  EXPECT_LT(nowMs() - start, 500);
  expectFullProtocolLines(lines);
}

// Castling over real pipes: king takes rook both ways in Chess960, the king's
// two squares again once the mode is switched off.
TEST(UciProgramFull, Chess960CastlesAsKingTakesRookAndSwitchesBack) {
  TempDir dir;
  UciProgram uci(dir.path, Search::Full);
  uci.send("setoption name UCI_Chess960 value true");
  // Only castling mates: the king stays on g1 and the rook comes to f1, which
  // the king keeps it from reaching otherwise. Written in both notations.
  for (const char* fen :
       {"4rkr1/4p1p1/8/8/8/8/8/6KR w K - 0 1", "4rkr1/4p1p1/8/8/8/8/8/6KR w H - 0 1"}) {
    uci.send(std::string("position fen ") + fen);
    const std::vector<std::string> lines = uci.answer("go depth 3");
    EXPECT_EQ(bestMoveOf(lines), "g1h1") << fen;
    const std::vector<std::string> info = infoLines(lines);
    ASSERT_FALSE(info.empty());
    EXPECT_EQ(field(info.back(), "score"), "mate 1");
    EXPECT_EQ(field(info.back(), "pv"), "g1h1");
  }
  // Read as king takes rook: after black's queenside castling (b8a8) its rook
  // stands on d8, so d8d1 mates the king on h1.
  uci.send("position fen rk5r/ppp5/8/8/8/8/5PPP/6K1 b kq - 0 1 moves b8a8 g1h1");
  const std::vector<std::string> black = uci.answer("go depth 3");
  EXPECT_EQ(bestMoveOf(black), "d8d1");
  EXPECT_EQ(field(infoLines(black).back(), "score"), "mate 1");

  uci.send("setoption name UCI_Chess960 value false");
  // After these moves both sides have cleared the squares between king and king's rook, so
  // castling can appear in a pv. It must then read e1g1 or e8g8. The check for "info string" shows
  // that no move of the list was refused.
  uci.send("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 d2d3 f8c5 c1g5 h7h6 g5h4 g7g5");
  const std::vector<std::string> standard = uci.answer("go depth 6");
  for (const std::string& line : standard) EXPECT_EQ(line.find("info string"), std::string::npos);
  for (const std::string& line : infoLines(standard)) {
    EXPECT_EQ(line.find("e1h1"), std::string::npos) << line;
    EXPECT_EQ(line.find("e8h8"), std::string::npos) << line;
  }
  // The rook can play f1e1 only if e1g1 was carried out as castling and brought it to f1. A lone
  // readyok shows that both were accepted.
  uci.send("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1 f8c5 f1e1");
  uci.send("isready");
  ASSERT_TRUE(uci.waitFor("readyok\n", 10000));
  EXPECT_EQ(uci.take(), std::vector<std::string>{"readyok"});
}

// The first move of a line's pv ("" when none).
std::string pvMove(const std::string& line) {
  const std::vector<std::string> w = splitWords(line);
  const auto pv = std::find(w.begin(), w.end(), "pv");
  return pv != w.end() && pv + 1 != w.end() ? *(pv + 1) : "";
}

// What every line of a search owes an interface that shows it: no mate as
// centipawns, seldepth at least depth, a mate's search ending soon after its
// distance, and the move played the first line of the last depth shown.
void expectHonestLines(const std::vector<std::string>& lines) {
  const std::vector<std::string> infos = infoLines(lines);
  for (const std::string& l : infos) {
    const std::vector<std::string> score = splitWords(field(l, "score"));
    ASSERT_EQ(score.size(), 2u) << l;
    const int value = std::stoi(score[1]);
    const int depth = std::stoi(field(l, "depth"));
    if (score[0] == "cp") {
      EXPECT_LT(std::abs(value), 20000) << l;
    } else {
      // A mate in 3 may be reported at depth 16 at most, and the same holds for -3, since the sign
      // tells only which side is mated.
      EXPECT_LE(depth, 2 * std::abs(value) + 10) << l;
    }
    EXPECT_GE(std::stoi(field(l, "seldepth")), depth) << l;
  }
  if (infos.empty()) return;
  const std::string lastDepth = field(infos.back(), "depth");
  std::string first;
  // A depth can be reported more than once, so the last matching line wins. Lines must carry
  // "multipv 1" even when a single line is searched; without it `first` stays empty and the
  // comparison fails.
  for (const std::string& l : infos)
    if (field(l, "depth") == lastDepth && field(l, "multipv") == "1") first = pvMove(l);
  EXPECT_EQ(splitWords(bestMoveOf(lines))[0], first) << "the last depth shown: " << lastDepth;
}

TEST(UciProgramFull, SearchmovesRestrictTheRootAlsoWithMultiPVAndALevel) {
  TempDir dir;
  UciProgram uci(dir.path, Search::Full);
  uci.send("position startpos");
  std::vector<std::string> lines = uci.answer("go depth 6 searchmoves a2a3");
  for (const std::string& l : infoLines(lines)) EXPECT_EQ(pvMove(l), "a2a3") << l;
  EXPECT_EQ(splitWords(bestMoveOf(lines))[0], "a2a3");

  // Several, one of them illegal: that one is named and left out.
  uci.send("setoption name MultiPV value 3");
  lines = uci.answer("go depth 6 searchmoves h2h3 e2e5 a2a3");
  // The note about the refused move comes ahead of the first info line.
  EXPECT_EQ(lines[0], "info string go: searchmoves: 'e2e5' is no legal move here; ignored");
  for (const std::string& l : infoLines(lines)) {
    EXPECT_TRUE(pvMove(l) == "h2h3" || pvMove(l) == "a2a3") << l;
    // Two legal moves remain of the three named, so a third line must not be shown although
    // MultiPV asks for three.
    EXPECT_NE(field(l, "multipv"), "3") << l;
  }
  expectHonestLines(lines);
  uci.send("setoption name MultiPV value 1");

  // Only illegal moves: every move is searched.
  lines = uci.answer("go depth 3 searchmoves e2e5");
  // Index 1, because the first line is again the note naming e2e5.
  EXPECT_EQ(lines[1], "info string go: searchmoves names no legal move; every move is searched");

  uci.send("setoption name UCI_LimitStrength value true");
  // A limited level may prefer a weaker move, but it must still choose among the moves named.
  for (const char* move : {"g1h3", "b1a3"}) {
    lines = uci.answer(std::string("go nodes 5000 searchmoves ") + move);
    EXPECT_EQ(splitWords(bestMoveOf(lines))[0], move);
  }
}

TEST(UciProgramFull, MatesEndTheSearchSoonAfterTheirDistance) {
  struct Case {
    const char* fen;
    const char* score;
    const char* move;
  };
  // In the last position Black is the one being mated. Several replies may serve equally well, so
  // no move is given and the null pointer skips that check.
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "mate 1", "d1d8"},
      {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", "mate 3", "f6a6"},
      {"6k1/8/8/8/8/8/5PPP/3QR1K1 b - - 10 40", "mate -3", nullptr},
  };
  TempDir dir;
  UciProgram uci(dir.path, Search::Full);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    uci.send(std::string("position fen ") + c.fen);
    const long long start = nowMs();
    // The budget of 20 seconds is ten times the bound below, so using up the time cannot pass for
    // ending early.
    const std::vector<std::string> lines = uci.answer("go movetime 20000", 30000);
    EXPECT_LT(nowMs() - start, 2000) << "a proven mate ends the search";
    const std::vector<std::string> infos = infoLines(lines);
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(field(infos.back(), "score"), c.score);
    if (c.move) {
      EXPECT_EQ(splitWords(bestMoveOf(lines))[0], c.move);
    }
    expectHonestLines(lines);
  }
}

// Positions a few random moves from mates, searched briefly with two lines:
// bounds and table scores near the mate range stay mates, never centipawns.
TEST(UciProgramFull, NoMateIsShownAsCentipawnsNearMates) {
  const char* const mates[] = {
      "8/8/8/8/8/8/k7/4KQ2 w - - 0 1",         "8/8/3k4/8/8/8/8/R3K2R w - - 0 1",
      "6k1/8/8/8/8/8/5PPP/3QR1K1 b - - 10 40", "r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1",
      "2k5/8/1K6/8/8/8/8/7R w - - 0 1",
  };
  TempDir dir;
  UciProgram uci(dir.path, Search::Full);
  uci.send("setoption name MultiPV value 2");
  // A fixed seed makes each run visit the same positions. It is carried over between samples, so
  // the walks from one starting position differ.
  std::uint64_t seed = 12345;
  for (const char* fen : mates) {
    for (int sample = 0; sample < 4; ++sample) {
      Board board;
      ASSERT_EQ(board.setFromFen(fen), FenOk);
      std::string moves;
      for (int ply = 0; ply < 4; ++ply) {
        MoveList legal;
        board.legalMoves(board.sideToMove, legal);
        // Without a legal move the walk stops here; going on would also divide by a count of zero
        // below.
        if (legal.count == 0) break;
        // The unsigned arithmetic wraps modulo 2^64 by definition. The low bits of such a
        // generator repeat after short periods, so the choice below uses the upper 31 bits.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const Move m = legal.entries[(seed >> 33) % static_cast<std::uint64_t>(legal.count)];
        moves += " " + coordinateText(m);
        board.makeMove(m);
        board.toggleSide();
      }
      SCOPED_TRACE(std::string(fen) + " moves" + moves);
      uci.send(std::string("position fen ") + fen + " moves" + moves);
      expectHonestLines(uci.answer("go movetime 150", 10000));
    }
  }
}

TEST(UciProgramFull, TheMovePlayedIsTheFirstLineOfTheLastDepthShown) {
  const char* const fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r1b1k2r/ppp2ppp/2n5/3qp3/1b1P4/2N2N2/PP2PPPP/R1BQKB1R b KQkq - 0 1",
  };
  TempDir dir;
  UciProgram uci(dir.path, Search::Full);
  uci.send("setoption name MultiPV value 3");
  for (const char* fen : fens) {
    // The short times end the search at different points, often in the middle of a depth, where
    // the move played and the line shown last could drift apart.
    for (const int ms : {30, 90, 270}) {
      SCOPED_TRACE(std::string(fen) + " movetime " + std::to_string(ms));
      uci.send(std::string("position fen ") + fen);
      expectHonestLines(uci.answer("go movetime " + std::to_string(ms), 10000));
    }
  }
  // A level plays a worse line now and then: its line is shown last.
  uci.send("setoption name MultiPV value 1");
  uci.send("setoption name UCI_LimitStrength value true");
  for (const char* fen : fens) {
    uci.send(std::string("position fen ") + fen);
    expectHonestLines(uci.answer("go nodes 3000", 10000));
  }
}

TEST(UciProgramFull, ALevelAnswersAfterItsShareIdleAndStopsAtOnce) {
  TempDir dir;
  UciProgram uci(dir.path, Search::Full);
  uci.send("setoption name UCI_LimitStrength value true");
  uci.send("position startpos moves e2e4");
  long long start = nowMs();
  const std::vector<std::string> lines = uci.answer("go movetime 1000", 10000);
  const long long took = nowMs() - start;
  // A limited level must still spend the time given, so the lower bound matters here as much as
  // the upper one.
  EXPECT_GT(took, 700);
  EXPECT_LT(took, 1300);
  expectHonestLines(lines);
  uci.send("go movetime 20000");
  // Some result has to be shown before stop is sent, so that the time measured covers ending a
  // search under way, not starting one.
  ASSERT_TRUE(uci.waitFor("info depth", 10000));
  start = nowMs();
  uci.answer("stop", 10000);
  EXPECT_LT(nowMs() - start, 200);
}

TEST(UciProgramFull, OneLegalMoveIsAnsweredAtOnce) {
  TempDir dir;
  UciProgram uci(dir.path, Search::Full);
  // The king's one move out of check.
  uci.send("position fen 7k/8/8/8/8/8/1q6/K7 w - - 0 1");
  const long long start = nowUs();
  const std::vector<std::string> lines = uci.answer("go wtime 600000 btime 600000", 10000);
  // 50 ms against a clock of ten minutes: with a single legal move there is nothing to choose, so
  // hardly any time may be spent.
  EXPECT_LT(nowUs() - start, 50000);
  EXPECT_EQ(splitWords(bestMoveOf(lines))[0], "a1b2");
}

TEST(UciProgramFull, ShowWdlFollowsEveryScoreWithChancesSummingToAThousand) {
  TempDir dir;
  UciProgram uci(dir.path, Search::Full);
  uci.send("setoption name UCI_ShowWDL value true");
  for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                          "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1"}) {
    uci.send(std::string("position fen ") + fen);
    const std::vector<std::string> lines = uci.answer("go depth 6");
    expectFullProtocolLines(lines);
    for (const std::string& l : infoLines(lines)) {
      const std::vector<std::string> w = splitWords(l);
      const auto at = std::find(w.begin(), w.end(), "wdl");
      // More than three words must remain from wdl on, because the three numbers after it are read
      // by position.
      ASSERT_TRUE(at != w.end() && w.end() - at > 3) << l;
      EXPECT_EQ(std::stoi(at[1]) + std::stoi(at[2]) + std::stoi(at[3]), 1000) << l;
      if (field(l, "score") == "mate 1") {
        // With a mate in 1 the first number takes the whole thousand, and the sum checked above
        // leaves 0 for the other two.
        EXPECT_EQ(at[1], "1000") << l;
      }
    }
  }
  uci.send("setoption name UCI_ShowWDL value false");
  for (const std::string& l : infoLines(uci.answer("go depth 3")))
    EXPECT_EQ(l.find(" wdl "), std::string::npos) << l;
}

TEST(UciProgramFull, ASessionEndingWithQuitOrItsInputExitsZero) {
  // The empty text stands for an interface that closes its end of the pipe without sending quit.
  for (const char* last : {"quit\n", ""}) {
    TempDir dir;
    Child child(CORVANE_PROGRAM, dir.path);
    child.send(std::string("uci\nisready\n") + last);
    child.closeInput();
    // The output is read to its end before waiting, since a child blocked on a full pipe would not
    // exit.
    child.readToEnd(10000);
    const int status = child.wait();
    ASSERT_TRUE(WIFEXITED(status)) << last;
    EXPECT_EQ(WEXITSTATUS(status), 0) << last;
  }
}

}  // namespace
}  // namespace corvane
