#include "game/play.h"

#include <ostream>

#include "console/display.h"
#include "console/game.h"
#include "game/computer.h"
#include "notation/san.h"

namespace corvane {

bool historyIsFull(const Game& game) { return game.history.moves.count >= MaxMoves; }

namespace {

// An interface would keep the move on its own board and wait: it is told that
// the game has ended instead.
void endFullGame(Game& game) {
  game.out << "1/2-1/2 {Game record full}" << std::endl;
  game.markDraw();
  game.board.setSideToMove(NoGame);
}

}  // namespace

void reportHistoryFull(Game& game) {
  if (game.xboardMode != 0) {
    endFullGame(game);
    return;
  }
  game.out << "The game record is full (" << MaxMoves << " moves); the move was not played."
           << std::endl;
}

bool performMove(Game& game, Move move, int quiet) {
  Board& board = game.board;
  // Callers pass a legal move of the side to move; a missing move or side would
  // corrupt the record, so it is refused rather than played.
  if (move.isNone() || board.sideToMove == NoGame) return false;
  if (historyIsFull(game)) {
    reportHistoryFull(game);
    return false;
  }
  const bool chatter = game.xboardMode == 0 && quiet == 0;
  if (chatter) game.out << "Performing Move." << std::endl;

  MoveList list;
  board.generate(board.sideToMove, list);
  board.makeMove(move);

  const int entry = game.history.moves.count;
  game.history.moves.entries[entry] = move;
  game.setMoveText(entry, moveToSan(move, list));
  game.history.moves.count = entry + 1;

  board.toggleSide();
  if (chatter) showBoard(game);

  const int side = board.sideToMove;
  list.clear();
  board.legalMoves(side, list);
  const bool inCheck = board.inCheck(side) != 0;

  if (list.count > 0) {
    if (inCheck) game.appendCheckMark(entry);
    if (game.xboardMode != 0 && quiet == 0 && historyIsFull(game)) {
      endFullGame(game);
      return true;
    }
    // Inside a running chain of computer turns the chain's loop plays the next
    // turn; starting it here would nest one call per move.
    if (quiet == 0 && game.playerFor(side).isHuman == 0 && !computerChainRunning(game)) {
      computerMove(game);
    }
    return true;
  }

  if (!inCheck) {
    game.out << (game.xboardMode ? "1/2-1/2 {Stalemate}" : "Draw") << std::endl;
    game.markDraw();
  } else if (side == Black) {
    game.out << (game.xboardMode ? "1-0 {White mates}" : "White mates") << std::endl;
    game.out << "computer mates" << std::endl;
    game.appendMateMark(entry);
    game.markWhiteWon();
  } else {
    game.out << (game.xboardMode ? "0-1 {Black mates}" : "Black mates") << std::endl;
    game.out << "computer mates" << std::endl;
    game.appendMateMark(entry);
    game.markBlackWon();
  }
  board.setSideToMove(NoGame);
  return true;
}

}  // namespace corvane
