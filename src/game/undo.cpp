/*
 * Steps a game backwards and settles draw offers, keeping the board, the history and the side to
 * move in agreement. Both kinds of change report through the dialogue, which is also told when
 * there is no game or no move left.
 */
#include "game/undo.h"

#include "game/computer_player.h"

namespace corvane {

void undoMove(GameFlow flow, int quiet) {
  GameRecord& game = flow.record;
  if (!game.hasGame()) {
    flow.dialogue.notice(Notice::NoGame);
    return;
  }
  MoveList& moves = game.history.moves;
  if (moves.count == 0) {
    flow.dialogue.notice(Notice::NoMoveToUndo);
    return;
  }
  Board& board = game.board;
  // An ended game has no side to move: give it back to the side after the last move.
  if (board.sideToMove == NoGame) {
    // If Black moved last, White is restored here, and the toggle after the unmake then gives
    // Black the turn again.
    board.setSideToMove(moves[moves.count - 1].isBlackMover() ? White : Black);
  }
  if (quiet == 0) flow.dialogue.undoingMove();
  board.unmakeMove(game.history.pop());
  board.toggleSide();
  if (quiet == 0) flow.dialogue.positionChanged(board);
}

void takeBackTwoMoves(GameFlow flow) {
  if (!flow.record.hasGame()) {
    flow.dialogue.notice(Notice::NoGame);
    return;
  }
  flow.dialogue.takingBackTwoMoves();
  // Both undos are quiet so that the position is shown once, after the second.
  undoMove(flow, 1);
  undoMove(flow, 1);
  flow.dialogue.positionChanged(flow.record.board);
}

void offerDraw(GameFlow flow) {
  GameRecord& game = flow.record;
  const int side = game.board.sideToMove;
  if (side == NoGame) {
    flow.dialogue.notice(Notice::NoGame);
    return;
  }
  if (game.playerFor(opponentOf(side)).isHuman != 0) {
    if (!flow.dialogue.askDraw(side)) return;
  } else {
    const bool accepts = flow.computer.acceptsDraw(side);
    flow.dialogue.computerAnswersDraw(accepts);
    if (!accepts) return;
  }
  game.markDraw();
  // Ends play, while the draw result keeps hasGame true, so moves can still be taken back.
  game.board.setSideToMove(NoGame);
}

}  // namespace corvane
