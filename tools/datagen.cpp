// corvane-datagen: training positions from games of the full search against
// itself. By default it fills a data folder (a cache folder named by the
// network and the settings, or --output DIR) with chunks of 32-byte records
// and a manifest per shard; a run resumes where the last finished chunk
// ended, with the same games it would have played without the stop. With
// -o FILE it writes text instead, one "FEN | result | score" line a position
// (white's view). Games are played on several threads and written in the
// order of their numbers, so a seed and the settings give the same data
// whatever the threads.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "board/random.h"
#include "engine/full/chess960.h"
#include "engine/full/nnue/network.h"
#include "engine/full/search.h"
#include "notation/textline.h"
#include "training/chunk.h"
#include "training/record.h"
#include "training/selfplay.h"
#include "training/training_line.h"

namespace {

namespace full = corvane::full;
namespace training = corvane::training;
namespace fs = std::filesystem;

constexpr int DefaultThreads = 1;
constexpr int DefaultHashMiB = 8;
constexpr std::int64_t DefaultMaxPositions = 1000000;  // with -o
constexpr std::int64_t DefaultChunkPositions = 100000;
constexpr int DefaultHardFactor = 8;  // the hard cap, in soft node counts
constexpr int DefaultStartBound = 300;
constexpr int RandomPliesFromStart = 8;
constexpr int RandomPliesAfterOpening = 4;
constexpr double ProgressSeconds = 1.0;

const char* const Usage =
    "usage: corvane-datagen [--output DIR | -o FILE] [--shard I/N] [--openings FILE]\n"
    "       [--random-plies N] [--nodes N] [--hard-nodes N] [--start-bound CP]\n"
    "       [--threads N] [--hash MiB] [--seed N] [--max-positions N] [--chunk-positions N]\n"
    "       [--games N] [--max-bytes N] [--skip-plies N] [--max-plies N] [--no-adjudication]\n"
    "       [--chess960 PERCENT]\n";

const char* const Help =
    "Plays the full search against itself and keeps its quiet positions (not in check,\n"
    "the best move no capture or promotion, the score no mate) with the search's score\n"
    "and the game's result.\n"
    "  --output DIR         data folder: chunks of 32-byte records and a manifest per shard\n"
    "                       (default $XDG_CACHE_HOME/corvane/selfplay/NETWORK-SETTINGS, or\n"
    "                       ~/.cache/...); a run there resumes where the last one stopped\n"
    "  -o FILE              write text instead, \"FEN | result | score\" (replaced)\n"
    "  --shard I/N          play the I-th of N disjoint sets of games (default 1/1)\n"
    "  --openings FILE      start from these positions (one FEN a line; text after ';' ignored)\n"
    "  --random-plies N     random legal plies before play, one more for half the games\n"
    "                       (default 8, 4 with --openings)\n"
    "  --nodes N            nodes per move: no new iteration after these (default 5000)\n"
    "  --hard-nodes N       never more nodes than these per move (default 8 x --nodes)\n"
    "  --start-bound CP     draw the random plies again when the search scores the start\n"
    "                       beyond CP centipawns (default 300; 0: keep every start)\n"
    "  --threads N          games played at once, one search each (default 1)\n"
    "  --hash MiB           each search's table (default 8)\n"
    "  --seed N             seed of the random plies and opening choice (default 1)\n"
    "  --max-positions N    stop once this many are written (with a folder: once the shard\n"
    "                       holds this many, in whole chunks; default none there, 1000000\n"
    "                       with -o; 0: no limit)\n"
    "  --chunk-positions N  positions per chunk (default 100000)\n"
    "  --games N            with -o: stop after N games\n"
    "  --max-bytes N        with -o: stop before the file exceeds N bytes\n"
    "  --skip-plies N       searched plies not recorded at the start of a game (default 8)\n"
    "  --max-plies N        a game this long is a draw (default 400)\n"
    "  --no-adjudication    play every game to its end (no resignation or agreed draw)\n"
    "  --chess960 PERCENT   this share of the games from Chess960 starts (0-959 by the\n"
    "                       game's seed), half of them double Chess960 (default 0)\n"
    "A stop (Ctrl-C, SIGTERM) loses at most the chunk being filled.\n";

// In randomPlies, maxPositions and hardNodes, -1 means not given, and main settles the real value
// once all arguments are read. Zero in games, maxPositions or maxBytes means no limit. The workers
// hold a reference to this object, so it must be complete and stay unchanged once they start.
struct Options {
  std::string folder;
  std::string output;
  std::string openings;
  int shard = 1, shards = 1;
  int randomPlies = -1;  // -1: the default for the start chosen
  int threads = DefaultThreads;
  int hashMiB = DefaultHashMiB;
  std::uint64_t seed = 1;
  std::int64_t games = 0;
  std::int64_t maxPositions = -1;  // -1: the mode's default
  std::int64_t maxBytes = 0;
  std::int64_t chunkPositions = DefaultChunkPositions;
  std::int64_t hardNodes = -1;  // -1: DefaultHardFactor x nodes
  int chess960Percent = 0;
  training::SelfPlaySettings play;
};

// The move number travels beside the position and is handed to playSelfPlayGame with it.
struct Start {
  full::Position pos;
  int fullmove = 1;
};

// The handler just sets a flag, since very little is allowed inside a signal handler.
// Workers::take polls it and ends the run in the normal flow, where threads can be joined.
volatile std::sig_atomic_t interrupted = 0;
extern "C" void onSignal(int) { interrupted = 1; }

// For a wrong command line: prints the usage and gives status 2. failRun is for errors met while
// running, with status 1 and no usage.
int fail(const std::string& message) {
  std::fprintf(stderr, "corvane-datagen: %s\n%s", message.c_str(), Usage);
  return 2;
}

int failRun(const std::string& message) {
  std::fprintf(stderr, "corvane-datagen: %s\n", message.c_str());
  return 1;
}

// value is written on success alone. readOpenings relies on this to keep its default move number
// when the field does not parse.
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
    // Without a ';' find returns npos, and substr then keeps the whole line.
    const std::string fen = line.substr(0, line.find(';'));
    // The blank test stands first so that line[0] is looked at only when the line has a character.
    if (fen.find_first_not_of(" \t\r") == std::string::npos || line[0] == '#') continue;
    Start s;
    if (!s.pos.setFromFen(fen.c_str())) {
      error = name + ":" + std::to_string(lineNumber) + ": not a position: " + fen;
      return false;
    }
    // Cuts out the last field, ignoring blanks and a carriage return at the end. For a line ending
    // in "0 12", last is at the 2 and field at the blank before the 1, so two characters are taken
    // and the move number is 12. A last field that is no number from 1 to 100000, such as "-",
    // leaves it at 1.
    const std::size_t last = fen.find_last_not_of(" \t\r");
    const std::size_t field = fen.find_last_of(" \t", last);
    std::int64_t move = 1;
    if (field != std::string::npos &&
        parseNumber(fen.substr(field + 1, last - field), 1, 100000, move))
      s.fullmove = static_cast<int>(move);
    starts.push_back(s);
  }
  // startFor takes a remainder by the number of starts, so an empty list must not get past this
  // point.
  if (starts.empty()) {
    error = "no positions in '" + name + "'";
    return false;
  }
  return true;
}

