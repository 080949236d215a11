// The position file loader on arbitrary file contents, over a game in
// progress as the console requires. The first byte picks the mode.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "board/board.h"
#include "console/commands.h"
#include "console/game.h"
#include "console/positions.h"
#include "fuzz_support.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz::privateDirectory();
  const std::string name = fuzz::writeFile("fuzz.fen", data + 1, size - 1);
  std::istringstream in;
  std::ostringstream out;
  Game game(in, out);
  game.xboardMode = data[0] & 1;
  newGame(game);
  loadPosition(game, 1, name);
  fuzz::requireConsistent(game.board, "loadPosition");
  if (game.board.sideToMove == White || game.board.sideToMove == Black) {
    MoveList moves;
    game.board.legalMoves(game.board.sideToMove, moves);
    for (Move m : moves) {
      game.board.makeMove(m);
      game.board.unmakeMove(m);
    }
    fuzz::requireConsistent(game.board, "moves after loadPosition");
  }
  return 0;
}
