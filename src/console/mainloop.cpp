#include <ostream>
#include <string>

#include "console/commands.h"
#include "console/files.h"
#include "console/game.h"
#include "engine/engine.h"
#include "game/play.h"
#include "notation/coordinate.h"

namespace corvane {

namespace {

void writePrompt(Game& game) {
  const int side = game.board.sideToMove;
  if (side == NoGame) {
    game.out << "No Game ] ";
    return;
  }
  game.out << (side == White ? "White " : "Black ");
  if (game.board.inCheck(side)) game.out << "<CHECK> ";
  game.out << "] ";
}

// The whole line, not only its command word, is read as the move.
void tryMove(Game& game, const std::string& line) {
  if (game.board.sideToMove == NoGame) return;
  const Move move = parseCoordinateMove(line.c_str(), game.board);
  if (move) performMove(game, move, 0);
}

}  // namespace

void runMainLoop(Game& game) {
  game.out << "Loading Openingbook into memory. (Please Wait)\n";
  {
    // A missing book, or anything but a regular file by its name, is no book.
    InputFile book("corvane.bk");
    if (book.isOpen()) game.engine->book().load(book.stream());
  }
  game.out << "\n Type 'help' for help. See known bugs with 'about'.\n\n";
  std::string line;
  for (;;) {
    if (!game.xboardMode) writePrompt(game);
    const LineRead read = game.readLine(line);
    if (read == LineRead::End) {
      // A closed input ends the program as "quit" does.
      ParseCommand(game, "quit");
      return;
    }
    if (read == LineRead::TooLong) continue;
    const ParseResult result = ParseCommand(game, line);
    switch (result) {
      case ParseDone:
        break;
      case ParseMove:
      case ParseNoCommand:
        tryMove(game, line);
        break;
      case ParseQuit:
        return;
      case ParseTooMany:
        game.out << "Error: Too many arguments. (max 10)\n";
        break;
      default:
        game.out << "Error: Unknown ParseResult from ParseCommand. \n";
        break;
    }
  }
}

}  // namespace corvane
