// Long runs: many complete computer-against-computer games in one Game, at the
// console (with the pause keys) and in protocol mode. Before every computer
// move is played, the position must be consistent, both kings present, the
// announced move legal, and the record must replay from the set-up position
// to the same FEN with the same move texts. Every game must end by mate,
// stalemate or a full record, never by running past a limit.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/types.h"
#include "console/commands.h"
#include "console/game.h"
#include "notation/coordinate.h"
#include "notation/san.h"

namespace corvane {
namespace {

constexpr int kGamesPerMode = 50;
constexpr int kMaxResumes = 20;   // "go" again after a declined pause, at most
constexpr int kOpeningPlies = 6;  // random plies before the computers take over
constexpr const char* kStartFen = "D";

// Checks the game each time a computer move is announced: at that moment the
// board holds the position the move is played in.
class MoveChecker : public std::streambuf {
 public:
  Game* game = nullptr;
  std::vector<std::string> faults;
  int movesChecked = 0;
  int recordFull = 0;

 protected:
  int overflow(int c) override {
    if (c == '\n') {
      onLine();
      line_.clear();
    } else if (c != traits_type::eof()) {
      line_ += static_cast<char>(c);
    }
    return c == traits_type::eof() ? 0 : c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    for (std::streamsize i = 0; i < n; ++i) overflow(static_cast<unsigned char>(s[i]));
    return n;
  }

 private:
  // The first fault of a game carries the game itself, so it can be replayed.
  void fault(const std::string& what) {
    if (faults.size() >= 20) return;
    std::string where = " (after " + std::to_string(game->history.moves.count) + " moves";
    if (faultsInGame_++ == 0) {
      where += " from " + (game->setUp ? game->setupFen : std::string(kStartFen)) + ":";
      for (int i = 0; i < game->history.moves.count; ++i) where += " " + game->moveTextAt(i);
    }
    faults.push_back(what + where + ")");
  }

  void onLine() {
    if (line_.rfind("The game record is full", 0) == 0) ++recordFull;
    std::string word;
    if (line_.rfind("move ", 0) == 0)
      word = line_.substr(5);
    else if (line_.rfind("Computer moves: ", 0) == 0)
      word = line_.substr(16);
    else
      return;
    ++movesChecked;
    checkPosition();
    checkAnnounced(word);
    checkRecord();
  }

  void checkPosition() {
    const Board& b = game->board;
    const std::string error = b.consistencyError();
    if (!error.empty()) fault("inconsistent board: " + error);
    const auto kingAt = [&](int entry, int code) {
      return entry >= 0 && entry < NoEntry && b.pieces[entry].code == code;
    };
    if (!kingAt(b.whiteKing, White + King) || !kingAt(b.blackKing, Black + King))
      fault("a king is missing in " + b.toFen());
  }

  void checkAnnounced(const std::string& word) {
    Board scratch = game->board;
    // The console announces a promotion by its squares alone; the protocol adds the letter.
    const Move m = parseCoordinateMove(word.c_str(), scratch);
    if (m.isNone() && (game->xboardMode != 0 || word.size() != 4))
      fault("announced move " + word + " is not legal in " + game->board.toFen());
    if (game->xboardMode != 0 && !m.isNone() && m.isPromotion() && word.size() != 5)
      fault("promotion announced without its piece: " + word);
  }

  // Replays the record incrementally from the set-up position.
  void checkRecord() {
    const std::string setup = game->setUp ? game->setupFen : kStartFen;
    const int count = game->history.moves.count;
    if (setup != replaySetup_ || count < replayed_) {
      replaySetup_ = setup;
      replayed_ = 0;
      faultsInGame_ = 0;
      if (replay_.setFromFen(setup.c_str()) != FenOk) fault("set-up FEN does not read: " + setup);
    }
    for (; replayed_ < count; ++replayed_) {
      const Move m = game->history.moves[replayed_];
      MoveList pseudo, legal;
      replay_.generate(replay_.sideToMove, pseudo);
      replay_.legalMoves(replay_.sideToMove, legal);
      bool listed = false;
      for (Move l : legal) listed = listed || l == m;
      if (!listed) {
        fault("recorded move " + std::to_string(replayed_) + " is not legal on replay");
        return;
      }
      const std::string san = moveToSan(m, pseudo);
      const std::string& text = game->moveTextAt(replayed_);
      if (text != san && text != san + "+" && text != san + "#")
        fault("move text '" + text + "' where the move reads '" + san + "'");
      replay_.makeMove(m);
      replay_.toggleSide();
    }
    if (replay_.toFen() != game->board.toFen())
      fault("record replays to " + replay_.toFen() + ", board is " + game->board.toFen());
  }

