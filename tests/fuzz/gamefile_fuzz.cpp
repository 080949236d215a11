// The game file loader on arbitrary file contents, at the console (the reset
// after a failed load asks the setup questions, whose input has ended) and in
// protocol mode. The first byte picks the mode; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "console/game.h"
#include "fuzz_support.h"
#include "notation/gamefile.h"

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
  return 0;
}
