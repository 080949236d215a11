/*
 * Writes the game flow's dialogue to the game's output in one of two wordings: sentences for a
 * person, or result and move lines for an xboard interface. The flow calls the forms through their
 * virtual methods, and the notices in Form serve both. Where a method returns a value, that value
 * is the form's answer to the flow, and the console and xboard can answer differently. Each
 * message is flushed as it is written, because the reader may be waiting for it before sending the
 * next input.
 */
#include "console/form.h"

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>

#include "console/display.h"
#include "console/game.h"
#include "console/terminal.h"
#include "notation/coordinate.h"
#include "notation/san.h"

namespace corvane {

namespace {

// Negative, so it cannot be mistaken for a search that counted 0 nodes.
constexpr std::int64_t BookNodeCount = -1;

// The console names a move by its two squares; a promotion's letter is left out.
std::string squaresOf(Move m) { return squareName(m.from()) + squareName(m.to()); }

}  // namespace

// Two searches traced: 2500 ms and 1000000 nodes count as 2 whole seconds, so 500000 nodes/s; 250
// ms and 5000 nodes show 0 s and give 5000 * 1000 / 250 = 20000.
std::string statisticsLine(int timeUsed, std::int64_t nodeCount) {
  using std::chrono::milliseconds;
  const milliseconds time(timeUsed);
  const std::int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(time).count();
  std::string line = "Time used: " + std::to_string(seconds) + " s; ";
  // Tested before the rate is worked out, since -1 is a marker and not a count to divide.
  if (nodeCount == BookNodeCount) return line + "BOOKMOVE; ";
  // Whole seconds from one second on; below that the milliseconds (at least
  // one), so a fast search never divides by zero.
  const std::int64_t rate = seconds >= 1 ? nodeCount / seconds
                                         : nodeCount * milliseconds::period::den /
                                               std::max(time, milliseconds(1)).count();
  return line + "Nodes/s: " + std::to_string(rate) + "; ";
}

void Form::notice(Notice notice) {
  switch (notice) {
    case Notice::NoGame:
      game_.out << "No game in progress." << std::endl;
      return;
    case Notice::NoLegalMoves:
      game_.out << "No legal moves." << std::endl;
      return;
    case Notice::NoMoveToUndo:
      game_.out << "No move to undo!" << std::endl;
      return;
  }
}

// --- the console -------------------------------------------------------------

void ConsoleForm::chatter(std::string_view text) { game_.out << text << std::flush; }

// The qualified name reaches the free function; a plain showBoard would find this member, which
// hides it.
void ConsoleForm::showBoard(const Board& board) { corvane::showBoard(game_.out, board); }

void ConsoleForm::movePlaying() { game_.out << "Performing Move." << std::endl; }

void ConsoleForm::gameEnded(GameEnd end) {
  switch (end) {
    case GameEnd::Stalemate:
      game_.out << "Draw" << std::endl;
      return;
    case GameEnd::WhiteMates:
      game_.out << "White mates" << std::endl << "computer mates" << std::endl;
      return;
    case GameEnd::BlackMates:
      game_.out << "Black mates" << std::endl << "computer mates" << std::endl;
      return;
  }
}

// The message appears only when a move was refused; otherwise the full record passes in silence.
// False tells the flow that this form has not announced an end of the game, as the xboard form
// does.
bool ConsoleForm::recordFull(bool moveRefused) {
  if (moveRefused) {
    game_.out << "The game record is full (" << MaxMoves << " moves); the move was not played."
              << std::endl;
  }
  return false;
}

void ConsoleForm::undoingMove() { game_.out << "Undoing previous move." << std::endl; }

void ConsoleForm::takingBackTwoMoves() {
  game_.out << "Taking back the last two moves." << std::endl;
}

// The question goes to the side that did not offer. Answers are matched exactly, in lower case, so
// "Y" or an empty line asks again.
bool ConsoleForm::askDraw(int offeringSide) {
  const char* question = offeringSide == Black
                             ? "Does the white player accept the draw? <y[es]/n[o]> : "
                             : "Does the black player accept the draw? <y[es]/n[o]> : ";
  std::string answer;
  while (true) {
    game_.out << question << std::flush;
    const LineRead read = game_.readLine(answer);
    // End of input cannot answer yes: the offer lapses, as a "no" would.
    if (read == LineRead::End || answer == "n" || answer == "no") {
      game_.out << "Player declines draw." << std::endl;
      return false;
    }
    if (answer == "y" || answer == "yes") {
      game_.out << "Player accepts draw." << std::endl << "Draw." << std::endl;
      return true;
    }
  }
}

void ConsoleForm::computerAnswersDraw(bool accepts) {
  if (!accepts) {
    game_.out << "Computer declines draw." << std::endl;
    return;
  }
  game_.out << "Computer accepts draw." << std::endl << "Draw" << std::endl;
}

// The line is left open for thought() to finish with "Done!"; without the flush it might not show
// until the search is over.
void ConsoleForm::thinking() { game_.out << "The computer is thinking..." << std::flush; }

void ConsoleForm::thought(int timeUsed, std::int64_t nodeCount) {
  game_.out << "Done!" << std::endl << statisticsLine(timeUsed, nodeCount) << std::endl;
}

void ConsoleForm::computerMoved(Move move) {
  game_.out << "Computer moves: " << squaresOf(move) << std::endl;
}

bool ConsoleForm::continueComputerGame() {
  game_.out << "Continue? <enter/n> " << std::endl;
  const int key = readKey(game_);
  // Any key but a lower-case n goes on, Enter included; -1 is readKey's end of input.
  return key != 'n' && key >= 0;  // end of input counts as "n"
}

void ConsoleForm::hint(Move move) { game_.out << "Hint: " << squaresOf(move) << std::endl; }

// --- the xboard protocol -----------------------------------------------------

void XboardForm::gameEnded(GameEnd end) {
  switch (end) {
    case GameEnd::Stalemate:
      game_.out << "1/2-1/2 {Stalemate}" << std::endl;
      return;
    case GameEnd::WhiteMates:
      game_.out << "1-0 {White mates}" << std::endl << "computer mates" << std::endl;
      return;
    case GameEnd::BlackMates:
      game_.out << "0-1 {Black mates}" << std::endl << "computer mates" << std::endl;
      return;
  }
}

bool XboardForm::recordFull(bool) {
  // An interface would keep the move on its own board and wait: it is told
  // that the game has ended instead.
  game_.out << "1/2-1/2 {Game record full}" << std::endl;
  // The same answer whether or not a move was refused, since the interface has just been told the
  // game is over.
  return true;
}

void XboardForm::computerAnswersDraw(bool accepts) {
  // In this protocol an engine accepts by offering a draw itself, and a refusal is simply silence.
  if (accepts) game_.out << "offer draw" << std::endl;
}

// The interface needs a promotion's piece letter, else it reads another move.
void XboardForm::computerMoved(Move move) {
  // A promotion goes out as e7e8q, where the console form would print e7e8.
  game_.out << "move " << coordinateText(move) << std::endl;
}

void XboardForm::hint(Move move) { game_.out << "Hint: " << coordinateText(move) << std::endl; }

}  // namespace corvane
