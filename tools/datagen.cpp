// corvane-datagen: training positions from games of the full search against
// itself. Each line of the output is "FEN | result | score": the result from
// white's view (1.0, 0.5, 0.0) and the search's score in centipawns from
// white's view. Games are played on several threads and written in the order
// of their numbers, so a seed and a node count give the same file every time.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "engine/full/search.h"
#include "notation/textline.h"
#include "training/selfplay.h"
#include "training/training_line.h"

namespace {

namespace full = corvane::full;
namespace training = corvane::training;

constexpr int DefaultThreads = 1;
constexpr int DefaultHashMiB = 8;
constexpr std::int64_t DefaultMaxPositions = 1000000;
constexpr int RandomPliesFromStart = 8;
constexpr int RandomPliesAfterOpening = 4;
constexpr double ProgressSeconds = 1.0;

const char* const Usage =
    "usage: corvane-datagen -o FILE [--openings FILE] [--random-plies N] [--nodes N]\n"
    "       [--threads N] [--hash MiB] [--seed N] [--games N] [--max-positions N]\n"
    "       [--max-bytes N] [--skip-plies N] [--max-plies N] [--no-adjudication]\n";

const char* const Help =
    "Plays the full search against itself at a fixed node count per move and writes\n"
    "one line per quiet position: FEN | result | score (white's view).\n"
    "  -o FILE              output file (replaced)\n"
    "  --openings FILE      start from these positions (one FEN a line; text after ';' ignored)\n"
    "  --random-plies N     random legal plies before play (default 8, 4 with --openings)\n"
    "  --nodes N            nodes per move (default 5000)\n"
    "  --threads N          games played at once, one search each (default 1)\n"
    "  --hash MiB           each search's table (default 8)\n"
    "  --seed N             seed of the random plies and opening choice (default 1)\n"
    "  --games N            stop after N games (default: no limit)\n"
    "  --max-positions N    stop after N positions (default 1000000; 0: no limit)\n"
    "  --max-bytes N        stop before the file exceeds N bytes (default: no limit)\n"
    "  --skip-plies N       searched plies not recorded at the start of a game (default 8)\n"
    "  --max-plies N        a game this long is a draw (default 400)\n"
    "  --no-adjudication    play every game to its end (no resignation or agreed draw)\n";

struct Options {
  std::string output;
  std::string openings;
  int randomPlies = -1;  // -1: the default for the start chosen
  int threads = DefaultThreads;
  int hashMiB = DefaultHashMiB;
  std::uint64_t seed = 1;
  std::int64_t games = 0;
  std::int64_t maxPositions = DefaultMaxPositions;
  std::int64_t maxBytes = 0;
  training::SelfPlaySettings play;
};

struct Start {
  full::Position pos;
  int fullmove = 1;
};

int fail(const std::string& message) {
  std::fprintf(stderr, "corvane-datagen: %s\n%s", message.c_str(), Usage);
  return 2;
}

bool parseNumber(const std::string& text, std::int64_t low, std::int64_t high,
                 std::int64_t& value) {
  const std::optional<std::int64_t> v = corvane::parseWholeNumber(text);
  if (!v || *v < low || *v > high) return false;
  value = *v;
  return true;
}

// The FEN of each line (before any ';'), with its move number.
bool readOpenings(const std::string& name, std::vector<Start>& starts, std::string& error) {
  std::ifstream in(name);
  if (!in) {
    error = "cannot read '" + name + "'";
    return false;
  }
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    const std::string fen = line.substr(0, line.find(';'));
    if (fen.find_first_not_of(" \t\r") == std::string::npos || line[0] == '#') continue;
    Start s;
    if (!s.pos.setFromFen(fen.c_str())) {
      error = name + ":" + std::to_string(lineNumber) + ": not a position: " + fen;
      return false;
    }
    const std::size_t last = fen.find_last_not_of(" \t\r");
    const std::size_t field = fen.find_last_of(" \t", last);
    std::int64_t move = 1;
    if (field != std::string::npos &&
        parseNumber(fen.substr(field + 1, last - field), 1, 100000, move))
      s.fullmove = static_cast<int>(move);
    starts.push_back(s);
  }
  if (starts.empty()) {
    error = "no positions in '" + name + "'";
    return false;
  }
  return true;
}

