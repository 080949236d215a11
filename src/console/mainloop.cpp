#include <ostream>
#include <string>

#include "console/commands.h"
#include "console/files.h"
#include "console/game.h"
#include "game/fixed_depth_player.h"
#include "game/full_player.h"
#include "game/play.h"
#include "notation/coordinate.h"

namespace corvane {

namespace {

std::string prompt(const Board& board) {
  const int side = board.sideToMove;
  if (side == NoGame) return "No Game ] ";
  std::string text = side == White ? "White " : "Black ";
  if (board.inCheck(side)) text += "<CHECK> ";
  return text + "] ";
}

// The whole line, not only its command word, is read as the move.
void tryMove(Game& game, const std::string& line) {
  if (game.board.sideToMove == NoGame) return;
  const Move move = parseCoordinateMove(line.c_str(), game.board);
  if (move) playAndReply(game, move);
}

}  // namespace

void runMainLoop(Game& game) {
  game.out << "Loading Openingbook into memory. (Please Wait)\n";
  {
    // A missing book, or anything but a regular file by its name, is no book.
    InputFile book("corvane.bk");
    if (book.isOpen()) game.book.load(book.stream(), book.size());
  }
  game.out << "\n Type 'help' for help. See known bugs with 'about'.\n\n";
  std::string line;
  for (;;) {
    game.form().chatter(prompt(game.board));
    // The analysis runs while the next line is awaited; every line stops it,
    // and it starts again on the position the line leaves, until "exit".
    if (game.analysing) {
      game.whitePlayer.isHuman = game.blackPlayer.isHuman = 1;
      game.fullComputer->startAnalysis(game.board);
    }
    LineRead read = game.readLine(line);
    if (game.analysing) {
      // "." asks how the analysis goes; it goes on.
      while (read == LineRead::Whole && line == ".") read = game.readLine(line);
      game.fullComputer->stopAnalysis();
      if (read == LineRead::Whole && line == "exit") {
        game.analysing = false;
        continue;
      }
    }
    if (read == LineRead::End) {
      // A closed input ends the program as "quit" does.
      sayGoodbye(game);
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
