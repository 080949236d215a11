#include <unistd.h>

#include <iostream>

#include "console/commands.h"
#include "console/game.h"

int main() {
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