std::uint64_t mix(std::uint64_t z) {
  z += 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Games finished by the workers, written by the main thread in number order.
struct Shared {
  std::mutex mutex;
  std::condition_variable done;
  std::map<std::int64_t, training::SelfPlayGame> finished;
  std::atomic<std::int64_t> nextGame{0};
  std::atomic<bool> stop{false};
  std::atomic<std::int64_t> nodes{0};
};

void worker(const Options& options, const std::vector<Start>& starts, Shared& shared) {
  full::Search search(options.hashMiB);
  for (;;) {
    if (shared.stop.load()) return;
    const std::int64_t index = shared.nextGame.fetch_add(1);
    if (options.games > 0 && index >= options.games) return;
    const std::uint64_t seed = mix(options.seed * 0xD1B54A32D192ED03ULL + mix(index));
    const Start& start = starts[seed % starts.size()];
    training::SelfPlayGame game =
        training::playSelfPlayGame(search, start.pos, start.fullmove, mix(seed), options.play);
    std::lock_guard lock(shared.mutex);
    shared.finished.emplace(index, std::move(game));
    shared.done.notify_one();
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  bool seen[64] = {};
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      std::printf("%s%s", Usage, Help);
      return 0;
    }
    const char* eq = std::strncmp(arg, "--", 2) == 0 ? std::strchr(arg, '=') : nullptr;
    const bool inlineValue = eq != nullptr;
    std::string name = inlineValue ? std::string(arg, eq) : std::string(arg);
    std::string value = inlineValue ? std::string(eq + 1) : std::string();
    static const char* const Names[] = {
        "-o",           "--openings",  "--random-plies",   "--nodes",         "--threads",
        "--hash",       "--seed",      "--games",          "--max-positions", "--max-bytes",
        "--skip-plies", "--max-plies", "--no-adjudication"};
    constexpr int NoAdjudication = 12;
    int which = -1;
    for (int n = 0; n < static_cast<int>(std::size(Names)); ++n)
      if (name == Names[n]) which = n;
    if (which < 0) return fail("unknown option " + name);
    if (which == NoAdjudication && inlineValue) return fail(name + " takes no value");
    if (which != NoAdjudication && !inlineValue) {
      if (i + 1 >= argc) return fail(name + " needs a value");
      value = argv[++i];
    }
    if (seen[which]) return fail(name + " given twice");
    seen[which] = true;
    std::int64_t v = 0;
    const auto number = [&](std::int64_t low, std::int64_t high) {
      if (parseNumber(value, low, high, v)) return true;
      std::fprintf(stderr, "corvane-datagen: %s takes a number from %lld to %lld\n%s", name.c_str(),
                   static_cast<long long>(low), static_cast<long long>(high), Usage);
      return false;
    };
    switch (which) {
      case 0:
        options.output = value;
        break;
      case 1:
        options.openings = value;
        break;
      case 2:
        if (!number(0, 100)) return 2;
        options.randomPlies = static_cast<int>(v);
        break;
      case 3:
        if (!number(1, 1000000000)) return 2;
        options.play.nodes = v;
        break;
      case 4:
        if (!number(1, full::MaxThreads)) return 2;
        options.threads = static_cast<int>(v);
        break;
      case 5:
        if (!number(1, 4096)) return 2;
        options.hashMiB = static_cast<int>(v);
        break;
      case 6:
        if (!number(0, INT64_MAX)) return 2;
        options.seed = static_cast<std::uint64_t>(v);
        break;
      case 7:
        if (!number(1, INT64_MAX)) return 2;
        options.games = v;
        break;
      case 8:
        if (!number(0, INT64_MAX)) return 2;
        options.maxPositions = v;
        break;
      case 9:
        if (!number(1, INT64_MAX)) return 2;
        options.maxBytes = v;
        break;
      case 10:
        if (!number(0, 1000)) return 2;
        options.play.skipPlies = static_cast<int>(v);
        break;
      case 11:
        if (!number(1, 10000)) return 2;
        options.play.maxPlies = static_cast<int>(v);
        break;
      case NoAdjudication:
        options.play.resignPlies = options.play.drawPlies = 0;
        break;
    }
  }
  if (options.output.empty()) return fail("no output named (-o FILE)");

  std::vector<Start> starts;
  if (!options.openings.empty()) {
    std::string error;
    if (!readOpenings(options.openings, starts, error)) {
      std::fprintf(stderr, "corvane-datagen: %s\n", error.c_str());
      return 1;
    }
  } else {
    starts.emplace_back();
    starts.back().pos.setFromFen(corvane::StartPositionFen);
  }
  options.play.randomPlies = options.randomPlies >= 0   ? options.randomPlies
                             : options.openings.empty() ? RandomPliesFromStart
                                                        : RandomPliesAfterOpening;

  std::ofstream out(options.output, std::ios::binary | std::ios::trunc);
  if (!out) {
    std::fprintf(stderr, "corvane-datagen: cannot write '%s'\n", options.output.c_str());
    return 1;
  }

  Shared shared;
  std::vector<std::thread> threads;
  for (int t = 0; t < options.threads; ++t)
    threads.emplace_back(worker, std::cref(options), std::cref(starts), std::ref(shared));

  const auto begin = std::chrono::steady_clock::now();
  auto lastProgress = begin;
  std::int64_t written = 0, bytes = 0, gamesWritten = 0;
  std::int64_t wins = 0, draws = 0, losses = 0;
  const auto progress = [&](bool last) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const double rate = seconds > 0 ? written / seconds : 0.0;
    std::fprintf(stderr,
                 "\rgames %lld (+%lld =%lld -%lld)  positions %lld  %.0f s  %.0f/s  %.1f/s per "
                 "thread%s",
                 static_cast<long long>(gamesWritten), static_cast<long long>(wins),
                 static_cast<long long>(draws), static_cast<long long>(losses),
                 static_cast<long long>(written), seconds, rate, rate / options.threads,
                 last ? "\n" : "");
  };
  bool enough = false;
  {
    std::unique_lock lock(shared.mutex);
    for (;;) {
      while (!shared.finished.empty() && shared.finished.begin()->first == gamesWritten &&
             !enough) {
        const training::SelfPlayGame game = std::move(shared.finished.begin()->second);
        shared.finished.erase(shared.finished.begin());
        lock.unlock();
        for (const training::TrainingPosition& p : game.positions) {
          const std::string line = training::trainingLine(p.fen, game.result, p.score);
          if ((options.maxPositions > 0 && written >= options.maxPositions) ||
              (options.maxBytes > 0 &&
               bytes + static_cast<std::int64_t>(line.size()) > options.maxBytes)) {
            enough = true;
            break;
          }
          out << line;
          bytes += static_cast<std::int64_t>(line.size());
          ++written;
        }
        ++gamesWritten;
        (game.result > 0.75 ? wins : game.result < 0.25 ? losses : draws) += 1;
        if (options.games > 0 && gamesWritten >= options.games) enough = true;
        lock.lock();
      }
      if (enough) break;
      shared.done.wait_for(lock, std::chrono::duration<double>(ProgressSeconds));
      const auto now = std::chrono::steady_clock::now();
      if (std::chrono::duration<double>(now - lastProgress).count() >= ProgressSeconds) {
        lastProgress = now;
        lock.unlock();
        out.flush();
        progress(false);
        lock.lock();
      }
    }
  }
  shared.stop = true;
  for (std::thread& t : threads) t.join();
  out.close();
  progress(true);
  if (!out) {
    std::fprintf(stderr, "corvane-datagen: writing '%s' failed\n", options.output.c_str());
    return 1;
  }
  return 0;
}
