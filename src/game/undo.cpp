#include "game/undo.h"

#include <ostream>
#include <string>

#include "console/display.h"
#include "console/game.h"
#include "engine/engine.h"

namespace corvane {

void undoMove(Game& game, int quiet) {
  if (!game.hasGame()) {
    game.out << "No game in progress." << std::endl;
    return;
  }
  MoveList& moves = game.history.moves;
  if (moves.count == 0) {
    game.out << "No move to undo!" << std::endl;
    return;
  }
  Board& board = game.board;
  // An ended game has no side to move: give it back to the side after the last move.
  if (board.sideToMove == NoGame) {
    board.setSideToMove(moves[moves.count - 1].isBlackMover() ? White : Black);
  }
  const bool chatter = game.xboardMode == 0 && quiet == 0;
  if (chatter) game.out << "Undoing previous move." << std::endl;
  moves.count -= 1;
  board.unmakeMove(moves[moves.count]);
  board.toggleSide();
  if (chatter) showBoard(game);
}

void takeBackTwoMoves(Game& game) {
  if (!game.hasGame()) {
    game.out << "No game in progress." << std::endl;
    return;
  }
  if (game.xboardMode == 0) game.out << "Taking back the last two moves." << std::endl;
  undoMove(game, 1);
  undoMove(game, 1);
  if (game.xboardMode == 0) showBoard(game);
}

void offerDraw(Game& game) {
  const int side = game.board.sideToMove;
  if (side == NoGame) {
    game.out << "No game in progress." << std::endl;
    return;
  }
  if (game.playerFor(opponentOf(side)).isHuman != 0) {
    // Behind an interface the next line is the interface's, never an answer: the
    // interface keeps the offer for its own user.
    if (game.xboardMode != 0) return;
    const char* question = side == Black ? "Does the white player accept the draw? <y[es]/n[o]> : "
                                         : "Does the black player accept the draw? <y[es]/n[o]> : ";
    std::string answer;
    while (true) {
      game.out << question << std::flush;
      const LineRead read = game.readLine(answer);
      // End of input cannot answer yes: the offer lapses, as a "no" would.
      if (read == LineRead::End || answer == "n" || answer == "no") {
        game.out << "Player declines draw." << std::endl;
        return;
      }
      if (answer == "y" || answer == "yes") {
        game.out << "Player accepts draw." << std::endl;
        game.markDraw();
        game.out << "Draw." << std::endl;
        game.board.setSideToMove(NoGame);
        return;
      }
    }
  }
  if (game.engine->acceptsDraw(side) == 0) {
    if (game.xboardMode == 0) game.out << "Computer declines draw." << std::endl;
    return;
  }
  game.out << (game.xboardMode ? "offer draw" : "Computer accepts draw.") << std::endl;
  game.markDraw();
  if (game.xboardMode == 0) game.out << "Draw" << std::endl;
  game.board.setSideToMove(NoGame);
}

}  // namespace corvane
