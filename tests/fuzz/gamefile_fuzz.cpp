// The game file loader on arbitrary file contents, at the console (the reset
// after a failed load asks the setup questions, whose input has ended) and in
// protocol mode. The first byte picks the mode; the rest is the file. A game
// that loads is saved and loaded again: the same moves to the same position.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "console/game.h"
#include "console/gamefiles.h"
#include "fuzz_support.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz::privateDirectory();
  const std::string name = fuzz::writeFile("fuzz.pgx", data + 1, size - 1);
  std::istringstream in;
  std::ostringstream out;
  Game game(in, out);
  game.xboardMode = data[0] & 1;
  loadGame(game, 1, name);
  fuzz::requireConsistent(game.board, "loadGame");
  if (game.history.moves.count == 0 && !game.setUp) return 0;

  std::remove("again.pgx");
  saveGame(game, 1, "again.pgx");
  std::istringstream in2;
  std::ostringstream out2;
  Game again(in2, out2);
  again.xboardMode = game.xboardMode;
  loadGame(again, 1, "again.pgx");
  bool same = again.history.moves.count == game.history.moves.count &&
              again.board.toFen() == game.board.toFen();
  for (int i = 0; same && i < game.history.moves.count; ++i)
    same = again.moveTextAt(i) == game.moveTextAt(i);
  if (!same) {
    std::fprintf(stderr, "saved game does not load back:\n%s\nloaded as %s\n%s\n",
                 out.str().c_str(), again.board.toFen().c_str(), out2.str().c_str());
    std::abort();
  }
  return 0;
}
