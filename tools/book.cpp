// corvane-book [options] INPUT... -o FILE: opening books in the program's format,
// from PGN games and from Polyglot (.bin) books.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "console/files.h"
#include "engine/book/book_builder.h"
#include "engine/book/polyglot.h"
#include "notation/pgn_reader.h"
#include "notation/textline.h"

using namespace corvane;

namespace {

constexpr const char* Usage =
    "usage: corvane-book [--plies N] [--min-games K] [--side white|black|both] [--by-score] "
    "[--quiet] INPUT... -o FILE\n";
constexpr const char* Help =
    "Makes an opening book for corvane (its corvane.bk) from PGN games and Polyglot books.\n"
    "\n"
    "INPUT is a PGN file (- for standard input) or a Polyglot book (a name ending in .bin).\n"
    "Each position gets one move: a Polyglot book's highest weight, otherwise the move\n"
    "played most often in the games.\n"
    "\n"
    "  -o FILE           the book to write (replaced only once it is complete)\n"
    "  --plies N         positions of the first N plies of each game or book line (16)\n"
    "  --min-games K     keep a position from games only when K games reach it (1)\n"
    "  --side S          white, black or both: the side to move of the kept positions (both)\n"
    "  --by-score        choose the move that scored best for its side (2 a win, 1 a draw)\n"
    "  --quiet           no progress, no reports on bad games, no summary\n"
    "  -h, --help        this text\n";

constexpr int DefaultPlies = 16;
constexpr int MaxPlies = 500;
constexpr std::uint64_t MaxMinGames = 1000000000;
// The clock is read on every 1024th game at most, and the line is redrawn no sooner than a quarter
// second after the last time, so a fast input is not held up by its own progress.
constexpr int ProgressEveryGames = 1024;
constexpr double ProgressSeconds = 0.25;
constexpr std::size_t WriteBufferBytes = std::size_t{1} << 20;

// Filled by parseArguments and constant from then on. The inputs keep their order on the command
// line, which is also the order in which main feeds them to the builder.
struct Config {
  std::vector<std::string> inputs;
  std::string output;
  int plies = DefaultPlies;
  BookBuilder::Options options;
  bool quiet = false;
};

// Status 2 stands for a wrong command line; main uses 1 for a run that failed on its files.
int badArguments(const std::string& why) {
  std::cerr << "corvane-book: " << why << "\n" << Usage;
  return 2;
}

// Digits alone are taken, so a sign, a blank or an empty text fails. The limit of ten characters
// keeps v below 10^10, so the sum cannot wrap in 64 bits, and still admits MaxMinGames, which has
// ten digits. On failure value stays as it was.
bool readNumber(const std::string& text, std::uint64_t low, std::uint64_t high,
                std::uint64_t& value) {
  if (text.empty() || text.size() > 10) return false;
  std::uint64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (v < low || v > high) return false;
  value = v;
  return true;
}

// 0 when the arguments are good, else the exit status (after --help: -1).
int parseArguments(int argc, char** argv, Config& config) {
  std::vector<std::string> given;  // the options seen, each allowed once
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    const bool takesValue =
        arg == "-o" || arg == "--plies" || arg == "--min-games" || arg == "--side";
    // The joined form is split here: "--plies=8" gives the value "8" and cuts arg to "--plies", so
    // the code below sees the same two strings as for "--plies 8". The value must be copied out
    // before arg is cut. -o has no joined form, and "--quiet=1" is refused as unknown.
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
      if (arg != "--plies" && arg != "--min-games" && arg != "--side")
        return badArguments("unknown option " + arg);
    } else if (takesValue) {
      if (i + 1 >= argc) return badArguments(arg + " needs a value");
      value = argv[++i];
    }
    // A lone "-" is one character long, so it passes as an input (standard input) and not as an
    // option. Names are stored without their values, so "--plies=8 --plies 9" is caught as a
    // repeat.
    if (arg.size() > 1 && arg[0] == '-') {
      if (std::find(given.begin(), given.end(), arg) != given.end())
        return badArguments(arg + " given twice");
      given.push_back(arg);
    }
    std::uint64_t n = 0;
    if (arg == "--help" || arg == "-h") {
      std::cout << Usage << "\n" << Help;
      return -1;
    } else if (arg == "-o") {
      if (value.empty()) return badArguments("-o needs a file name");
      config.output = value;
    } else if (arg == "--plies") {
      if (!readNumber(value, 1, MaxPlies, n))
        return badArguments("--plies takes a number from 1 to " + std::to_string(MaxPlies));
      config.plies = static_cast<int>(n);
    } else if (arg == "--min-games") {
      if (!readNumber(value, 1, MaxMinGames, n))
        return badArguments("--min-games takes a number from 1 to " + std::to_string(MaxMinGames));
      config.options.minGames = n;
    } else if (arg == "--side") {
      if (value != "white" && value != "black" && value != "both")
        return badArguments("--side takes white, black or both");
      // A side is kept unless the other one was asked for alone: "white" gives white true and
      // black false, while "both" leaves the two true.
      config.options.white = value != "black";
      config.options.black = value != "white";
    } else if (arg == "--by-score") {
      config.options.choice = BookBuilder::Choice::BestScore;
    } else if (arg == "--quiet") {
      config.quiet = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return badArguments("unknown option " + arg);
    } else {
      config.inputs.push_back(arg);
    }
  }
  // These checks wait for the end of the loop because options and inputs may come in any order.
  if (config.inputs.empty()) return badArguments("no input named");
  if (config.output.empty()) return badArguments("no output named (-o FILE)");
  return 0;
}

