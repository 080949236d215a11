// The FEN reader on arbitrary text: it must never crash, and a position it
// accepts must be consistent, print back to a FEN that reads the same, and
// survive making and unmaking every legal move.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/board.h"
#include "fuzz_support.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Board board;
  if (board.setFromFen(text.c_str()) != FenOk) return 0;
  board.repairSetUp();
  fuzz::requireConsistent(board, "setFromFen");

  const std::string fen = board.toFen();
  Board again;
  if (again.setFromFen(fen.c_str()) != FenOk) {
    std::fprintf(stderr, "toFen text refused: %s\n", fen.c_str());
    std::abort();
  }
  again.repairSetUp();
  if (again.toFen() != fen) {
    std::fprintf(stderr, "FEN round trip differs: %s -> %s\n", fen.c_str(), again.toFen().c_str());
    std::abort();
  }

  if (board.sideToMove != White && board.sideToMove != Black) return 0;
  MoveList moves;
  board.legalMoves(board.sideToMove, moves);
  for (Move m : moves) {
    board.makeMove(m);
    fuzz::requireConsistent(board, "makeMove");
    board.unmakeMove(m);
    if (board.toFen() != fen) {
      std::fprintf(stderr, "make/unmake changed %s into %s\n", fen.c_str(), board.toFen().c_str());
      std::abort();
    }
  }
  return 0;
}