// Prints 16 digits with leading zeros and returns the last ones, so digits must lie between 0 and
// 16: hex(0xabcdef, 4) is "cdef". The array has one more byte for the terminator.
std::string hex(std::uint64_t v, int digits) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return std::string(text + 16 - digits);
}

// Each array's hash is the starting value for the next, so the result covers all four in this
// order. Another order would give another hash, and folders already filled would be refused as
// data of a different network.
std::string networkHash() {
  const full::NetworkWeights& w = full::embeddedNetwork();
  std::uint64_t h = training::fnv1a(w.input, sizeof w.input);
  h = training::fnv1a(w.hiddenBias, sizeof w.hiddenBias, h);
  h = training::fnv1a(w.output, sizeof w.output, h);
  h = training::fnv1a(w.outputBias, sizeof w.outputBias, h);
  return hex(h, 16);
}

// Everything besides the network and the seed that shapes the games.
std::string settingsText(const Options& o, const std::string& openingsHash) {
  // This text is stored in the manifest, compared as a whole on resume, and hashed into the
  // default folder name. Any change in its wording or order therefore makes existing folders count
  // as having other settings.
  const training::SelfPlaySettings& p = o.play;
  std::ostringstream s;
  s << "nodes " << p.nodes << " hard " << p.hardNodes << " random " << p.randomPlies
    << (p.balancedPlies ? "+1" : "") << " start-bound " << p.startBound << "/" << p.startAttempts
    << " skip " << p.skipPlies << " max-plies " << p.maxPlies << " resign " << p.resignScore << "/"
    << p.resignPlies << " draw " << p.drawScore << "/" << p.drawPlies << "/" << p.drawFromPly
    << " openings " << openingsHash;
  // Added only when it is in use, so a run without it has the same text as one given --chess960 0.
  if (o.chess960Percent > 0) s << " chess960 " << o.chess960Percent;
  return s.str();
}