// Writing the book over one of its own inputs would destroy the games it is made from.
bool outputIsAnInput(const Config& config) {
  struct stat target {};
  // An output that does not exist yet cannot be an input, so a failed stat settles it. Otherwise
  // device and inode numbers are compared instead of names, which also finds the same file behind
  // a link or under another spelling such as ./games.pgn.
  if (stat(config.output.c_str(), &target) != 0) return false;
  for (const std::string& name : config.inputs) {
    struct stat source {};
    if (name != "-" && stat(name.c_str(), &source) == 0 && source.st_dev == target.st_dev &&
        source.st_ino == target.st_ino)
      return true;
  }
  return false;
}

// The last four characters decide, with ASCII capitals folded by hand so that no locale matters:
// "lines.BIN" counts like "lines.bin". The name "-" is too short to match, so standard input is
// read as PGN.
bool isPolyglotName(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext == ".bin";
}

// Progress on a terminal only: games read and the rate, on one rewritten line.
class Progress {
 public:
  // last_ is copied from start_, which works because start_ is declared before it. The first line
  // therefore appears a quarter second into the run at the earliest.
  explicit Progress(bool shown) : shown_(shown), start_(Clock::now()), last_(start_) {}
  void games(std::uint64_t count) {
    if (!shown_ || count % ProgressEveryGames != 0) return;
    const auto now = Clock::now();
    if (std::chrono::duration<double>(now - last_).count() < ProgressSeconds) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::fprintf(stderr, "\rcorvane-book: %llu games (%.0f games/s)   ",
                 static_cast<unsigned long long>(count), seconds > 0 ? count / seconds : 0.0);
    written_ = true;
  }
  // Blanks 60 columns and returns to the start of the line, so that a message printed next does
  // not run on behind the game count. Where nothing was drawn, written_ is false and no control
  // characters reach a redirected log.
  void clear() {
    if (written_) std::fprintf(stderr, "\r%60s\r", "");
    written_ = false;
  }

 private:
  using Clock = std::chrono::steady_clock;
  bool shown_;
  bool written_ = false;
  Clock::time_point start_, last_;
};

// Sums over the inputs read so far, for the summary and the progress line; InputYield holds the
// figures of a single input.
struct Totals {
  std::uint64_t games = 0;
  std::uint64_t skipped = 0;
  std::uint64_t bookPositions = 0;
  bool anyPolyglot = false;
};

// Turns the positions that replayGame visits into addGameMove calls, scored by the result set
// beforehand. positions_ runs on from game to game, so readPgn makes a new visitor for each input
// to get that input's count.
class GameMoves : public PositionVisitor {
 public:
  explicit GameMoves(BookBuilder& builder) : builder_(builder) {}
  void setResult(GameResult result) { result_ = result; }
  std::uint64_t positions() const { return positions_; }
  void position(const Board& board, int side, Move move, int ply) override {
    ++positions_;
    // Draw points are the starting value and remain for a draw or an unknown result. The points
    // belong to the side to move: after a win for White, White's moves get WinPoints and Black's
    // get LossPoints.
    std::uint32_t points = BookBuilder::DrawPoints;
    if (result_ == GameResult::WhiteWon)
      points = side == White ? BookBuilder::WinPoints : BookBuilder::LossPoints;
    if (result_ == GameResult::BlackWon)
      points = side == Black ? BookBuilder::WinPoints : BookBuilder::LossPoints;
    builder_.addGameMove(board, side, move, ply, points);
  }

