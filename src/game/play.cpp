/*
 * Carries a move from the board into the record and decides whether the game goes on. The board's
 * side to move doubles as the game's state: setting it to NoGame ends the game, and playAndReply
 * tests it before handing the turn to the computer.
 */
#include "game/play.h"

#include "game/computer.h"
#include "notation/san.h"

namespace corvane {

namespace {

void endAsDraw(GameRecord& record) {
  record.markDraw();
  record.board.setSideToMove(NoGame);
}

}  // namespace

bool historyIsFull(const GameRecord& record) { return record.history.full(); }

void refuseForFullHistory(GameFlow flow) {
  if (flow.dialogue.recordFull(true)) endAsDraw(flow.record);
}

bool performMove(GameFlow flow, Move move, int quiet) {
  GameRecord& game = flow.record;
  Board& board = game.board;
  // Callers pass a legal move of the side to move; a missing move or side would
  // corrupt the record, so it is refused rather than played.
  if (move.isNone() || board.sideToMove == NoGame) return false;
  if (historyIsFull(game)) {
    refuseForFullHistory(flow);
    return false;
  }
  if (quiet == 0) flow.dialogue.movePlaying();

  // The moves are generated before the move is made, since its SAN text depends on the
  // alternatives in the old position.
  MoveList list;
  board.generate(board.sideToMove, list);
  board.makeMove(move);

  // The index is kept because the check or mate mark can be added only after the opponent's
  // replies are known.
  const int entry = game.history.count();
  game.history.push(move, moveToSan(move, list));

  board.toggleSide();
  if (quiet == 0) flow.dialogue.positionChanged(board);

  const int side = board.sideToMove;
  list.clear();
  board.legalMoves(side, list);
  const bool inCheck = board.inCheck(side) != 0;

  if (list.count > 0) {
    if (inCheck) game.appendCheckMark(entry);
    if (quiet == 0 && historyIsFull(game) && flow.dialogue.recordFull(false)) endAsDraw(game);
    return true;
  }

  // The side to move has no reply, so in check it is the loser: Black here means White has mated.
  // These endings are announced even when quiet is set.
  if (!inCheck) {
    flow.dialogue.gameEnded(GameEnd::Stalemate);
    game.markDraw();
  } else if (side == Black) {
    flow.dialogue.gameEnded(GameEnd::WhiteMates);
    game.appendMateMark(entry);
    game.markWhiteWon();
  } else {
    flow.dialogue.gameEnded(GameEnd::BlackMates);
    game.appendMateMark(entry);
    game.markBlackWon();
  }
  board.setSideToMove(NoGame);
  return true;
}

void playAndReply(GameFlow flow, Move move) {
  if (!performMove(flow, move, 0)) return;
  const int side = flow.record.board.sideToMove;
  if (side != NoGame && flow.record.playerFor(side).isHuman == 0) computerMove(flow);
}

}  // namespace corvane
