// corvane-perft "FEN" DEPTH [--divide] [--make-unmake]: leaf counts. By default
// the last ply is counted in bulk by the perft generator; --make-unmake makes and
// unmakes every leaf with the game's own move code instead.
#include "board/perft.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "board/board.h"
#include "notation/coordinate.h"

using namespace corvane;

namespace {

int usage() {
  std::cerr << "usage: corvane-perft \"FEN\" DEPTH [--divide] [--make-unmake]\n";
  return 2;
}

const char* fenResultText(FenResult r) {
  switch (r) {
    case FenBadChar:
      return "a character that is not allowed stands in the placement";
    case FenBadKings:
      return "the placement needs exactly one king of each colour";
    case FenBadSide:
      return "the side to move must be w or b";
    default:
      return "the text is incomplete or invalid";
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5) return usage();
  bool divide = false;
  PerftMode mode = PerftMode::Bulk;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--divide") == 0 && !divide) {
      divide = true;
    } else if (std::strcmp(argv[i], "--make-unmake") == 0 && mode == PerftMode::Bulk) {
      mode = PerftMode::MakeUnmake;
    } else {
      return usage();
    }
  }
  char* end = nullptr;
  const long depth = std::strtol(argv[2], &end, 10);
  if (end == argv[2] || *end != '\0' || depth < 0 || depth > 20) {
    std::cerr << "DEPTH must be a number from 0 to 20\n";
    return 2;
  }

  static Board board;  // static: the undo stacks are large for a stack frame
  const FenResult r = board.setFromFen(argv[1]);
  if (r != FenOk) {
    std::cerr << "bad FEN: " << fenResultText(r) << "\n";
    return 2;
  }
  const int side = board.sideToMove;
  const int d = static_cast<int>(depth);

  const auto start = std::chrono::steady_clock::now();
  std::uint64_t nodes = 0;
  if (divide && d > 0) {
    for (const PerftRootMove& root : perftDivide(board, side, d, mode)) {
      std::cout << coordinateText(root.move) << ": " << root.nodes << "\n";
      nodes += root.nodes;
    }
  } else {
    nodes = perft(board, side, d, mode);
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const double ms = std::chrono::duration<double, std::milli>(elapsed).count();
  const auto nps =
      ms > 0 ? static_cast<std::uint64_t>(static_cast<double>(nodes) * 1000.0 / ms) : 0;

  std::cout << "nodes " << nodes << "\n";
  std::cout << "time " << static_cast<std::uint64_t>(ms) << " ms\n";
  std::cout << "nps " << nps << "\n";
  return 0;
}