// Games finished by the workers, written by the main thread in number order.
struct Shared {
  // The mutex guards finished, and done announces a new entry there. nextGame and stop are atomic
  // because the workers use them without the lock.
  std::mutex mutex;
  std::condition_variable done;
  std::map<std::int64_t, training::SelfPlayGame> finished;
  std::atomic<std::int64_t> nextGame{0};
  std::atomic<bool> stop{false};
};

// The start of a game, by its seed: one of the openings, or with --chess960 a
// Chess960 start (a double one for half of those).
Start startFor(const Options& options, const std::vector<Start>& starts, std::uint64_t seed) {
  // The choices here come from separate parts of one mixed number. With --chess960 30, a remainder
  // of 29 takes a Chess960 start and 30 an ordinary one; 0 excludes Chess960 and 100 allows
  // nothing else.
  const std::uint64_t draw = corvane::mixed(seed ^ 0x960);
  if (static_cast<int>(draw % 100) >= options.chess960Percent) return starts[seed % starts.size()];
  const int white = static_cast<int>((draw >> 8) % full::Chess960Starts);
  // One bit decides between a separate draw for Black and a copy of White's number, which gives
  // both sides the same arrangement.
  const int black =
      (draw >> 40) & 1 ? static_cast<int>((draw >> 20) % full::Chess960Starts) : white;
  Start start;
  start.pos.readFen(full::chess960StartFen(white, black), true);
  return start;
}

// Each thread owns one search for its whole life and plays games until told to stop. Games are
// claimed by number, so threads take no fixed share, and a long game on one does not hold back the
// others.
void worker(const Options& options, const std::vector<Start>& starts, Shared& shared) {
  full::Search search(options.hashMiB);
  for (;;) {
    if (shared.stop.load()) return;
    // fetch_add gives each number to one thread only. With --games the numbers past the limit end
    // the thread, while the others finish the games they hold.
    const std::int64_t index = shared.nextGame.fetch_add(1);
    if (options.games > 0 && index >= options.games) return;
    // The game's number among all shards' games: shards never share one.
    const std::int64_t global = index * options.shards + (options.shard - 1);
    // Shard 2 of 4 turns the indices 0, 1 and 2 into the global numbers 1, 5 and 9. The seed
    // depends on that number and --seed alone, not on the thread, which is what lets a resumed run
    // ask for the same game again.
    const std::uint64_t seed =
        corvane::mixed(options.seed * 0xD1B54A32D192ED03ULL + corvane::mixed(global));
    const Start start = startFor(options, starts, seed);
    training::SelfPlayGame game = training::playSelfPlayGame(
        search, start.pos, start.fullmove, corvane::mixed(seed), options.play, shared.stop);
    // A game broken off by the stop flag is incomplete and must not be handed in.
    if (game.stopped) return;
    // The lock is taken after the game is played, so the threads wait for each other only while
    // storing a result.
    std::lock_guard lock(shared.mutex);
    shared.finished.emplace(index, std::move(game));
    shared.done.notify_one();
  }
}

