// corvane-bench [depth [file]] | --full [depth [threads]]: searches a fixed list of positions with
// the book off and prints nodes, milliseconds and the chosen move of each, then the total node
// count (the search's signature: any change in it is a change in play) and the speed. With a file,
// its positions (one FEN text a line) are searched instead: the training run of a profile-guided
// build uses other positions than the signature's.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "board/board.h"
#include "engine/classic/fixed_depth_search.h"
#include "engine/full/bridge.h"
#include "engine/full/search.h"
#include "notation/coordinate.h"
#include "notation/textline.h"

namespace {

using corvane::Board;
using corvane::FixedDepthSearch;
using corvane::FixedSearchRequest;
using corvane::Move;

struct BenchPosition {
  const char* name;
  const char* fen;
};

const BenchPosition kPositions[] = {
    {"start", corvane::StartPositionFen},
    {"open italian", "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQK2R w KQkq -"},
    {"open sicilian", "r1bqkb1r/pp2pppp/2np1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq -"},
    {"queen's gambit declined", "r2q1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ -"},
    {"closed french", "r1bqk2r/pp1nbppp/2n1p3/2ppP3/3P1P2/2N2N2/PPP3PP/R1BQKB1R w KQkq -"},
    {"closed king's indian", "r1bq1rk1/pppnn1bp/3p2p1/3Ppp2/2P1P3/2N2P2/PP2BBPP/R2QNRK1 w - -"},
    {"tactical, both castlings",
     "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"},
    {"hanging pieces", "r1b1k2r/ppp2ppp/2n5/3qp3/1b1P4/2N2N2/PP2PPPP/R1BQKB1R b KQkq -"},
    {"kingside attack", "r1bq1rk1/ppp2ppp/2np1n2/2b1p1B1/2B1P3/2NP1N2/PPP2PPP/R2QK2R w KQ -"},
    {"sacrifice on f7", "rn1qkb1r/ppp2ppp/3p1n2/4p2b/2B1P3/5N1P/PPPP1PP1/RNBQK2R w KQkq -"},
    {"rook endgame", "8/5pk1/6p1/8/1R6/6P1/r4PK1/8 w - -"},
    {"pawn endgame", "8/pp3k2/2p5/3p4/3P4/2P5/PP3K2/8 w - -"},
    {"queen endgame", "6k1/5p1p/6p1/8/8/1Q4P1/5PKP/3q4 b - -"},
    {"minor piece endgame", "8/3k4/2p1b3/1p6/1P2N3/2P5/4K3/8 w - -"},
};

std::string coordinate(Move m) { return m ? corvane::coordinateText(m) : "none"; }

int usage() {
  std::fprintf(stderr, "usage: corvane-bench [DEPTH [FILE]] | --full [DEPTH [THREADS]]\n");
  return 2;
}

// The full search's signature: every position from a cleared table and
// cleared histories, one thread, a fixed table size.
constexpr int FullBenchDepth = 12;
constexpr int FullBenchHashMiB = 16;

int benchFull(int depth, int threads) {
  namespace full = corvane::full;
  static full::Search search(FullBenchHashMiB);
  search.setThreads(threads);
  const std::atomic<bool> stop{false};
  std::int64_t totalNodes = 0;
  double totalSeconds = 0;
  std::printf("full search, depth %d, %d thread%s\n", depth, threads, threads == 1 ? "" : "s");
  for (const BenchPosition& p : kPositions) {
    full::Position pos;
    if (!pos.setFromFen(p.fen)) return 1;
    search.newGame();
    full::Limits limits;
    limits.depth = depth;
    limits.start = std::chrono::steady_clock::now();
    const full::Result r = search.search(pos, nullptr, 0, limits, stop, nullptr);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - limits.start).count();
    totalNodes += r.nodes;
    totalSeconds += seconds;
    const corvane::PlainMove best = full::plainMove(r.best);
    std::printf("%-26s %12lld nodes %8.0f ms  %s  %d\n", p.name, static_cast<long long>(r.nodes),
                seconds * 1000.0, best ? corvane::coordinateText(best).c_str() : "none", r.score);
  }
  std::printf("total nodes %lld\n", static_cast<long long>(totalNodes));
  std::printf("time %.0f ms\n", totalSeconds * 1000.0);
  std::printf("nodes per second %.0f\n", totalSeconds > 0 ? totalNodes / totalSeconds : 0.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int depth = corvane::DefaultDepth;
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
  if (argc >= 2 && std::strcmp(argv[1], "--full") == 0) {
    if (argc > 4) return usage();
    int fullDepth = FullBenchDepth;
    int threads = 1;
    if (argc == 4) {
      const std::optional<std::int64_t> value = corvane::parseWholeNumber(argv[3]);
      if (!value || *value < 1 || *value > corvane::full::MaxThreads) {
        std::fprintf(stderr, "corvane-bench: threads must be a number from 1 to %d\n",
                     corvane::full::MaxThreads);
        return usage();
      }
      threads = static_cast<int>(*value);
    }
    if (argc >= 3) {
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
  std::vector<std::string> fenLines;
  std::vector<BenchPosition> positions(std::begin(kPositions), std::end(kPositions));
  if (argc == 3) {
    std::ifstream in(argv[2]);
    if (!in) {
      std::fprintf(stderr, "corvane-bench: cannot read '%s'\n", argv[2]);
      return usage();
    }
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] != '#') fenLines.push_back(line);
    positions.clear();
    for (const std::string& fen : fenLines) positions.push_back({fen.c_str(), fen.c_str()});
  }

  // One board for the whole run, like a game; each position is set up on it.
  static Board board;
  static FixedDepthSearch engine;
  FixedSearchRequest request;
  request.depth = depth;

  std::int64_t totalNodes = 0;
  double totalSeconds = 0;
  std::printf("depth %d\n", depth);
  for (const BenchPosition& p : positions) {
    if (board.setFromFen(p.fen) != corvane::FenOk) {
      std::fprintf(stderr, "corvane-bench: bad position '%s'\n", p.fen);
      return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const Move m = engine.chooseMove(board, request);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    totalNodes += engine.nodeCount();
    totalSeconds += seconds;
    std::printf("%-26s %12lld nodes %8.0f ms  %s\n", p.name,
                static_cast<long long>(engine.nodeCount()), seconds * 1000.0,
                coordinate(m).c_str());
  }
  std::printf("total nodes %lld\n", static_cast<long long>(totalNodes));
  std::printf("time %.0f ms\n", totalSeconds * 1000.0);
  std::printf("nodes per second %.0f\n", totalSeconds > 0 ? totalNodes / totalSeconds : 0.0);
  return 0;
}
