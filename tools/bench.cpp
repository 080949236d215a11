// corvane-bench [depth [file]] | --full [depth [threads]]: searches a fixed list of positions with
// the book off and prints nodes, milliseconds and the chosen move of each, then the total node
// count (the search's signature: any change in it is a change in play) and the speed. With a file,
// its positions (one FEN text a line) are searched instead: the training run of a profile-guided
// build uses other positions than the signature's.
#include "engine/full/bench.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "board/board.h"
#include "engine/classic/fixed_depth_search.h"
#include "engine/full/bridge.h"
#include "engine/full/nnue/kernels.h"
#include "engine/full/search.h"
#include "game/computer_player.h"
#include "notation/coordinate.h"
#include "notation/textline.h"

namespace {

using corvane::Board;
using corvane::FixedDepthSearch;
using corvane::FixedSearchRequest;
using corvane::Move;

using corvane::full::BenchPosition;

// A move that tests false means there is none to print.
std::string coordinate(Move m) { return m ? corvane::coordinateText(m) : "none"; }

// Status 2 marks bad arguments, apart from the 1 returned for a bad position. The text goes to
// stderr, so stdout holds only results.
int usage() {
  std::fprintf(stderr, "usage: corvane-bench [DEPTH [FILE]] | --full [DEPTH [THREADS]]\n");
  return 2;
}

constexpr int FullBenchDepth = corvane::full::BenchDepth;
constexpr int FullBenchHashMiB = corvane::full::BenchHashMiB;

// Each position's line as the bench finishes it.
class PrintLines final : public corvane::full::BenchListener {
 public:
  // The full search has its own move type, so the best move goes through plainMove before it can
  // be tested and printed as coordinates.
  void searched(const corvane::full::BenchLine& line) override {
    const corvane::PlainMove best = corvane::full::plainMove(line.best);
    std::printf("%-26s %12lld nodes %8.0f ms  %s  %d\n", line.position->name,
                static_cast<long long>(line.nodes), line.micros / 1000.0,
                best ? corvane::coordinateText(best).c_str() : "none", line.score);
  }
};

// The full search's signature (engine/full/bench.h), line by line.
int benchFull(int depth, int threads) {
  std::printf("full search, depth %d, %d thread%s, %s\n", depth, threads, threads == 1 ? "" : "s",
              corvane::full::netKernelsNote().c_str());
  PrintLines lines;
  const corvane::full::BenchTotal total = corvane::full::runBench(depth, threads, &lines);
  const double seconds = total.micros / 1e6;
  std::printf("total nodes %lld\n", static_cast<long long>(total.nodes));
  std::printf("time %.0f ms\n", seconds * 1000.0);
  // A run too short to measure would divide by zero, so it reports a speed of 0.
  std::printf("nodes per second %.0f\n", seconds > 0 ? total.nodes / seconds : 0.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int depth = corvane::DefaultDepth;
  // Help is recognised only as the sole argument. It goes to stdout with status 0, unlike usage().
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf(
        "usage: corvane-bench [DEPTH [FILE]] | --full [DEPTH [THREADS]]\n"
        "Searches a fixed set of positions to DEPTH plies (%d to %d, default %d) with the\n"
        "book off; prints the nodes, time and move of each, the total node count and\n"
        "the speed. With FILE, searches its positions (one FEN text a line) instead.\n"
        "With --full, the full search (%d MiB table) to DEPTH (default %d) on THREADS\n"
        "threads (default 1).\n",
        corvane::MinDepthSetting, corvane::MaxDepthSetting, corvane::DefaultDepth, FullBenchHashMiB,
        FullBenchDepth);
    return 0;
  }
  // Handled before the plain form, which would try to read "--full" as a depth.
  if (argc >= 2 && std::strcmp(argv[1], "--full") == 0) {
    if (argc > 4) return usage();
    int fullDepth = FullBenchDepth;
    int threads = 1;
    if (argc == 4) {
      // The range is checked on the 64-bit value before the cast to int; otherwise 4294967297
      // could wrap to 1 and pass. Threads are read before depth, so if both are wrong the message
      // is about threads.
      const std::optional<std::int64_t> value = corvane::parseWholeNumber(argv[3]);
      if (!value || *value < 1 || *value > corvane::full::MaxThreads) {
        std::fprintf(stderr, "corvane-bench: threads must be a number from 1 to %d\n",
                     corvane::full::MaxThreads);
        return usage();
      }
      threads = static_cast<int>(*value);
    }
    if (argc >= 3) {
      // MaxPly itself is refused, which is why the message gives MaxPly - 1 as the limit.
      const std::optional<std::int64_t> value = corvane::parseWholeNumber(argv[2]);
      if (!value || *value < 1 || *value >= corvane::full::MaxPly) {
        std::fprintf(stderr, "corvane-bench: depth must be a number from 1 to %d\n",
                     corvane::full::MaxPly - 1);
        return usage();
      }
      fullDepth = static_cast<int>(*value);
    }
    return benchFull(fullDepth, threads);
  }
  if (argc > 3) return usage();
  if (argc >= 2) {
    const std::optional<std::int64_t> value = corvane::parseWholeNumber(argv[1]);
    if (!value || *value < corvane::MinDepthSetting || *value > corvane::MaxDepthSetting) {
      std::fprintf(stderr, "corvane-bench: depth must be a number from %d to %d\n",
                   corvane::MinDepthSetting, corvane::MaxDepthSetting);
      return usage();
    }
    depth = static_cast<int>(*value);
  }
  // Owns the text of positions read from a file. The entries in positions only point into these
  // strings, so this vector must outlive them and stay unchanged once they are made.
  std::vector<std::string> fenLines;
  const std::span<const BenchPosition> signature = corvane::full::benchPositions();
  // A copy of the built-in list, so that a file's positions can replace it.
  std::vector<BenchPosition> positions(signature.begin(), signature.end());
  if (argc == 3) {
    std::ifstream in(argv[2]);
    if (!in) {
      std::fprintf(stderr, "corvane-bench: cannot read '%s'\n", argv[2]);
      return usage();
    }
    // Blank lines and lines starting with # are skipped. Reading finishes before pointers are
    // taken, because a growing vector moves its strings and would leave earlier c_str() pointers
    // dangling.
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] != '#') fenLines.push_back(line);
    positions.clear();
    // The FEN text also serves as the name, so it labels the position's result line.
    for (const std::string& fen : fenLines) positions.push_back({fen.c_str(), fen.c_str()});
  }

  // One board for the whole run, like a game; each position is set up on it.
  static Board board;
  static FixedDepthSearch engine;
  // Only the depth is set; the other fields keep the request's defaults.
  FixedSearchRequest request;
  request.depth = depth;

  std::int64_t totalNodes = 0;
  double totalSeconds = 0;
  std::printf("depth %d\n", depth);
  for (const BenchPosition& p : positions) {
    // A bad position ends the run before the totals are printed, since a count over part of the
    // list could not be compared with a full one.
    if (board.setFromFen(p.fen) != corvane::FenOk) {
      std::fprintf(stderr, "corvane-bench: bad position '%s'\n", p.fen);
      return 1;
    }
    // Taken after the board is set up, so only the search is timed. The steady clock does not jump
    // when the system time is changed.
    const auto start = std::chrono::steady_clock::now();
    const Move m = engine.chooseMove(board, request);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The count is read after each search and added up, so the total relies on nodeCount()
    // covering the latest search alone.
    totalNodes += engine.nodeCount();
    totalSeconds += seconds;
    std::printf("%-26s %12lld nodes %8.0f ms  %s\n", p.name,
                static_cast<long long>(engine.nodeCount()), seconds * 1000.0,
                coordinate(m).c_str());
  }
  std::printf("total nodes %lld\n", static_cast<long long>(totalNodes));
  std::printf("time %.0f ms\n", totalSeconds * 1000.0);
  // Uses the summed search times, leaving out setup and printing, and gives 0 when no time was
  // measured, as with a file that holds no positions.
  std::printf("nodes per second %.0f\n", totalSeconds > 0 ? totalNodes / totalSeconds : 0.0);
  return 0;
}