// Owns the threads and the state they share. Games can finish in any order; the main thread asks
// take() for one number after another and so gets them in sequence. The options and starts passed
// in are held by reference and must outlive this object.
class Workers {
 public:
  Workers(const Options& options, const std::vector<Start>& starts, std::int64_t firstGame) {
    // Set before the first thread starts, since a worker claims a number as soon as it runs. A
    // resumed run passes the number stored in its last chunk entry.
    shared.nextGame = firstGame;
    for (int t = 0; t < options.threads; ++t)
      threads_.emplace_back(worker, std::cref(options), std::cref(starts), std::ref(shared));
  }
  // Covers the early returns of the run functions too: destroying a thread that is still joinable
  // would terminate the process.
  ~Workers() { join(); }
  // Abandons games in progress by setting the stop flag, then waits. A second call does nothing
  // more, because the threads are no longer joinable; the destructor depends on that.
  void join() {
    shared.stop = true;
    for (std::thread& t : threads_)
      if (t.joinable()) t.join();
  }
  // The game numbered index once it is finished; nullopt when the run is to
  // stop (a signal) before it is.
  std::optional<training::SelfPlayGame> take(std::int64_t index, const auto& tick) {
    std::unique_lock lock(shared.mutex);
    for (;;) {
      // Looked up before the signal flag, so a game already finished is still delivered after a
      // stop was asked for. The search is repeated under the lock after each wait, so a
      // notification that came during tick() costs nothing.
      const auto found = shared.finished.find(index);
      if (found != shared.finished.end()) {
        training::SelfPlayGame game = std::move(found->second);
        shared.finished.erase(found);
        return game;
      }
      if (interrupted) return std::nullopt;
      // The signal handler does not notify, so the wait is limited to 200 ms; that bounds the
      // delay until the flag is seen and keeps the progress line moving.
      shared.done.wait_for(lock, std::chrono::milliseconds(200));
      // tick() writes to the terminal, which may block, so the lock is released meanwhile and
      // workers can go on handing in games.
      lock.unlock();
      tick();
      lock.lock();
    }
  }

  Shared shared;

 private:
  std::vector<std::thread> threads_;
};

// total includes what earlier runs left in the folder, and fresh counts this run alone. The rate
// is taken from fresh, because old positions cost this run no time.
class Progress {
 public:
  Progress(int threads, std::int64_t target) : threads_(threads), target_(target) {}
  // Written at most once a second unless last.
  void show(std::int64_t total, std::int64_t fresh, std::int64_t games, const char* unit,
            bool last) {
    const auto now = std::chrono::steady_clock::now();
    if (!last && std::chrono::duration<double>(now - shown_).count() < ProgressSeconds) return;
    shown_ = now;
    const double seconds = std::chrono::duration<double>(now - begin_).count();
    const double rate = seconds > 0 ? fresh / seconds : 0.0;
    std::string eta;
    // Without a target or a rate there is no estimate. With 250000 of 400000 positions at 500 a
    // second, 300 seconds are left, shown as 0:05:00.
    if (target_ > 0 && rate > 0) {
      const auto left = static_cast<long long>(std::max<std::int64_t>(0, target_ - total) / rate);
      char text[48];
      std::snprintf(text, sizeof text, "  ETA %lld:%02lld:%02lld", left / 3600, left / 60 % 60,
                    left % 60);
      eta = text;
    }
    std::fprintf(stderr, "\r%s %lld  games %lld  %.0f s  %.0f/s  %.1f/s per thread%s%s", unit,
                 static_cast<long long>(total), static_cast<long long>(games), seconds, rate,
                 rate / threads_, eta.c_str(), last ? "\n" : "");
  }

 private:
  int threads_;
  std::int64_t target_;
  std::chrono::steady_clock::time_point begin_ = std::chrono::steady_clock::now();
  // Starts at begin_, which must be declared first; nothing is drawn during the first second
  // unless last is set.
  std::chrono::steady_clock::time_point shown_ = begin_;
};

