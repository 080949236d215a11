// corvane-analyse [options] GAME.pgn...: every position of each game searched by
// the full search, the moves marked by what they gave away, the players summed
// up, and the evaluation drawn.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "analyse/report.h"
#include "console/files.h"
#include "engine/full/transposition_table.h"
#include "game/analysis.h"
#include "notation/pgn_reader.h"
#include "notation/pgn_writer.h"
#include "notation/textline.h"

using namespace corvane;

namespace {

constexpr const char* Usage =
    "usage: corvane-analyse [--movetime MS | --depth N | --nodes N] [--threads N] [--hash MB]\n"
    "                       [-o FILE] [--graph FILE.svg | --graph -] [--quiet] [GAME.pgn...]\n";
// The defaults in brackets are plain text, while the values in force come from AnalysisSettings,
// so the two have to be changed together.
constexpr const char* Help =
    "Analyses chess games with corvane's full search: each move gets the evaluation,\n"
    "the doubtful ones ?!, ? or ?? with the better line, each player a summary.\n"
    "\n"
    "GAME.pgn is a PGN file from any program, or a game saved by corvane's savegame\n"
    "(- or no file: standard input). The annotated games go to standard output.\n"
    "\n"
    "  --movetime MS     search each position MS milliseconds (250)\n"
    "  --depth N         search each position to depth N instead\n"
    "  --nodes N         search each position N nodes instead (the same result every run)\n"
    "  --threads N       positions searched at once (1)\n"
    "  --hash MB         each search's table in MiB (16)\n"
    "  -o FILE           write the annotated games to FILE (replaced only once complete)\n"
    "  --graph FILE.svg  draw the evaluation of each game into an SVG file\n"
    "  --graph -         draw it in text with the summary\n"
    "  --quiet           no progress and no summary; errors are still reported\n"
    "  -h, --help        this text\n"
    "\n"
    "See corvane-analyse(1).\n";

// 600 moves by each side. The PGN reader and loadGame are both given this limit.
constexpr int MaxGamePlies = 1200;
constexpr int MaxThreads = 256;
constexpr std::int64_t MaxMoveTimeMs = 3600000;
constexpr int MaxDepth = 100;
// This has 13 digits, the longest text readNumber accepts; a larger limit would need that length
// raised too.
constexpr std::int64_t MaxNodes = 1000000000000;

struct Config {
  std::vector<std::string> inputs;
  // Empty means standard output.
  std::string output;
  // Empty means no graph, "-" a text chart beside the summary, and anything else the name of an
  // SVG file.
  std::string graph;
  AnalysisSettings settings;
  bool quiet = false;
};

// Returns the exit status for a wrong command line, so that callers can report and return in one
// statement. Status 1 is kept for failures while reading, analysing or writing.
int badArguments(const std::string& why) {
  std::cerr << "corvane-analyse: " << why << "\n" << Usage;
  return 2;
}

// Accepts digits only, with no sign or space, and leaves value alone when it returns false. The
// limit of 13 characters keeps v far below the 64-bit maximum, so the sum cannot overflow before
// the range is checked.
bool readNumber(const std::string& text, std::int64_t low, std::int64_t high, std::int64_t& value) {
  if (text.empty() || text.size() > 13) return false;
  std::int64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < low || v > high) return false;
  value = v;
  return true;
}

