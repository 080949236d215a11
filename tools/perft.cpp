// corvane-perft "FEN" DEPTH [--divide] [--make-unmake]: leaf counts. By default
// the last ply is counted in bulk by the perft generator; --make-unmake makes and
// unmakes every leaf with the game's own move code instead.
#include "perft/perft.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>

#include "board/board.h"
#include "notation/coordinate.h"
#include "notation/textline.h"

using namespace corvane;

namespace {

constexpr const char* kUsageLine =
    "usage: corvane-perft \"FEN\" DEPTH [--divide] [--make-unmake]\n";

// Hands back the exit status 2, so that main can report a bad command line with a plain return
// usage().
int usage() {
  std::cerr << kUsageLine;
  return 2;
}

bool isHelp(const char* arg) {
  return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Help counts only as the sole argument and goes to standard output with status 0, while a usage
  // error goes to standard error.
  if (argc == 2 && isHelp(argv[1])) {
    std::cout << kUsageLine
              << "Counts the leaf nodes of the legal move tree of FEN (\"D\" for the start\n"
                 "position) to DEPTH plies (0 to 20), with the time taken and nodes per\n"
                 "second; --divide lists the count below each root move first. The last ply\n"
                 "is counted in bulk by the tool's own generator; --make-unmake makes and\n"
                 "unmakes every leaf with the game's own move code instead.\n";
    return 0;
  }
  // FEN and DEPTH leave room for two flags at most, and the loop below refuses a repeated one.
  if (argc < 3 || argc > 5) return usage();
  bool divide = false;
  PerftMode mode = PerftMode::Bulk;
  for (int i = 3; i < argc; ++i) {
    // The test of divide, like that of mode below, sends a flag given twice to the usage error.
    if (std::strcmp(argv[i], "--divide") == 0 && !divide) {
      divide = true;
    } else if (std::strcmp(argv[i], "--make-unmake") == 0 && mode == PerftMode::Bulk) {
      mode = PerftMode::MakeUnmake;
    } else {
      return usage();
    }
  }
  const std::optional<std::int64_t> depth = parseWholeNumber(argv[2]);
  // The missing value is tested first, so the optional is read only when it holds a number. The
  // upper bound also keeps the later cast to int exact.
  if (!depth || *depth < 0 || *depth > 20) {
    std::cerr << "DEPTH must be a number from 0 to 20\n";
    return usage();
  }

  static Board board;  // static: the undo stacks are large for a stack frame
  const FenResult r = board.setFromFen(argv[1]);
  if (r != FenOk) {
    std::cerr << "bad FEN: " << describeFenError(r) << "\n";
    return usage();
  }
  const int side = board.sideToMove;
  const int d = static_cast<int>(*depth);

  const auto start = std::chrono::steady_clock::now();
  std::uint64_t nodes = 0;
  // At depth 0 there is no root move to list, so --divide falls back to the plain count.
  if (divide && d > 0) {
    for (const PerftRootMove& root : perftDivide(board, side, d, mode)) {
      std::cout << coordinateText(root.move) << ": " << root.nodes << "\n";
      nodes += root.nodes;
    }
  } else {
    nodes = perft(board, side, d, mode);
  }
  // With --divide the time includes printing the root lines.
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const double ms = std::chrono::duration<double, std::milli>(elapsed).count();
  // A zero time would divide by zero, so it gives 0. For example, 5000000 nodes in 250 ms give
  // 20000000 per second.
  const auto nps =
      ms > 0 ? static_cast<std::uint64_t>(static_cast<double>(nodes) * 1000.0 / ms) : 0;

  std::cout << "nodes " << nodes << "\n";
  std::cout << "time " << static_cast<std::uint64_t>(ms) << " ms\n";
  std::cout << "nps " << nps << "\n";
  return 0;
}