// -o FILE: the text lines, in game order.
int runText(const Options& options, const std::vector<Start>& starts) {
  std::ofstream out(options.output, std::ios::binary | std::ios::trunc);
  if (!out) return failRun("cannot write '" + options.output + "'");
  // The workers start at game 0: text output has no resume, and the file was emptied just above.
  Workers workers(options, starts, 0);
  Progress progress(options.threads, options.maxPositions);
  std::int64_t written = 0, bytes = 0, games = 0;
  const auto tick = [&] { progress.show(written, written, games, "positions", false); };
  // One pass takes one game. The counter goes up even on the pass that reaches a limit, so the
  // final line includes a game written in part.
  for (bool enough = false; !enough; ++games) {
    std::optional<training::SelfPlayGame> game = workers.take(games, tick);
    if (!game) break;
    for (const training::TrainingPosition& p : game->positions) {
      const std::string line =
          training::trainingLine(training::fenOf(p.pos, p.fullmove), game->result, p.score);
      // Both limits are tested before the line is written, so neither is passed. With --max-bytes
      // 1000, 960 bytes written and a line of 50, the total would be 1010, so the file ends at 960
      // with a whole line.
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
    // Flushing after each game brings a full disk to light here, before more games are spent on
    // it, and leaves complete lines in the file between games.
    out.flush();
    if (!out) return failRun("writing '" + options.output + "' failed: " + std::strerror(errno));
    if (options.games > 0 && games + 1 >= options.games) enough = true;
    tick();
  }
  // Games still being played are of no use now, so they are broken off before the final line is
  // shown.
  workers.join();
  progress.show(written, written, games, "positions", true);
  // Closing can still fail, so the stream is tested once more before success is reported.
  out.close();
  if (!out) return failRun("writing '" + options.output + "' failed");
  return 0;
}

// A data folder: chunks in game order, the manifest rewritten after each.
int runFolder(const Options& options, const std::vector<Start>& starts,
              const std::string& settings) {
  std::error_code ec;
  fs::create_directories(options.folder, ec);
  if (ec) return failRun("cannot create '" + options.folder + "': " + ec.message());
  const fs::path folder(options.folder);
  const std::string shardName =
      std::to_string(options.shard) + "of" + std::to_string(options.shards);
  // One run a shard at a time: the lock goes with the process.
  const std::string lockPath = (folder / (shardName + ".lock")).string();
  // The lock file is kept apart from the manifest, and the descriptor stays open until the process
  // ends, since closing it would give the lock up.
  const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock < 0) return failRun("cannot create '" + lockPath + "': " + std::strerror(errno));
  // LOCK_NB makes a second run on the same shard fail at once instead of waiting. The lock has to
  // be held before the cleanup below, which would otherwise delete a temporary file that another
  // run is writing.
  if (flock(lock, LOCK_EX | LOCK_NB) != 0)
    return failRun("another run is writing shard " + shardName + " in '" + options.folder + "'");
  // A stop mid-write leaves a temporary file: never part of the data.
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    // The dash after the shard name matters: without it, shard 1of4 would also match the files of
    // shard 1of40.
    if (name.ends_with(".tmp") &&
        (name.starts_with(shardName + "-") ||
         name.starts_with(training::manifestName(options.shard, options.shards))))
      fs::remove(e.path(), ec);
  }

  // Describes this run first; an existing manifest is then checked against it field by field, and
  // its chunks are taken over only if everything agrees. Mixing networks, settings, seeds or chunk
  // sizes would make the stored game numbers meaningless.
  training::Manifest manifest;
  manifest.network = networkHash();
  manifest.settings = settings;
  manifest.seed = options.seed;
  manifest.shard = options.shard;
  manifest.shards = options.shards;
  manifest.chunkPositions = options.chunkPositions;
  const std::string manifestPath =
      (folder / training::manifestName(options.shard, options.shards)).string();
  if (fs::exists(manifestPath, ec)) {
    std::ifstream in(manifestPath);
    std::ostringstream text;
    text << in.rdbuf();
    training::Manifest old;
    std::string error;
    if (!in || !training::parseManifest(text.str(), old, error))
      return failRun(manifestPath + ": " + (in ? error : "cannot be read"));
    const auto differs = [&](const char* what, const std::string& was, const std::string& is) {
      return failRun("'" + options.folder + "' holds data of another " + what + " (" + was +
                     ", not " + is + "): give another --output");
    };
    if (old.network != manifest.network) return differs("network", old.network, manifest.network);
    if (old.settings != settings) return differs("setting", old.settings, settings);
    if (old.seed != options.seed)
      return differs("seed", std::to_string(old.seed), std::to_string(options.seed));
    if (old.chunkPositions != options.chunkPositions)
      return differs("chunk size", std::to_string(old.chunkPositions),
                     std::to_string(options.chunkPositions));
    manifest.chunks = old.chunks;
  }

  training::ChunkEntry state;  // where the games stand
  // The last entry says where its chunk ended: the game to go on with, how many of its positions
  // are used up, and the counts so far. Only the chunk number has to move on.
  if (!manifest.chunks.empty()) {
    state = manifest.chunks.back();
    ++state.index;
  }
  const std::int64_t firstChunk = state.index;
  // Rounded up to whole chunks: 250000 positions in chunks of 100000 make 3 chunks, or 300000
  // positions. Zero means no target.
  const std::int64_t targetChunks =
      options.maxPositions > 0
          ? (options.maxPositions + options.chunkPositions - 1) / options.chunkPositions
          : 0;
  // Chunk numbers start from zero here, so after chunks 0 to 2 the index is 3 and equals the
  // number of finished chunks. A target already met ends the run before any thread starts.
  if (targetChunks > 0 && state.index >= targetChunks) {
    std::fprintf(stderr, "%lld positions in '%s' already\n",
                 static_cast<long long>(state.index * options.chunkPositions),
                 options.folder.c_str());
    return 0;
  }

  Workers workers(options, starts, state.nextGame);
  Progress progress(options.threads, targetChunks * options.chunkPositions);
  std::vector<training::PackedRecord> chunk;
  chunk.reserve(static_cast<std::size_t>(options.chunkPositions));
  // Finished chunks plus the records waiting in memory. firstChunk times the chunk size is
  // subtracted where just this run's share is wanted.
  const auto positions = [&] {
    return state.index * options.chunkPositions + static_cast<std::int64_t>(chunk.size());
  };
  const auto tick = [&] {
    progress.show(positions(), positions() - firstChunk * options.chunkPositions, state.games,
                  "positions", false);
  };
  const auto reached = [&] { return targetChunks > 0 && state.index >= targetChunks; };
  while (!reached()) {
    // state.nextGame is the game being used, and it stays the same until all its positions are
    // consumed.
    const std::optional<training::SelfPlayGame> game = workers.take(state.nextGame, tick);
    if (!game) break;
    const std::size_t count = game->positions.size();
    bool closedOnLast = false;
    // skip is above zero when the previous chunk ended inside this game in an earlier run. It is
    // read once on entry, so a chunk closed during the loop does not move at.
    for (std::size_t at = static_cast<std::size_t>(state.skip); at < count && !reached(); ++at) {
      const training::TrainingPosition& p = game->positions[at];
      training::PackedRecord packed;
      // A position that pack refuses is left out of the chunk but still counts in at, so skip
      // numbers the positions of the game, not the records.
      if (training::pack(training::recordOf(p.pos, p.fullmove, p.score, game->result), packed))
        chunk.push_back(packed);
      if (static_cast<std::int64_t>(chunk.size()) < options.chunkPositions) continue;
      // A chunk is whole: it goes to disk, then the manifest says so.
      closedOnLast = at + 1 == count;
      // The entry is a copy of the state with the resume point set. If a chunk fills at position
      // 39 of a game with 60, skip becomes 40 and nextGame stays; if it fills at 59, skip is 0 and
      // nextGame moves on.
      training::ChunkEntry entry = state;
      entry.nextGame = closedOnLast ? state.nextGame + 1 : state.nextGame;
      entry.skip = closedOnLast ? 0 : static_cast<std::int64_t>(at + 1);
      // A game is counted once, when its last position is used. Here that falls together with the
      // end of the chunk, so the entry on disk must already include it.
      if (closedOnLast) {
        ++entry.games;
        ++(game->result > 0.75 ? entry.wins : game->result < 0.25 ? entry.losses : entry.draws);
      }
      std::string error;
      const std::string path =
          (folder / training::chunkName(options.shard, options.shards, state.index)).string();
      // Added before writing because the manifest text has to list the new chunk. If either write
      // fails the run ends, and this list is not used again.
      manifest.chunks.push_back(entry);
      // The order matters. If the run dies between the two writes, the manifest does not know the
      // chunk, and the next run makes it again under the same name. The other way round, the
      // manifest could name a chunk that is not there.
      if (!training::writeWhole(path, training::chunkBytes(chunk), error) ||
          !training::writeWhole(manifestPath, training::manifestText(manifest), error)) {
        workers.join();
        std::fprintf(stderr, "\n");
        return failRun(error + "; stopped, the finished chunks are kept");
      }
      chunk.clear();
      // Later positions of the same game now go into an empty chunk, counted from the new state.
      state = entry;
      ++state.index;
    }
    // When the chunk closed on the last position, the entry has already moved to the next game,
    // and counting again would skip one. When the target is reached inside a game, the state stays
    // at the resume point that was written.
    if (reached() || closedOnLast) continue;
    ++state.nextGame;
    state.skip = 0;
    ++state.games;
    ++(game->result > 0.75 ? state.wins : game->result < 0.25 ? state.losses : state.draws);
  }
  workers.join();
  progress.show(positions(), positions() - firstChunk * options.chunkPositions, state.games,
                "positions", true);
  // Counts whole chunks only; records still in memory are not on disk and are not claimed.
  std::fprintf(stderr, "%lld positions in %lld chunks in '%s'%s\n",
               static_cast<long long>(state.index * options.chunkPositions),
               static_cast<long long>(state.index), options.folder.c_str(),
               interrupted ? " (stopped; the chunk being filled is dropped)" : "");
  return 0;
}

}  // namespace