// 0 when the arguments are good, else the exit status (after --help: -1).
int parseArguments(int argc, char** argv, Config& config) {
  std::vector<std::string> given;
  bool limitGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    // Decides both which options may be written with "=" and which take the next argument. A new
    // option with a value has to be added here as well as to the chain below.
    const auto takesValue = [](const std::string& a) {
      return a == "-o" || a == "--movetime" || a == "--depth" || a == "--nodes" ||
             a == "--threads" || a == "--hash" || a == "--graph";
    };
    // Splits "--depth=12" into "--depth" and "12". Only arguments beginning with "--" are split,
    // so a file name with "=" in it stays whole, and "--quiet=1" is refused because --quiet takes
    // no value.
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
      if (!takesValue(arg)) return badArguments("unknown option " + arg);
    } else if (takesValue(arg)) {
      if (i + 1 >= argc) return badArguments(arg + " needs a value");
      // The next argument is taken whatever it looks like, which is what lets "--graph -" work.
      value = argv[++i];
    }
    // A lone "-" is standard input and not an option, hence the test of the length. Names are
    // compared after the split, so "--depth=5 --depth 6" counts as a repeat.
    if (arg.size() > 1 && arg[0] == '-') {
      if (std::find(given.begin(), given.end(), arg) != given.end())
        return badArguments(arg + " given twice");
      given.push_back(arg);
    }
    std::int64_t n = 0;
    AnalysisLimits& limits = config.settings.limits;
    const bool isLimit = arg == "--movetime" || arg == "--depth" || arg == "--nodes";
    if (isLimit && limitGiven) return badArguments("give one of --movetime, --depth and --nodes");
    limitGiven |= isLimit;
    if (arg == "--help" || arg == "-h") {
      std::cout << Usage << "\n" << Help;
      return -1;
    } else if (arg == "--movetime") {
      if (!readNumber(value, 1, MaxMoveTimeMs, n))
        return badArguments("--movetime takes milliseconds from 1 to " +
                            std::to_string(MaxMoveTimeMs));
      limits.moveTime = std::chrono::milliseconds(n);
    } else if (arg == "--depth") {
      if (!readNumber(value, 1, MaxDepth, n))
        return badArguments("--depth takes a number from 1 to " + std::to_string(MaxDepth));
      limits.depth = static_cast<int>(n);
    } else if (arg == "--nodes") {
      if (!readNumber(value, 1, MaxNodes, n))
        return badArguments("--nodes takes a number from 1 to " + std::to_string(MaxNodes));
      limits.nodes = n;
    } else if (arg == "--threads") {
      if (!readNumber(value, 1, MaxThreads, n))
        return badArguments("--threads takes a number from 1 to " + std::to_string(MaxThreads));
      config.settings.threads = static_cast<int>(n);
    } else if (arg == "--hash") {
      if (!readNumber(value, full::MinHashMiB, full::MaxHashMiB, n))
        return badArguments("--hash takes MiB from " + std::to_string(full::MinHashMiB) + " to " +
                            std::to_string(full::MaxHashMiB));
      config.settings.hashMiB = static_cast<int>(n);
    } else if (arg == "-o") {
      if (value.empty()) return badArguments("-o needs a file name");
      config.output = value;
    } else if (arg == "--graph") {
      if (value.empty()) return badArguments("--graph needs a file name or -");
      config.graph = value;
    } else if (arg == "--quiet") {
      config.quiet = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return badArguments("unknown option " + arg);
    } else {
      config.inputs.push_back(arg);
    }
  }
  if (config.inputs.empty()) {
    // With no file named, piped input is read, but at a terminal the program would only sit
    // waiting for typing.
    if (isatty(STDIN_FILENO)) return badArguments("no games given");
    config.inputs.push_back("-");
  }
  // Both output names are checked before any search begins, so that a bad one does not come to
  // light only after a long analysis.
  for (const std::string& named : {config.output, config.graph}) {
    if (named.empty() || named == "-") continue;
    if (std::find(config.inputs.begin(), config.inputs.end(), named) != config.inputs.end())
      return badArguments(named + " is an input");
    if (fileKind(named) == FileKind::Other) return badArguments(named + " is not a regular file");
  }
  if (!config.output.empty() && config.output == config.graph)
    return badArguments("-o and --graph name the same file");
  return 0;
}

// A depth or node limit of 0 means not set. The time is tested last because it has a default and
// may be there beside the others.
std::string limitText(const AnalysisLimits& limits) {
  if (limits.depth > 0) return "depth " + std::to_string(limits.depth);
  if (limits.nodes > 0) return std::to_string(limits.nodes) + " nodes";
  return std::to_string(limits.moveTime.count()) + " ms";
}

std::string clockText(double seconds) {
  // Rounds to the nearest second before splitting: 59.6 becomes 60 and prints as 1:00, and 3725
  // prints as 1:02:05.
  const long s = static_cast<long>(seconds + 0.5);
  char text[32];
  if (s >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  }
  return text;
}

// The progress on standard error: a bar redrawn in place at a terminal, a line
// per game otherwise, nothing when quiet.
class Progress {
 public:
  Progress(bool quiet, std::size_t games)
      : on_(!quiet), terminal_(isatty(STDERR_FILENO) != 0), games_(games) {}

