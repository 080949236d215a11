#include <unistd.h>

#include <cstring>
#include <iostream>

#include "console/commands.h"
#include "console/game.h"

namespace {

constexpr const char* kUsage =
    "Usage: corvane [--help | --version]\n"
    "A chess program for the text console, and an engine for graphical\n"
    "interfaces that speak the xboard or the UCI protocol.\n"
    "\n"
    "Started without an argument it shows the prompt: type 'new' to start a game\n"
    "and 'help' for the commands. It reads the opening book corvane.bk from the\n"
    "working directory. An interface switches it to its protocol by sending\n"
    "'xboard' or 'uci' as the first line.\n"
    "\n"
    "  -h, --help  print this text and exit\n"
    "  --version   print the program's name and version and exit\n"
    "\n"
    "See corvane(6).\n";

}  // namespace

int main(int argc, char** argv) {
  // Interfaces start the program bare; a lone --help or --version is answered
  // and anything else stays ignored, as it always was.
  if (argc == 2) {
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
      std::cout << kUsage;
      return std::cout.flush() ? 0 : 1;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
      std::cout << "Corvane " CORVANE_VERSION "\n";
      return std::cout.flush() ? 0 : 1;
    }
  }
  {
    corvane::Game game(std::cin, std::cout);
    game.terminalInput = isatty(0) == 1;
    // Prompts carry no line end and an interface waits for each reply: flush every write.
    std::cout << std::unitbuf;
    game.out << "\nOrrinvale 1.1 QT\n\n";
    corvane::runMainLoop(game);
  }
  return 1;
}
