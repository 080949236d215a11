// The FEN reader on arbitrary text: it must never crash, and a position it
// accepts must be consistent, print back to a FEN that reads the same, and
// survive making and unmaking every legal move, and every position a legal
// move reaches must read back from its FEN.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/board.h"
#include "fuzz_support.h"
#include "notation/coordinate.h"

using namespace corvane;

namespace {

// The legal moves of the side to move, in coordinate form and sorted: two boards
// with the same position list the same moves whatever their piece-table order.
std::vector<std::string> legalMoveTexts(Board board) {
  std::vector<std::string> texts;
  if (board.sideToMove != White && board.sideToMove != Black) return texts;
  MoveList moves;
  board.legalMoves(board.sideToMove, moves);
  for (Move m : moves) texts.push_back(coordinateText(m));
  std::sort(texts.begin(), texts.end());
  return texts;
}

// A position reached by a move is written as a FEN that reads back to it.
void requireReadsBack(const Board& board) {
  const std::string fen = board.toFen();
  Board again;
  if (again.setFromFen(fen.c_str()) != FenOk || again.toFen() != fen ||
      legalMoveTexts(again) != legalMoveTexts(board)) {
    std::fprintf(stderr, "a reached position does not read back: %s\n", fen.c_str());
    std::abort();
  }
}

}  // namespace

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
    board.toggleSide();
    requireReadsBack(board);
    board.toggleSide();
    board.unmakeMove(m);
    if (board.toFen() != fen) {
      std::fprintf(stderr, "make/unmake changed %s into %s\n", fen.c_str(), board.toFen().c_str());
      std::abort();
    }
  }
  return 0;
}