  void positions(std::size_t done, std::size_t total) {
    if (!on_ || !terminal_) return;
    const auto now = std::chrono::steady_clock::now();
    // Redraws at most five times a second, but always draws the last position so that the bar ends
    // full.
    if (done != total && now - shown_ < std::chrono::milliseconds(200)) return;
    shown_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    constexpr std::size_t BarWidth = 30;
    // 45 of 90 positions fill 15 of the 30 places. A total of 0 gives a full bar and avoids
    // dividing by zero.
    const std::size_t filled = total ? done * BarWidth / total : BarWidth;
    std::string line = "\r[" + std::string(filled, '#') + std::string(BarWidth - filled, '.') +
                       "] " + std::to_string(done) + "/" + std::to_string(total) + " positions, ";
    char figures[64];
    std::snprintf(figures, sizeof figures, "%.1f/s", rate);
    line += figures;
    // The positions left divided by the rate so far: 60 at 2 a second gives 0:30. Left out while
    // the rate is 0.
    if (rate > 0) line += ", " + clockText(static_cast<double>(total - done) / rate) + " left";
    // Erases to the end of the line, or a shorter text would leave the tail of the longer one
    // before it.
    line += "\033[K";
    std::cerr << line << std::flush;
    drawn_ = true;
  }
  void gameDone(std::size_t index, std::size_t positions) {
    if (!on_ || terminal_) return;
    std::cerr << "corvane-analyse: game " << index + 1 << " of " << games_ << " analysed ("
              << positions << " positions)\n";
  }
  // Clears the bar before other text goes to the terminal.
  void clear() {
    // drawn_ is set only at a terminal, so this control sequence never gets into a redirected
    // error stream.
    if (!drawn_) return;
    std::cerr << "\r\033[K" << std::flush;
    drawn_ = false;
  }

 private:
  bool on_;
  bool terminal_;
  std::size_t games_;
  bool drawn_ = false;
  // The clock starts when the object is made, and the rate is measured from then.
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point shown_{};
};

// Falls back to 80 columns when the stream is no terminal, when the size cannot be read, or when
// it is below 20, which includes a reported width of 0.
int terminalWidth(int fd) {
  winsize size{};
  if (isatty(fd) && ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col >= 20) return size.ws_col;
  return 80;
}

// games and labels run in parallel: entry i of one belongs to entry i of the other, so they must
// grow together. failed records a problem with any input and leads to exit status 1, even if other
// games are analysed.
struct ReadGames {
  std::vector<GameToAnalyse> games;
  std::vector<std::string> labels;  // "FILE: game N" for the messages
  bool failed = false;
};

// Gives for example "club.pgn: game 2 (? - Black's name)" when the White tag is missing, and no
// brackets when both names are. If a tag is repeated, the last one counts.
std::string gameLabel(const std::string& name, std::size_t number, const PgnGame& pgn) {
  std::string white, black;
  for (const PgnTag& tag : pgn.tags) {
    if (tag.name == "White") white = tag.value;
    if (tag.name == "Black") black = tag.value;
  }
  std::string label = (name == "-" ? "standard input" : name) + ": game " + std::to_string(number);
  if (!white.empty() || !black.empty())
    label += " (" + visibleText(white.empty() ? "?" : white) + " - " +
             visibleText(black.empty() ? "?" : black) + ")";
  return label;
}

// Sorts what the reader finds into three: junk is skipped and is no failure, a game that does not
// load is reported and sets read.failed, and a good game is stored with its label. One bad game
// does not stop the ones after it.
void readInput(std::istream& in, const std::string& name, const Config& config, ReadGames& read,
               Progress& progress) {
  PgnReader reader(in, MaxGamePlies);
  PgnGame pgn;
  std::size_t number = 0;
  while (reader.next(pgn)) {
    GameLoad load = loadGame(pgn, MaxGamePlies);
    if (load.junk) {
      if (!config.quiet) {
        progress.clear();
        std::cerr << "corvane-analyse: " << (name == "-" ? "standard input" : name)
                  << ": text that is no game skipped (\""
                  << visibleText(pgn.moves.empty() ? "" : pgn.moves.front()) << "\"...)\n";
      }
      continue;
    }
    // Counted after the junk test but before the error test, so a game that fails keeps its number
    // and the next one is not renumbered. Each input starts again from 1.
    ++number;
    const std::string label = gameLabel(name, number, pgn);
    if (!load.error.empty()) {
      progress.clear();
      std::cerr << "corvane-analyse: " << label << ": " << visibleText(load.error)
                << "; game not analysed\n";
      read.failed = true;
      continue;
    }
    read.games.push_back(std::move(load.game));
    read.labels.push_back(label);
  }
}

}  // namespace

