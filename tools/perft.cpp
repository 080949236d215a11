// corvane-perft "FEN" DEPTH [--divide] [--make-unmake] [--chess960]: leaf counts.
// By default the last ply is counted in bulk by the perft generator; --make-unmake
// makes and unmakes every leaf with the game's own move code instead. A Chess960
// position (--chess960, or castling rights only Chess960 gives) is counted by the
// full engine's position, which plays it.
#include "perft/perft.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>

#include "board/board.h"
#include "engine/full/chess960.h"
#include "engine/full/position.h"
#include "notation/coordinate.h"
#include "notation/textline.h"

using namespace corvane;

namespace {

constexpr const char* kUsageLine =
    "usage: corvane-perft \"FEN\" DEPTH [--divide] [--make-unmake] [--chess960]\n";

// Hands back the exit status 2, so that main can report a bad command line with a plain return
// usage().
int usage() {
  std::cerr << kUsageLine;
  return 2;
}

bool isHelp(const char* arg) {
  return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
}

// Leaves depth plies below pos (depth >= 1), the last ply counted, not played.
std::uint64_t countLeaves(const full::Position& pos, int depth) {
  full::MoveList legal;
  pos.generateLegal(legal);
  if (depth == 1) return static_cast<std::uint64_t>(legal.count);
  std::uint64_t total = 0;
  for (int i = 0; i < legal.count; ++i) {
    full::Position next;
    pos.play(legal.moves[i], next);
    total += countLeaves(next, depth - 1);
  }
  return total;
}

// A position whose castling rights only Chess960 keeps (a king or rook off
// its standard square, or a file letter naming an inner rook).
bool needsChess960(const char* fen) {
  full::Position standard, chess960;
  return chess960.readFen(fen, true) == full::FenError::None &&
         standard.readFen(fen, false) == full::FenError::None &&
         standard.castlingRights() != chess960.castlingRights();
}

int report(std::uint64_t nodes, std::chrono::steady_clock::duration elapsed) {
  const double ms = std::chrono::duration<double, std::milli>(elapsed).count();
  const auto nps =
      ms > 0 ? static_cast<std::uint64_t>(static_cast<double>(nodes) * 1000.0 / ms) : 0;
  std::cout << "nodes " << nodes << "\n";
  std::cout << "time " << static_cast<std::uint64_t>(ms) << " ms\n";
  std::cout << "nps " << nps << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && isHelp(argv[1])) {
    std::cout << kUsageLine
              << "Counts the leaf nodes of the legal move tree of FEN (\"D\" for the start\n"
                 "position) to DEPTH plies (0 to 20), with the time taken and nodes per\n"
                 "second; --divide lists the count below each root move first. The last ply\n"
                 "is counted in bulk by the tool's own generator; --make-unmake makes and\n"
                 "unmakes every leaf with the game's own move code instead. --chess960\n"
                 "counts a Chess960 position (castling field in X-FEN or Shredder-FEN) with\n"
                 "the full engine's position, castling written as the king taking its rook;\n"
                 "a position whose castling rights only Chess960 gives is counted so\n"
                 "without the flag.\n";
    return 0;
  }
  if (argc < 3 || argc > 6) return usage();
  bool divide = false;
  bool chess960 = false;
  PerftMode mode = PerftMode::Bulk;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--divide") == 0 && !divide) {
      divide = true;
    } else if (std::strcmp(argv[i], "--make-unmake") == 0 && mode == PerftMode::Bulk) {
      mode = PerftMode::MakeUnmake;
    } else if (std::strcmp(argv[i], "--chess960") == 0 && !chess960) {
      chess960 = true;
    } else {
      return usage();
    }
  }
  const std::optional<std::int64_t> depth = parseWholeNumber(argv[2]);
  if (!depth || *depth < 0 || *depth > 20) {
    std::cerr << "DEPTH must be a number from 0 to 20\n";
    return usage();
  }

  const int d = static_cast<int>(*depth);
  const char* fen = std::strcmp(argv[1], "D") == 0 ? StartPositionFen : argv[1];
  if (chess960 || needsChess960(fen)) {
    if (mode == PerftMode::MakeUnmake) {
      std::cerr << "--make-unmake uses the game's board, which plays standard chess only\n";
      return usage();
    }
    full::Position pos;
    const full::FenError error = pos.readFen(fen, true);
    if (error != full::FenError::None) {
      std::cerr << "bad FEN: " << full::describeFenError(error) << "\n";
      return usage();
    }
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t nodes = d == 0 ? 1 : 0;
    full::MoveList legal;
    pos.generateLegal(legal);
    for (int i = 0; d > 0 && i < legal.count; ++i) {
      full::Position next;
      pos.play(legal.moves[i], next);
      const std::uint64_t below = d == 1 ? 1 : countLeaves(next, d - 1);
      if (divide)
        std::cout << coordinateText(full::plainMoveIn(pos, legal.moves[i], true)) << ": " << below
                  << "\n";
      nodes += below;
    }
    return report(nodes, std::chrono::steady_clock::now() - start);
  }

  static Board board;  // static: the undo stacks are large for a stack frame
  const FenResult r = board.setFromFen(argv[1]);
  if (r != FenOk) {
    std::cerr << "bad FEN: " << describeFenError(r) << "\n";
    return usage();
  }
  const int side = board.sideToMove;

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
  return report(nodes, std::chrono::steady_clock::now() - start);
}