 private:
  BookBuilder& builder_;
  GameResult result_ = GameResult::Unknown;
  std::uint64_t positions_ = 0;
};

class BookMoves : public PolyglotVisitor {
 public:
  explicit BookMoves(BookBuilder& builder) : builder_(builder) {}
  void move(const Board& board, int side, Move move, int ply, std::uint32_t weight) override {
    builder_.addBookMove(board, side, move, ply, weight);
  }

 private:
  BookBuilder& builder_;
};

// What one input gave: games (PGN only) and positions handed to the book.
struct InputYield {
  std::uint64_t games = 0;
  std::uint64_t positions = 0;
};

InputYield readPgn(std::istream& in, const std::string& name, const Config& config,
                   BookBuilder& builder, Totals& totals, Progress& progress) {
  static Board board;  // static: the undo stacks are large for a stack frame
  PgnReader reader(in, static_cast<std::size_t>(config.plies));
  PgnGame game;
  GameMoves visitor(builder);
  InputYield yield;
  while (reader.next(game)) {
    // Counted before the replay, so that main can tell an input without games from one whose games
    // gave no playable move.
    ++yield.games;
    ++totals.games;
    progress.games(totals.games);
    // Must come before replayGame, because the visitor reads the result at each position;
    // otherwise moves would be scored by the previous game.
    visitor.setResult(game.result);
    const ReplayOutcome outcome = replayGame(game, board, config.plies, visitor);
    if (outcome.kind == ReplayOutcome::Complete) continue;
    // A game with a bad move counts as skipped too, although only the rest of it is left out.
    ++totals.skipped;
    if (config.quiet) continue;
    progress.clear();
    std::cerr << "corvane-book: " << name << ": game " << game.number;
    switch (outcome.kind) {
      case ReplayOutcome::BadMove:
        // outcome.ply counts from 0 and the message from 1: a value of 4 is reported as ply 5.
        std::cerr << ", ply " << outcome.ply + 1 << ": " << sanErrorName(outcome.sanError)
                  << " move \"" << visibleText(outcome.text) << "\"; rest of game skipped\n";
        break;
      case ReplayOutcome::BadSetUp:
        std::cerr << ": unusable FEN \"" << visibleText(outcome.text) << "\"; game skipped\n";
        break;
      default:
        std::cerr << ": variant \"" << visibleText(outcome.text)
                  << "\" is not chess; game skipped\n";
        break;
    }
  }
  yield.positions = visitor.positions();
  return yield;
}

bool readPolyglot(std::istream& in, const std::string& name, const Config& config,
                  BookBuilder& builder, Totals& totals, InputYield& yield) {
  const PolyglotRead read = readPolyglotBook(in);
  // bad() means a read error, whereas reaching the end of the file sets other flags. Returning
  // here leaves the builder and the totals untouched.
  if (in.bad()) return false;
  totals.anyPolyglot = true;
  if (!config.quiet && read.truncated)
    std::cerr << "corvane-book: " << name << ": only the first " << MaxPolyglotEntries
              << " entries are read\n";
  if (!config.quiet && read.trailingBytes != 0)
    std::cerr << "corvane-book: " << name << ": " << read.trailingBytes
              << " bytes at the end are no whole entry; ignored\n";
  // Asks for room as if every entry were a new pair, on top of the pairs that earlier inputs left.
  builder.reserve(builder.pairs() + read.entries.size());
  BookMoves visitor(builder);
  const PolyglotWalk walk = walkPolyglotBook(read.entries, config.plies, visitor);
  totals.bookPositions += walk.positions;
  yield.positions = walk.positions;
  return true;
}

// The temporary file being written, removed if the run is interrupted.
char pendingName[4096];

