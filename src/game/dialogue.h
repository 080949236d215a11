// What the game flow tells the user and asks of them. The flow (playing a move,
// the computer's turn, undo and draw offers) decides; the dialogue only words
// and reads.
//
// A new form of the program (another protocol that keeps the game) implements
// this interface once, and nothing in the flow changes: each method says what
// happened. What only a person at the keyboard is told says nothing unless a
// form words it.
#pragma once

#include <cstdint>

#include "board/types.h"

namespace corvane {

class Board;

// Facts every form words the same way so far.
enum class Notice {
  NoGame,        // no game in progress
  NoLegalMoves,  // the computer was asked to move with no legal move
  NoMoveToUndo,  // the record is empty
};

enum class GameEnd { Stalemate, WhiteMates, BlackMates };

class GameDialogue {
 public:
  virtual ~GameDialogue() = default;

  virtual void notice(Notice notice) = 0;

  // Around a move that is played for all to see (not a replay from a file):
  // before it is made, and with the position once the turn has passed.
  virtual void movePlaying() {}
  virtual void positionChanged(const Board& /*board*/) {}
  // Mate or stalemate has just ended the game.
  virtual void gameEnded(GameEnd end) = 0;
  // The record has no room for another move: either a move was just refused
  // (moveRefused) or the move just played filled it. True: the game ends
  // here as a draw, for a form whose peer would otherwise wait.
  virtual bool recordFull(bool moveRefused) = 0;

  // One move taken back (its position follows), or a move pair about to be.
  virtual void undoingMove() {}
  virtual void takingBackTwoMoves() {}

  // A draw offered to a person's seat by the side to move: true when they
  // accept, after every question and reply. A form whose peer keeps the offer
  // for its own user answers false and says nothing.
  virtual bool askDraw(int offeringSide) = 0;
  // The computer's seat answered an offer.
  virtual void computerAnswersDraw(bool accepts) = 0;

  // The computer's search: started, and done with its figures (nodeCount -1:
  // the move came from the book).
  virtual void thinking() {}
  virtual void thought(int /*timeUsed*/, std::int64_t /*nodeCount*/) {}
  virtual void computerMoved(Move move) = 0;
  // Between the moves of two computer seats: false stops the game before the
  // announced move is played.
  virtual bool continueComputerGame() = 0;
  virtual void hint(Move move) = 0;
};

}  // namespace corvane
