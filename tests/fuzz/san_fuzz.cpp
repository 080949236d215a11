// The SAN reader on arbitrary text against the legal moves of a position: the
// answer is 0 or one of the listed moves. The writer's text of every legal
// move reads back to that move.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/board.h"
#include "fuzz_support.h"
#include "notation/san.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Board board;
  if (board.setFromFen(fuzz::kPositions[data[0] % fuzz::kPositionCount]) != FenOk) std::abort();
  MoveList legal;
  board.legalMoves(board.sideToMove, legal);
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  const Move found = sanToMove(text.c_str(), legal);
  if (!found.isNone()) {
    bool listed = false;
    for (Move m : legal) listed = listed || m == found;
    if (!listed) {
      std::fprintf(stderr, "SAN reader gave an unlisted move: %08x\n", found.word());
      std::abort();
    }
  }
  // Cheap enough per input, and it pins the writer and reader to each other.
  if (size == 1) {
    MoveList pseudo;
    board.generate(board.sideToMove, pseudo);
    for (Move m : legal) {
      const std::string san = moveToSan(m, pseudo);
      if (!(sanToMove(san.c_str(), legal) == m)) {
        std::fprintf(stderr, "SAN '%s' does not read back\n", san.c_str());
        std::abort();
      }
    }
  }
  (void)parseSquare(text.c_str());
  return 0;
}
