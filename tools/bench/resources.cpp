// Resource figures of the whole program: start-up time (until the first
// prompt) and peak memory, without a book and with a 100,000-entry book in the
// working directory, and one computer move in a position the book does not
// hold. Each iteration runs the built program as a child process in a
// temporary directory. Figures only: nothing here passes or fails on time.
//
// The program is found beside this binary; CORVANE_PROGRAM overrides it.
// CORVANE_BOOK names a book file to use in place of the made one.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "board/board.h"
#include "board/types.h"

namespace fs = std::filesystem;
using namespace corvane;

namespace {

constexpr int kBookEntries = 100000;
constexpr int kMaxWalkPlies = 24;
constexpr int kBookCountBytes = 4;
constexpr int kBookEntryBytes = 135;

std::string programPath() {
  if (const char* path = std::getenv("CORVANE_PROGRAM")) return path;
  return (fs::read_symlink("/proc/self/exe").parent_path() / "corvane").string();
}

void putLittleEndian(std::ofstream& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Positions reached by random games from the start, each with a legal move.
void writeBook(const fs::path& file, int entries) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  putLittleEndian(out, static_cast<std::uint32_t>(entries));
  std::mt19937 rng(12345);
  int written = 0;
  while (written < entries) {
    Board b;
    b.setFromFen("D");
    const int plies = 1 + static_cast<int>(rng() % kMaxWalkPlies);
    for (int ply = 0; ply < plies && written < entries; ++ply) {
      MoveList legal;
      b.legalMoves(b.sideToMove, legal);
      if (legal.count == 0) break;
      const Move m = legal[static_cast<int>(rng() % static_cast<unsigned>(legal.count))];
      for (int sq = 0; sq < 128; ++sq)
        out.put(static_cast<char>(onBoard(sq) && !b.isEmpty(sq) ? b.codeAt(sq) : 0));
      out.put(static_cast<char>(b.sideToMove));
      out.put(static_cast<char>(b.castlingRights));
      out.put(static_cast<char>(b.epSquare));
      putLittleEndian(out, m.word());
      ++written;
      b.makeMove(m);
      b.toggleSide();
    }
  }
}

struct Run {
  double toPromptSeconds = 0;
  double totalSeconds = 0;
  long peakRssKb = 0;
};

// Runs the program in dir with the given input; times the first prompt
// ("] " at the end of what it wrote) and the whole run.
Run runProgram(const fs::path& dir, const std::string& input) {
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) std::abort();
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    close(toChild[1]);
    close(fromChild[0]);
    if (chdir(dir.c_str()) != 0) _exit(126);
    const std::string program = programPath();
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(toChild[0]);
  close(fromChild[1]);
  Run run;
  std::string seen;
  char buffer[4096];
  bool prompted = false;
  for (;;) {
    const ssize_t n = read(fromChild[0], buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(n));
    if (!prompted && seen.size() >= 2 && seen.compare(seen.size() - 2, 2, "] ") == 0) {
      prompted = true;
      run.toPromptSeconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (write(toChild[1], input.data(), input.size()) < 0) std::abort();
      close(toChild[1]);
    }
  }
  if (!prompted) close(toChild[1]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.totalSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakRssKb = usage.ru_maxrss;
  close(fromChild[0]);
  return run;
}

const fs::path& withBookDir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("corvane-resources-" + std::to_string(getpid()));
    fs::create_directories(d / "book");
    fs::create_directories(d / "none");
    if (const char* book = std::getenv("CORVANE_BOOK")) {
      fs::copy_file(book, d / "book" / "corvane.bk");
    } else {
      writeBook(d / "book" / "corvane.bk", kBookEntries);
    }
    return d;
  }();
  return dir;
}

void measure(benchmark::State& state, const char* which, const std::string& input) {
  const fs::path dir = withBookDir() / which;
  Run last;
  for (auto _ : state) {
    last = runProgram(dir, input);
    state.SetIterationTime(input == "quit\n" ? last.toPromptSeconds : last.totalSeconds);
  }
  state.counters["to_prompt_ms"] = last.toPromptSeconds * 1000;
  state.counters["total_ms"] = last.totalSeconds * 1000;
  state.counters["peak_rss_MiB"] = static_cast<double>(last.peakRssKb) / 1024;
  if (std::string(which) == "book") {
    const auto bytes = fs::file_size(dir / "corvane.bk");
    state.counters["book_bytes"] = static_cast<double>(bytes);
    state.counters["book_entries"] =
        static_cast<double>((bytes - kBookCountBytes) / kBookEntryBytes);
  }
}

// Start-up to the first prompt, then "quit".
void StartupNoBook(benchmark::State& state) { measure(state, "none", "quit\n"); }
void StartupBook(benchmark::State& state) { measure(state, "book", "quit\n"); }
// One computer move at depth 1 in a position the book does not hold (the whole
// run is timed).
const std::string kOneMove =
    "sd 1\nnew\np\nA\np\nB\nsetboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1\ngo\nquit\n";
void MoveNoBook(benchmark::State& state) { measure(state, "none", kOneMove); }
void MoveBookMiss(benchmark::State& state) { measure(state, "book", kOneMove); }

}  // namespace

BENCHMARK(StartupNoBook)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(StartupBook)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(MoveNoBook)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(MoveBookMiss)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(withBookDir(), ignored);
  return 0;
}
