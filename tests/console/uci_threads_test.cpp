// The full search on several threads behind the UCI session, in-process: a
// random script of searches, stops, position changes and thread counts, all
// read at once, so that every command lands while something else runs.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "engine/full/nnue/kernels.h"
#include "notation/coordinate.h"
#include "support/session.h"

namespace corvane {
namespace {

using testing::Session;

// What to feed the session and what to hold its answers against. Entry n of positionOfEachGo
// belongs to the n-th go in the text, so both must grow together.
struct Script {
  std::string text;
  std::vector<std::string> positionOfEachGo;  // the FEN each "go" searches
};

// The standard fixes the sequence of mt19937, so a seed gives the same commands again, though not
// the same timing of the threads.
Script randomScript(unsigned seed, int commands) {
  const char* const fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
  };
  std::mt19937 random(seed);
  Script s;
  std::string fen = fens[0];
  s.text = "uci\nsetoption name Threads value 2\n";
  for (int i = 0; i < commands; ++i) {
    // Values 6 and 7 both fall to the default, so go depth is drawn twice as often as each other
    // command.
    switch (random() % 8) {
      case 0:
        fen = fens[random() % 4];
        s.text += "position fen " + fen + "\n";
        break;
      case 1:
        // The shift gives 2, 4 or 8 threads.
        s.text += "setoption name Threads value " + std::to_string(1 << (1 + random() % 3)) + "\n";
        break;
      case 2:
        s.text += "isready\n";
        break;
      case 3:
        s.text += "stop\n";
        break;
      case 4:
        // An infinite search does not end by itself; what follows in the script has to end it.
        s.text += "go infinite\n";
        s.positionOfEachGo.push_back(fen);
        break;
      case 5:
        s.text += "go nodes " + std::to_string(1000 + random() % 20000) + "\n";
        s.positionOfEachGo.push_back(fen);
        break;
      default:
        s.text += "go depth " + std::to_string(1 + random() % 6) + "\n";
        s.positionOfEachGo.push_back(fen);
        break;
    }
  }
  // This stop ends a search still running when the random commands are used up.
  s.text += "stop\nisready\n";
  return s;
}

TEST(UciThreads, EveryGoIsAnsweredOnceWithALegalMoveWhateverInterleaves) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    const Script script = randomScript(seed, 40);
    Session session(script.text);
    const std::string out = session.run();
    std::istringstream lines(out);
    std::vector<std::string> answers;
    for (std::string line; std::getline(lines, line);) {
      // Keeps the move alone: "bestmove e2e4 ponder e7e5" gives e2e4. Without a second blank the
      // rest of the line is taken.
      if (line.rfind("bestmove ", 0) == 0) answers.push_back(line.substr(9, line.find(' ', 9) - 9));
      // (The handshake names the network's kernels.)
      if (line != "info string " + full::netKernelsNote()) {
        // The script holds well-formed commands only, so any other info string would be a
        // complaint about one of them.
        EXPECT_EQ(line.find("info string"), std::string::npos) << line;
      }
    }
    // Answers are paired with positions by index, so the counts must agree first.
    ASSERT_EQ(answers.size(), script.positionOfEachGo.size());
    for (std::size_t i = 0; i < answers.size(); ++i) {
      Board board;
      ASSERT_EQ(board.setFromFen(script.positionOfEachGo[i].c_str()), FenOk);
      // A move that is illegal in the position of its go parses as none.
      EXPECT_FALSE(parseCoordinateMove(answers[i].c_str(), board).isNone())
          << answers[i] << " in " << script.positionOfEachGo[i];
    }
  }
}

}  // namespace
}  // namespace corvane
