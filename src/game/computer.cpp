#include "game/computer.h"

#include "game/computer_player.h"
#include "game/play.h"

namespace corvane {

namespace {

// Tells why the side to move cannot be searched; false when it can.
bool refuseSearch(GameFlow flow) {
  Board& board = flow.record.board;
  if (board.sideToMove == NoGame) {
    flow.dialogue.notice(Notice::NoGame);
    return true;
  }
  // On a copy: the legality filter makes and unmakes moves, which can reorder
  // the piece table and so change what the search on the game's board picks.
  Board scratch = board;
  MoveList legal;
  scratch.legalMoves(scratch.sideToMove, legal);
  if (legal.count == 0) {
    flow.dialogue.notice(Notice::NoLegalMoves);
    return true;
  }
  return false;
}

// Searches for the side to move.
Move think(GameFlow flow) {
  flow.dialogue.thinking();
  const ComputerMove answer = flow.computer.play(flow.record.board);
  flow.dialogue.thought(answer.timeUsedMs, answer.nodes);
  return answer.move;
}

// One turn of the computer; true when its move was played.
bool playOneTurn(GameFlow flow) {
  if (refuseSearch(flow)) return false;
  // A move that cannot be recorded must not be announced either: an interface
  // would play it on its own board.
  if (historyIsFull(flow.record)) {
    refuseForFullHistory(flow);
    return false;
  }
  const int side = flow.record.board.sideToMove;
  const Move m = think(flow);
  if (m.isNone()) {
    flow.dialogue.notice(Notice::NoLegalMoves);
    return false;
  }
  flow.dialogue.computerMoved(m);
  if (flow.record.playerFor(opponentOf(side)).isHuman == 0 &&
      !flow.dialogue.continueComputerGame()) {
    return false;
  }
  return performMove(flow, m, 0);
}

}  // namespace

void computerMove(GameFlow flow) {
  while (playOneTurn(flow)) {
    const int side = flow.record.board.sideToMove;
    if (side == NoGame || flow.record.playerFor(side).isHuman != 0) break;
  }
}

void goCommand(GameFlow flow) {
  if (refuseSearch(flow)) return;
  flow.record.playerFor(flow.record.board.sideToMove).isHuman = 0;
  computerMove(flow);
}

void hintCommand(GameFlow flow) {
  if (refuseSearch(flow)) return;
  const Move m = think(flow);
  if (m.isNone()) {
    flow.dialogue.notice(Notice::NoLegalMoves);
    return;
  }
  flow.dialogue.hint(m);
}

}  // namespace corvane
