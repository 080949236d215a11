// The forms the program speaks in: the console, for a person at the keyboard,
// and the xboard protocol, for a graphical interface. Each words the game
// flow's dialogue once; the console layer's own wording that differs between
// them (prompts and other chatter, the setup questions, the protocol's
// commands) is asked of the form too, so nothing else tests which is in use.
//
// A new form (another protocol, as console/uci.cpp) derives from Form,
// implements the GameDialogue methods and the four below, and becomes the one
// in use through Game::takeOver.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/dialogue.h"

namespace corvane {

class Game;

class Form : public GameDialogue {
 public:
  explicit Form(Game& game) : game_(game) {}

  void notice(Notice notice) override;

  // Prompts, confirmations and other console chatter, written as given (line
  // ends included) or not at all.
  virtual void chatter(std::string_view text) = 0;
  virtual void showBoard(const Board& board) = 0;
  // "new" asks who plays each side.
  virtual bool asksSetupQuestions() const = 0;
  // The protocol's command words are commands (else no command at all).
  virtual bool takesProtocolCommands() const = 0;

 protected:
  Game& game_;
};

class ConsoleForm final : public Form {
 public:
  using Form::Form;

  void chatter(std::string_view text) override;
  void showBoard(const Board& board) override;
  bool asksSetupQuestions() const override { return true; }
  bool takesProtocolCommands() const override { return false; }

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

class ProtocolForm final : public Form {
 public:
  using Form::Form;

  void chatter(std::string_view) override {}
  void showBoard(const Board&) override {}
  bool asksSetupQuestions() const override { return false; }
  bool takesProtocolCommands() const override { return true; }

  void movePlaying() override {}
  void positionChanged(const Board&) override {}
  void gameEnded(GameEnd end) override;
  bool recordFull(bool moveRefused) override;
  void undoingMove() override {}
  void takingBackTwoMoves() override {}
  bool askDraw(int) override { return false; }
  void computerAnswersDraw(bool accepts) override;
  void thinking() override {}
  void thought(int, std::int64_t) override {}
  void computerMoved(Move move) override;
  bool continueComputerGame() override { return true; }
  void hint(Move move) override;
};

// The statistics line without its line end, for a search of timeUsed ms over
// nodeCount nodes (-1: a book move).
std::string statisticsLine(int timeUsed, std::int64_t nodeCount);

}  // namespace corvane