// Deletes the temporary file, then restores the default action and raises the signal again, so
// that the process ends by that signal and its parent can see it. An empty pendingName means there
// is nothing to delete.
extern "C" void removePending(int sig) {
  if (pendingName[0] != '\0') unlink(pendingName);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// Writes the book beside its final name and renames it into place, so the old
// book stays whole until the new one is.
bool writeAtomically(const std::string& given, const BookBuilder& builder,
                     const BookBuilder::Options& options, std::size_t& positions,
                     std::string& error) {
  const std::string path = replacedFileName(given);
  // A device or FIFO by that name (/dev/null) is never replaced by a file.
  if (fileKind(path) == FileKind::Other) {
    error = "not a regular file";
    return false;
  }
  // The handlers are in place before the temporary file is made. Until replaceFile puts a name in
  // pendingName its first byte is zero, and removePending leaves the disk alone.
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, removePending);
  const Replacement replaced = replaceFile(
      path, ".corvane-book-",
      [&](int fd, const std::string& temporary) {
        // The mode is set through the descriptor, but the data goes through a stream opened by
        // name, since a standard ofstream cannot adopt a descriptor. A failed fchmod does not cut
        // the writing short; it makes the callback return false at the end.
        const bool permitted = fchmod(fd, newFileMode()) == 0;
        // Declared before the stream so that it is destroyed after it, as the stream may still use
        // the buffer while closing. The buffer is handed over before open, because a library may
        // ignore the request on a file that is already open.
        std::vector<char> buffer(WriteBufferBytes);
        std::ofstream out;
        out.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        out.open(temporary, std::ios::binary | std::ios::trunc);
        positions = builder.write(out, options);
        // Without the flush, up to a buffer of data could still be waiting when good() is asked,
        // and a full disk would go unnoticed.
        out.flush();
        return permitted && out.good();
      },
      pendingName);
  if (replaced.result == SaveResult::Saved) return true;
  // The temporary's name did not fit the buffer the signal handler reads.
  const bool tooLong = replaced.result == SaveResult::CannotOpen && replaced.error == ENAMETOOLONG;
  error = tooLong ? "name too long" : std::strerror(replaced.error);
  return false;
}

}  // namespace

// Every input goes into one builder before anything is written, and an input that cannot be opened
// or read, or that gives no position, ends the run first. The output is therefore replaced only
// after all inputs were used.
int main(int argc, char** argv) {
  Config config;
  // Help returns -1, which becomes exit status 0; a wrong command line passes its 2 through.
  if (const int status = parseArguments(argc, argv, config); status != 0)
    return status < 0 ? 0 : status;
  if (outputIsAnInput(config))
    return badArguments("the output " + config.output + " is also an input");

  BookBuilder builder;
  Totals totals;
  Progress progress(!config.quiet && isatty(STDERR_FILENO) != 0);
  for (const std::string& name : config.inputs) {
    const bool polyglot = isPolyglotName(name);
    std::ifstream file;
    if (name != "-") {
      file.open(name, std::ios::binary);
      if (!file.is_open()) {
        std::cerr << "corvane-book: cannot open " << name << ": " << std::strerror(errno) << "\n";
        return 1;
      }
    }
    std::istream& in = name == "-" ? std::cin : file;
    bool ok = true;
    InputYield yield;
    if (polyglot) {
      ok = readPolyglot(in, name, config, builder, totals, yield);
    } else {
      yield = readPgn(in, name, config, builder, totals, progress);
      ok = !in.bad();
    }
    if (!ok) {
      progress.clear();
      std::cerr << "corvane-book: cannot read " << name << "\n";
      return 1;
    }
    // An input that gives nothing is most likely the wrong file: say so rather
    // than write a book without it.
    if (yield.positions == 0) {
      progress.clear();
      std::cerr << "corvane-book: " << name << ": no usable position ("
                << (polyglot           ? "no legal move of the initial position in it"
                    : yield.games == 0 ? "no game in it"
                                       : "no game with a playable move")
                << "); no book written\n";
      return 1;
    }
  }
  progress.clear();
  if (!config.quiet && builder.full())
    std::cerr << "corvane-book: more than " << BookBuilder::MaxPairs
              << " different positions and moves; later new ones were left out\n";

  // Set by the builder's write. It can be smaller than the number of positions read, since repeats
  // share one entry and --min-games and --side drop others.
  std::size_t positions = 0;
  std::string error;
  if (!writeAtomically(config.output, builder, config.options, positions, error)) {
    std::cerr << "corvane-book: cannot write " << config.output << ": " << error << "\n";
    return 1;
  }
  if (!config.quiet) {
    std::cout << "corvane-book: " << totals.games << " games read, " << totals.skipped
              << " skipped, ";
    if (totals.anyPolyglot) std::cout << totals.bookPositions << " book positions converted, ";
    std::cout << positions << " positions written to " << config.output << "\n";
  }
  return 0;
}
