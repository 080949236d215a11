// The coordinate move reader on arbitrary words: the answer is 0 or one of the
// legal moves, and the position is left as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/board.h"
#include "fuzz_support.h"
#include "notation/coordinate.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Board board;
  if (board.setFromFen(fuzz::kPositions[data[0] % fuzz::kPositionCount]) != FenOk) std::abort();
  const std::string before = board.toFen();
  const std::string word(reinterpret_cast<const char*>(data + 1), size - 1);

  const Move found = parseCoordinateMove(word.c_str(), board);
  fuzz::requireConsistent(board, "parseCoordinateMove");
  if (board.toFen() != before) {
    std::fprintf(stderr, "reader changed the position: %s\n", board.toFen().c_str());
    std::abort();
  }
  if (found.isNone()) return 0;
  MoveList legal;
  board.legalMoves(board.sideToMove, legal);
  for (Move m : legal)
    if (m == found) return 0;
  std::fprintf(stderr, "reader gave a move that is not legal: %08x\n", found.word());
  std::abort();
}