// Reads all options first, then settles the defaults that depend on each other, loads the starts,
// and only then installs the signal handlers and runs one of the two modes. runText needs none of
// the hashes; runFolder needs the settings text and a folder name.
int main(int argc, char** argv) {
  Options options;
  bool seen[64] = {};
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      std::printf("%s%s", Usage, Help);
      return 0;
    }
    // Only names with two dashes may carry a value after '='. inlineValue is kept apart from the
    // text so that "--output=" counts as a value that is empty, not as a missing one.
    const char* eq = std::strncmp(arg, "--", 2) == 0 ? std::strchr(arg, '=') : nullptr;
    const bool inlineValue = eq != nullptr;
    std::string name = inlineValue ? std::string(arg, eq) : std::string(arg);
    std::string value = inlineValue ? std::string(eq + 1) : std::string();
    // The position of a name here is its case number in the switch below and its place in seen, so
    // new names belong at the end. NoAdjudication and the later test of seen[16] (--start-bound)
    // depend on this order too.
    static const char* const Names[] = {
        "-o",           "--openings",    "--random-plies",    "--nodes",         "--threads",
        "--hash",       "--seed",        "--games",           "--max-positions", "--max-bytes",
        "--skip-plies", "--max-plies",   "--no-adjudication", "--output",        "--shard",
        "--hard-nodes", "--start-bound", "--chunk-positions", "--chess960"};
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
    // Parses the value into v and reports the allowed range itself, so a case that gets false has
    // only to return 2.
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
        // Zero plies for resignation and for draws is how the play settings express that games are
        // not cut short.
        options.play.resignPlies = options.play.drawPlies = 0;
        break;
      case 13:
        if (value.empty()) return fail("--output needs a folder");
        options.folder = value;
        break;
      case 14: {
        const std::size_t slash = value.find('/');
        // The part after the slash is parsed first because it is the upper bound for the part
        // before it: "5/4" fails and "4/4" passes. The limit of 2^20 lets both fit an int.
        std::int64_t shard = 0, shards = 0;
        if (slash == std::string::npos ||
            !parseNumber(value.substr(slash + 1), 1, 1 << 20, shards) ||
            !parseNumber(value.substr(0, slash), 1, shards, shard))
          return fail("--shard takes I/N with 1 <= I <= N");
        options.shard = static_cast<int>(shard);
        options.shards = static_cast<int>(shards);
        break;
      }
      case 15:
        if (!number(1, 1000000000)) return 2;
        options.hardNodes = v;
        break;
      case 16:
        if (!number(0, 30000)) return 2;
        options.play.startBound = static_cast<int>(v);
        break;
      case 17:
        if (!number(1, 100000000)) return 2;
        options.chunkPositions = v;
        break;
      case 18:
        if (!number(0, 100)) return 2;
        options.chess960Percent = static_cast<int>(v);
        break;
    }
  }
  const bool text = !options.output.empty();
  if (text && !options.folder.empty()) return fail("-o and --output exclude each other");
  if (!text && (options.games > 0 || options.maxBytes > 0))
    return fail("--games and --max-bytes go with -o; a folder counts --max-positions");
  if (text && options.shards > 1) return fail("--shard goes with a folder, not -o");
  // An explicit 0 stays 0 and means no limit; only the -1 of an option not given is replaced, by a
  // million for text and by no limit for a folder.
  if (options.maxPositions < 0) options.maxPositions = text ? DefaultMaxPositions : 0;
  // The hard cap is not allowed below the soft count: --nodes 1000 alone gives 8000, and with
  // --hard-nodes 500 it gives 1000. This waits until all options are read because --nodes may come
  // after --hard-nodes.
  options.play.hardNodes = options.hardNodes > 0 ? std::max(options.hardNodes, options.play.nodes)
                                                 : options.play.nodes * DefaultHardFactor;
  // Whether the option was given is asked through seen, because 0 is a valid choice (keep every
  // start) and must not be taken for a missing value.
  if (!seen[16]) options.play.startBound = DefaultStartBound;
  options.play.balancedPlies = true;

  std::vector<Start> starts;
  std::string openingsHash = "start";
  if (!options.openings.empty()) {
    std::string error;
    if (!readOpenings(options.openings, starts, error)) return failRun(error);
    // The file is read again as raw bytes for the hash, so even a changed comment or line ending
    // in it counts as another setting.
    std::ifstream in(options.openings, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    openingsHash = hex(training::fnv1a(bytes.str().data(), bytes.str().size()), 8);
  } else {
    // Without openings the list holds the ordinary start position alone, and startFor picks it for
    // every game that is not Chess960.
    starts.emplace_back();
    starts.back().pos.setFromFen(corvane::StartPositionFen);
  }
  options.play.randomPlies = options.randomPlies >= 0   ? options.randomPlies
                             : options.openings.empty() ? RandomPliesFromStart
                                                        : RandomPliesAfterOpening;
  // Installed after the openings are read; until then Ctrl-C ends the process at once, and nothing
  // has been written that would need care.
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  // Past a file-size limit a write fails (and stops the run with a message)
  // instead of killing the process.
  std::signal(SIGXFSZ, SIG_IGN);
  if (text) return runText(options, starts);

  const std::string settings = settingsText(options, openingsHash);
  if (options.folder.empty()) {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    fs::path base;
    // A variable that is set but empty is treated like one that is not set, so the folder does not
    // end up under the current directory.
    if (cache && *cache) {
      base = cache;
    } else if (home && *home) {
      base = fs::path(home) / ".cache";
    } else {
      return fail("no cache folder (neither XDG_CACHE_HOME nor HOME is set): give --output DIR");
    }
    // Network, node count and a hash of the settings make up the name, so runs that differ in them
    // get separate folders by default. The seed is not part of it: another seed for the same shard
    // leads to the same folder and is refused there by runFolder.
    options.folder = (base / "corvane" / "selfplay" /
                      (networkHash() + "-n" + std::to_string(options.play.nodes) + "-" +
                       hex(training::fnv1a(settings.data(), settings.size()), 8)))
                         .string();
  }
  return runFolder(options, starts, settings);
}
