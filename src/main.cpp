/*
 * Turns the command line into a bench run, a printed text, or a game session on standard input and
 * output. The bench is tried first and gets the arguments untouched; otherwise --search is picked
 * out wherever it stands, and what is left may only be a single --help, -h or --version. With
 * nothing left, a Game is built on cin and cout, given its search and run by runMainLoop until
 * that returns. Refused arguments exit with 2 before a Game exists.
 */
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/commands.h"
#include "console/game.h"
#include "engine/full/bench.h"
#include "engine/full/bridge.h"
#include "notation/coordinate.h"
#include "notation/textline.h"

namespace {

constexpr const char* kSynopsis =
    "Usage: corvane [--search full|classic] [--help | --version]\n"
    "       corvane bench [DEPTH]\n";
constexpr const char* kDescription =
    "A chess program for the text console, and an engine for graphical\n"
    "interfaces that speak the xboard or the UCI protocol.\n"
    "\n"
    "Started without an argument it shows the prompt: type 'new' to start a game\n"
    "and 'help' for the commands. It reads the opening book corvane.bk from the\n"
    "working directory. An interface switches it to its protocol by sending\n"
    "'xboard' or 'uci' as the first line.\n"
    "\n"
    "  --search full|classic  the search that plays for the computer at the\n"
    "                         console and over the xboard protocol: classic,\n"
    "                         the default, searches each move to its depth\n"
    "                         setting; full is far stronger and plays on the\n"
    "                         interface's clock\n"
    "  -h, --help             print this text and exit\n"
    "  --version              print the program's name and version and exit\n"
    "  bench [DEPTH]          search the bench's positions with the full search to\n"
    "                         DEPTH (default 12) on one thread and print the node\n"
    "                         total, the full search's signature, and the speed\n"
    "\n"
    "To see where a game was won or lost, give a saved game (savegame) or any\n"
    "PGN file to corvane-analyse: it marks the mistakes, shows the better moves\n"
    "and draws the evaluation.\n"
    "\n"
    "See corvane(6) and corvane-analyse(1).\n";

// Bad stands for a missing word as well as an unknown one; main exits with 2 on it, so only
// Classic or Full reach the game.
enum class SearchChoice { Classic, Full, Bad };

SearchChoice readSearchChoice(const char* word) {
  if (word == nullptr) return SearchChoice::Bad;
  if (std::strcmp(word, "full") == 0) return SearchChoice::Full;
  if (std::strcmp(word, "classic") == 0) return SearchChoice::Classic;
  return SearchChoice::Bad;
}

class PrintBenchLine final : public corvane::full::BenchListener {
 public:
  void searched(const corvane::full::BenchLine& line) override {
    const corvane::PlainMove best = corvane::full::plainMove(line.best);
    std::printf("%-26s %10lld nodes %7lld ms  %s\n", line.position->name,
                static_cast<long long>(line.nodes), static_cast<long long>(line.micros / 1000),
                best ? corvane::coordinateText(best).c_str() : "none");
  }
};

// "corvane bench [DEPTH]": the last line, "N nodes M nps", is the form testing
// frameworks read.
int bench(int argc, char** argv) {
  int depth = corvane::full::BenchDepth;
  if (argc > 3) {
    std::cerr << "corvane: bench takes at most a depth\n" << kSynopsis;
    return 2;
  }
  if (argc == 3) {
    const std::optional<std::int64_t> value = corvane::parseWholeNumber(argv[2]);
    // The range is tested on the 64-bit value before the cast to int below, so a huge number is
    // refused rather than wrapped into a valid depth.
    if (!value || *value < 1 || *value > corvane::full::BenchDeepest) {
      std::cerr << "corvane: the bench's depth is a number from 1 to "
                << corvane::full::BenchDeepest << ", not '" << argv[2] << "'\n";
      return 2;
    }
    depth = static_cast<int>(*value);
  }
  PrintBenchLine lines;
  const corvane::full::BenchTotal total = corvane::full::runBench(depth, 1, &lines);
  // Multiplying before dividing keeps the fraction: 500 nodes in 2000 microseconds give 500000000
  // / 2000 = 250000. The floor of 1 microsecond avoids a division by zero.
  const std::int64_t nps = total.nodes * 1000000 / std::max<std::int64_t>(total.micros, 1);
  std::printf("depth %d, %lld ms\n%lld nodes %lld nps\n", depth,
              static_cast<long long>(total.micros / 1000), static_cast<long long>(total.nodes),
              static_cast<long long>(nps));
  // printf may only fill a buffer, so a failed write can show first at the flush; the exit status
  // then reports it.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Only the first argument can ask for the bench: after "--search full" the word bench lands in
  // rest and is refused as unknown.
  if (argc >= 2 && std::strcmp(argv[1], "bench") == 0) return bench(argc, argv);
  // --search (as "--search WORD" or "--search=WORD") is read wherever it stands.
  SearchChoice search = SearchChoice::Classic;
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    constexpr std::string_view Option = "--search";
    const std::string_view arg = argv[i];
    if (arg != Option && arg.substr(0, Option.size() + 1) != "--search=") {
      rest.push_back(argv[i]);
      continue;
    }
    // The two-word form moves i past its value, so that word is not read again as an argument;
    // when --search comes last there is no value and the result is null. The joined form points
    // just past the "=".
    const char* value =
        arg == Option ? (i + 1 < argc ? argv[++i] : nullptr) : argv[i] + Option.size() + 1;
    // A later --search overrides an earlier one, but a bad word ends the program at once, even if
    // a good one follows.
    search = readSearchChoice(value);
    if (search == SearchChoice::Bad) {
      std::cerr << "corvane: --search takes full or classic"
                << (value ? std::string(", not '") + value + "'" : std::string()) << "\n"
                << "Try 'corvane --help'.\n";
      return 2;
    }
  }
  // From here argc and argv describe only the leftovers, with the program's name still at index 0.
  // They point into rest, which lives to the end of main.
  argc = static_cast<int>(rest.size());
  argv = rest.data();
  // Interfaces start the program bare; a lone --help or --version is answered
  // and anything else is refused, so that a mistyped option never starts a game.
  if (argc == 2) {
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
      std::cout << kSynopsis << kDescription;
      return std::cout.flush() ? 0 : 1;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
      std::cout << "Corvane " CORVANE_VERSION "\n";
      return std::cout.flush() ? 0 : 1;
    }
  }
  if (argc > 1) {
    const auto known = [](std::string_view arg) {
      return arg == "--help" || arg == "-h" || arg == "--version";
    };
    // If every leftover is known there must be two or more, since a single one was answered above:
    // "--help --version" gives "too many arguments".
    const auto unknown = std::find_if_not(argv + 1, argv + argc, known);
    std::cerr << "corvane: "
              << (unknown != argv + argc ? std::string("unknown argument '") + *unknown + "'"
                                         : std::string("too many arguments"))
              << "\n"
              << kSynopsis << "Try 'corvane --help'.\n";
    return 2;
  }
  int status = 1;  // the console's (and xboard's) exit status, as it always was
  {
    corvane::Game game(std::cin, std::cout);
    game.terminalInput = isatty(0) == 1;
    if (search == SearchChoice::Full) game.useFullSearch();
    // Prompts carry no line end and an interface waits for each reply: flush every write.
    std::cout << std::unitbuf;
    game.out << "\nOrrinvale 1.1 QT\n\n";
    corvane::runMainLoop(game);
    // Only a session that spoke UCI ends with 0.
    if (game.spokeUci) status = 0;
  }
  return status;
}