// Reads all the inputs first, then analyses the games together, with the hooks writing each result
// as it comes. Files are saved at the end.
int main(int argc, char** argv) {
  Config config;
  // The -1 that stands for --help becomes a successful exit here.
  if (const int status = parseArguments(argc, argv, config); status != 0)
    return status < 0 ? 0 : status;

  // Serves only readInput's calls to clear, so its count of games is never shown.
  Progress progress(config.quiet, 0);
  ReadGames read;
  for (const std::string& name : config.inputs) {
    if (name == "-") {
      readInput(std::cin, name, config, read, progress);
      // The reading loop ends in the same way at the end of input and at an error; bad() tells
      // them apart. Games read before the error are still analysed.
      if (std::cin.bad()) {
        std::cerr << "corvane-analyse: standard input: read error\n";
        read.failed = true;
      }
      continue;
    }
    InputFile file(name);
    if (!file.isOpen()) {
      std::cerr << "corvane-analyse: " << name << ": cannot open"
                << (fileKind(name) == FileKind::Other ? " (not a regular file)" : "") << "\n";
      read.failed = true;
      continue;
    }
    readInput(file.stream(), name, config, read, progress);
    if (file.stream().bad()) {
      std::cerr << "corvane-analyse: " << name << ": read error\n";
      read.failed = true;
    }
  }

  // When read.failed is set, the cause has already been reported, so this message is for inputs
  // that could be read but held no game.
  if (read.games.empty() && !read.failed) {
    std::cerr << "corvane-analyse: no game in the input; nothing written\n";
    return 1;
  }

  const bool toFile = !config.output.empty();
  // The summary and a text chart go where the games do not.
  std::ostream& report = toFile ? std::cout : std::cerr;
  // Has to be the descriptor behind report, because the text chart is fitted to the width of that
  // terminal.
  const int reportFd = toFile ? STDOUT_FILENO : STDERR_FILENO;
  const std::string annotator = std::string("Corvane ") + CORVANE_VERSION + " (full search, " +
                                limitText(config.settings.limits) + " a position)";
  // With -o the games gather here until the analysis is over, so the file is written in one go.
  std::ostringstream pgnText;
  std::vector<analyse::EvalCurve> curves;
  // Made after the reading, so that the time spent on it does not lower the rate.
  Progress bar(config.quiet, read.games.size());
  AnalysisProgress hooks;
  // The hooks hold references to bar, read, report and the collected results, all of which have to
  // live until analyseGames returns.
  hooks.positionDone = [&](std::size_t done, std::size_t total) { bar.positions(done, total); };
  hooks.gameDone = [&](std::size_t index, const GameAnalysis& analysis) {
    const GameToAnalyse& game = read.games[index];
    // The bar has to go first, since the game and the summary may be printed on the same terminal.
    bar.clear();
    bar.gameDone(index, analysis.positions.size());
    std::ostringstream one;
    writePgnGame(one, analyse::annotatedGame(game, analysis, annotator));
    if (toFile) {
      pgnText << one.str();
    } else {
      // Flushed after each game, so a program reading the pipe gets it at once and it keeps its
      // place among the messages on standard error.
      std::cout << one.str() << std::flush;
    }
    const analyse::EvalCurve curve = analyse::evalCurve(game, analysis);
    if (!config.quiet) {
      report << read.labels[index] << "\n  " << analyse::playerName(game, White) << ": "
             << analyse::summaryText(analysis.white) << "\n  " << analyse::playerName(game, Black)
             << ": " << analyse::summaryText(analysis.black) << "\n";
    }
    // Stands outside the quiet test: a text chart asked for by name is printed even with --quiet.
    if (config.graph == "-") report << analyse::textChart(curve, terminalWidth(reportFd));
    // All the curves go into a single SVG file, which can be drawn only when the last game is
    // done.
    if (!config.graph.empty() && config.graph != "-") curves.push_back(curve);
    report << std::flush;
  };
  analyseGames(read.games, config.settings, hooks);
  bar.clear();

  bool failed = read.failed;
  if (toFile) {
    if (saveFile(replacedFileName(config.output), pgnText.str()) != SaveResult::Saved) {
      std::cerr << "corvane-analyse: " << config.output << ": cannot write; left as it was\n";
      failed = true;
    }
  } else if (!std::cout.flush()) {
    // The stream remembers an earlier failure, so this also catches a write that went wrong in the
    // middle, on a full disk for instance.
    std::cerr << "corvane-analyse: standard output: write error\n";
    failed = true;
  }
  if (!config.graph.empty() && config.graph != "-") {
    // Tried even if saving the games failed, so one bad output does not cost the user the other.
    if (saveFile(replacedFileName(config.graph), analyse::svgCharts(curves)) != SaveResult::Saved) {
      std::cerr << "corvane-analyse: " << config.graph << ": cannot write; left as it was\n";
      failed = true;
    }
  }
  return failed ? 1 : 0;
}
