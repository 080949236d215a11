#include "game/edit.h"

namespace corvane {

void finishEdit(GameRecord& record, const Board& before) {
  Board& board = record.board;
  if (board.samePlacement(before)) {
    board = before;
    return;
  }
  board.finishEditing(before.sideToMove == NoGame ? White : before.sideToMove);
  // The played moves no longer lead to this position, so none may be taken back
  // into it; the record now starts here.
  record.history.clear();
  record.result = 0;
  record.setSetupFen(board.toFen());
  record.markSetUp();
}

}  // namespace corvane
