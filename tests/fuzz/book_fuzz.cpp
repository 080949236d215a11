// The opening book on arbitrary file contents: loading never runs past the
// data, and lookups on a few positions answer without crashing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "board/board.h"
#include "engine/book/book.h"
#include "fuzz_support.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::privateDirectory();
  const std::string name = fuzz::writeFile("fuzz.bk", data, size);
  OpeningBook book;
  if (!book.load(name)) std::abort();
  (void)book.positionCount();
  (void)book.report();
  for (const char* fen : fuzz::kPositions) {
    Board board;
    if (board.setFromFen(fen) != FenOk) std::abort();
    (void)book.lookup(board, board.sideToMove);
  }
  return 0;
}
