// The forms the program speaks in: the console, for a person at the keyboard,
// and the xboard protocol, for a graphical interface. Each words the game
// flow's dialogue once, and answers the console layer's own questions (its
// chatter, the board display, the setup questions, which command words are
// commands), so nothing else tests which is in use. The UCI mode is no form:
// it drives the search service (console/uci_session.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/dialogue.h"

namespace corvane {

class Game;

// What only the console layer asks of the form in use; a form for a program
// says nothing and asks nothing unless it says otherwise.
class ConsoleQuestions {
 public:
  virtual ~ConsoleQuestions() = default;
  // Prompts, confirmations and other console chatter, written as given (line
  // ends included) or not at all.
  virtual void chatter(std::string_view /*text*/) {}
  virtual void showBoard(const Board& /*board*/) {}
  // "new" asks who plays each side.
  virtual bool asksSetupQuestions() const { return false; }
  // The xboard protocol's command words are commands (else no command at all).
  virtual bool takesXboardCommands() const { return false; }
};

class Form : public GameDialogue, public ConsoleQuestions {
 public:
  explicit Form(Game& game) : game_(game) {}

  void notice(Notice notice) override;

 protected:
  Game& game_;
};

class ConsoleForm final : public Form {
 public:
  using Form::Form;

  void chatter(std::string_view text) override;
  void showBoard(const Board& board) override;
  bool asksSetupQuestions() const override { return true; }

  void movePlaying() override;
  void positionChanged(const Board& board) override { showBoard(board); }
  void gameEnded(GameEnd end) override;
  bool recordFull(bool moveRefused) override;
  void undoingMove() override;
  void takingBackTwoMoves() override;
  bool askDraw(int offeringSide) override;
  void computerAnswersDraw(bool accepts) override;
  void thinking() override;
  void thought(int timeUsed, std::int64_t nodeCount) override;
  void computerMoved(Move move) override;
  bool continueComputerGame() override;
  void hint(Move move) override;
};

class XboardForm final : public Form {
 public:
  using Form::Form;

  bool takesXboardCommands() const override { return true; }

  void gameEnded(GameEnd end) override;
  bool recordFull(bool moveRefused) override;
  // The interface keeps an offer for its own user.
  bool askDraw(int) override { return false; }
  void computerAnswersDraw(bool accepts) override;
  void computerMoved(Move move) override;
  bool continueComputerGame() override { return true; }
  void hint(Move move) override;
};

// The statistics line without its line end, for a search of timeUsed ms over
// nodeCount nodes (-1: a book move).
std::string statisticsLine(int timeUsed, std::int64_t nodeCount);

}  // namespace corvane
