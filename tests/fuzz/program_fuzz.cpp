// The whole program in-process: the input is the console's standard input for
// a fresh Game and its main loop, so every command, the protocol mode, edit
// mode, the questions and the file commands are reachable.
//
// The input is confined first (fuzz::confineSession): small depths, files
// only in the private directory. Two computer seats can play a whole game of
// 510 moves on one "go"; the soak runs cover that, so here an input ends after
// kMaxComputerMoves announced moves, keeping each run short.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <streambuf>
#include <string>

#include "console/commands.h"
#include "console/game.h"
#include "fuzz_support.h"

using namespace corvane;

namespace {

constexpr int kMaxComputerMoves = 12;

struct EnoughMoves {};

// Discards the output, but counts the computer's announcements; each comes
// before its move is played, so the board is whole when the input is cut there.
class AnnouncementCounter : public std::streambuf {
 public:
  const Game* game = nullptr;

 protected:
  int overflow(int c) override {
    if (c == '\n') {
      if (line_.rfind("move ", 0) == 0 || line_.rfind("Computer moves: ", 0) == 0) {
        fuzz::requireConsistent(game->board, "a computer move");
        if (++moves_ >= kMaxComputerMoves) throw EnoughMoves{};
      }
      line_.clear();
    } else if (c != traits_type::eof() && line_.size() < 32) {
      line_ += static_cast<char>(c);
    }
    return c == traits_type::eof() ? 0 : c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    for (std::streamsize i = 0; i < n; ++i) overflow(static_cast<unsigned char>(s[i]));
    return n;
  }

 private:
  std::string line_;
  int moves_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::privateDirectory();
  // Some protocol lines go straight to standard output; keep the fuzzer's log readable.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::clearPrivateDirectory();
  const std::string input =
      fuzz::confineSession(std::string(reinterpret_cast<const char*>(data), size));
  std::istringstream in(input);
  AnnouncementCounter counter;
  std::ostream out(&counter);
  out.exceptions(std::ios::badbit);  // lets EnoughMoves through the stream
  try {
    Game game(in, out);
    counter.game = &game;
    runMainLoop(game);
    fuzz::requireConsistent(game.board, "the main loop");
  } catch (const EnoughMoves&) {
  }
  return 0;
}