  std::string line_;
  Board replay_;
  std::string replaySetup_;
  int replayed_ = 0;
  int faultsInGame_ = 0;
};

// A position a few random plies from the start, so the games differ.
std::string randomOpening(std::mt19937& rng) {
  for (;;) {
    Board b;
    b.setFromFen(kStartFen);
    bool ok = true;
    for (int ply = 0; ply < kOpeningPlies && ok; ++ply) {
      MoveList legal;
      b.legalMoves(b.sideToMove, legal);
      if (legal.count == 0)
        ok = false;
      else {
        b.makeMove(legal[static_cast<int>(rng() % static_cast<unsigned>(legal.count))]);
        b.toggleSide();
      }
    }
    MoveList legal;
    b.legalMoves(b.sideToMove, legal);
    if (ok && legal.count > 0) return b.toFen();
  }
}

struct Outcome {
  int mates = 0, stalemates = 0, full = 0, other = 0;
};

// Sorts the end of a game; anything but mate, stalemate or a full record is a fault.
void classify(const Game& game, Outcome& outcome, std::vector<std::string>& faults, int number) {
  if (game.board.sideToMove == NoGame && (game.whiteWon() || game.blackWon()))
    ++outcome.mates;
  else if (game.board.sideToMove == NoGame && game.isDraw())
    ++outcome.stalemates;
  else if (game.history.moves.count == MaxMoves)
    ++outcome.full;
  else {
    ++outcome.other;
    faults.push_back("game " + std::to_string(number) + " stopped after " +
                     std::to_string(game.history.moves.count) + " moves in " + game.board.toFen());
  }
}

void report(const char* mode, const MoveChecker& checker, const Outcome& o) {
  std::printf(
      "%s: %d games, %d moves checked: %d mates, %d stalemates, %d full records (%d reported)\n",
      mode, kGamesPerMode, checker.movesChecked, o.mates, o.stalemates, o.full, checker.recordFull);
}

TEST(Soak, ConsoleGamesWithPauseKeys) {
  MoveChecker checker;
  std::ostream out(&checker);
  std::istringstream in;
  Game game(in, out);
  checker.game = &game;
  std::mt19937 rng(20240611);
  Outcome outcome;
  std::vector<std::string> faults;

  const auto feed = [&](const std::string& text) {
    in.clear();
    in.str(text);
  };
  for (int g = 0; g < kGamesPerMode; ++g) {
    // The setup questions, with an answer that is asked again now and then.
    feed(g % 5 == 0 ? "comp\nc\ncomputer\n" : "c\nc\n");
    ASSERT_EQ(ParseCommand(game, "new"), ParseDone);
    ASSERT_EQ(ParseCommand(game, g % 3 == 0 ? "sd 1" : "sd 2"), ParseDone);
    ASSERT_EQ(ParseCommand(game, "setboard " + randomOpening(rng)), ParseDone);
    for (int resume = 0; resume < kMaxResumes; ++resume) {
      // Keys for the pauses: any key but "n" goes on; some games decline once.
      std::string keys;
      for (int k = 0; k < MaxMoves + 10; ++k) keys += " \nxy"[rng() % 4];
      if (resume == 0 && g % 4 == 1) keys[rng() % 40] = 'n';
      feed(keys);
      ASSERT_EQ(ParseCommand(game, "go"), ParseDone);
      if (game.board.sideToMove == NoGame || game.history.moves.count == MaxMoves) break;
    }
    classify(game, outcome, faults, g);
  }
  report("console", checker, outcome);
  EXPECT_EQ(outcome.full, checker.recordFull);
  for (const std::string& f : checker.faults) ADD_FAILURE() << f;
  for (const std::string& f : faults) ADD_FAILURE() << f;
}

TEST(Soak, ProtocolGames) {
  MoveChecker checker;
  std::ostream out(&checker);
  std::istringstream in;
  Game game(in, out);
  checker.game = &game;
  std::mt19937 rng(7031);
  Outcome outcome;
  std::vector<std::string> faults;

  ASSERT_EQ(ParseCommand(game, "xboard"), ParseDone);
  ASSERT_EQ(ParseCommand(game, "protover 2"), ParseDone);
  for (int g = 0; g < kGamesPerMode; ++g) {
    ASSERT_EQ(ParseCommand(game, "new"), ParseDone);
    ASSERT_EQ(ParseCommand(game, g % 3 == 0 ? "sd 1" : "sd 2"), ParseDone);
    ASSERT_EQ(ParseCommand(game, "setboard " + randomOpening(rng)), ParseDone);
    // With black to move the first "go" plays one move for black; the next
    // makes white the computer's too and the two play on without a pause.
    for (int resume = 0; resume < 3; ++resume) {
      ASSERT_EQ(ParseCommand(game, "go"), ParseDone);
      if (game.board.sideToMove == NoGame || game.history.moves.count == MaxMoves) break;
    }
    classify(game, outcome, faults, g);
  }
  report("protocol", checker, outcome);
  EXPECT_EQ(outcome.full, checker.recordFull);
  for (const std::string& f : checker.faults) ADD_FAILURE() << f;
  for (const std::string& f : faults) ADD_FAILURE() << f;
}

#ifdef CORVANE_PROGRAM
// The real program with its input from a pipe: the pause reads the keys from
// the same stream as the lines, and the process ends with status 1.
TEST(Soak, PipedConsoleGames) {
  constexpr int kPipedGames = 5;
  std::string input = "sd 1\n";
  for (int g = 0; g < kPipedGames; ++g) {
    input += "new\nc\nc\n";
    input += g % 2 ? "e2e4\n"
                   : "d2d4\n";  // typed at the prompt: white is the computer's, so black answers
    input += "go\n" + std::string(MaxMoves + 10, '\n');
  }
  input += "quit\n";
  char outputName[] = "/tmp/corvane-soak-XXXXXX";
  const int fd = mkstemp(outputName);
  ASSERT_GE(fd, 0);
  close(fd);
  const std::string command = std::string(CORVANE_PROGRAM) + " > " + outputName;
  FILE* pipe = popen(command.c_str(), "w");
  ASSERT_NE(pipe, nullptr);
  ASSERT_EQ(std::fwrite(input.data(), 1, input.size(), pipe), input.size());
  const int status = pclose(pipe);
  std::ifstream output(outputName);
  int ended = 0;
  for (std::string line; std::getline(output, line);)
    if (line == "White mates" || line == "Black mates" || line == "Draw" ||
        line.rfind("The game record is full", 0) == 0)
      ++ended;
  std::remove(outputName);
  ASSERT_TRUE(WIFEXITED(status)) << "the program was killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ended, kPipedGames);
}
#endif

}  // namespace
}  // namespace corvane
