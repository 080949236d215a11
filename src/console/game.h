// The one game object: the game record, the computer player in it, the
// console streams every message goes through, and the form the program speaks
// in (the console's, or the xboard protocol's once "xboard" was given).
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "console/form.h"
#include "console/xboard.h"
#include "engine/book/book.h"
#include "game/flow.h"
#include "game/record.h"
#include "notation/textline.h"

namespace corvane {

class ComputerPlayer;
class FixedDepthPlayer;
class FullEngine;
class FullPlayer;

class Game : public GameRecord {
 public:
  // The streams are the console: every question reads `in`, every message goes to `out`.
  Game(std::istream& in, std::ostream& out);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // The game's opening book (corvane.bk), which every search asks first.
  OpeningBook book;
  std::unique_ptr<FixedDepthPlayer> computer;
  // The process's one full engine, made when first needed (fullEngine()).
  std::unique_ptr<FullEngine> engine;
  // The full search, when the command line chose it: it then plays for the
  // computer's seat.
  std::unique_ptr<FullPlayer> fullComputer;
  int xboardMode = 0;  // chooses the form; set by "xboard", never cleared
  // The xboard protocol's analysis runs between the lines read ("analyze" to "exit").
  bool analysing = false;
  bool spokeUci = false;  // a UCI session ran and ended: the program exits 0
  // Set by a command that ended the program's input (quit inside the xboard
  // protocol's fischerandom session).
  bool quitRequested = false;

  std::istream& in;
  std::ostream& out;
  // True when `in` is an interactive terminal: the pause then reads one raw key.
  bool terminalInput = false;
  // The xboard clock rule state: lives for the whole run, "new" leaves it.
  ClockBookkeeping clock;

  // One line of `in` by the one line rule (notation/textline.h). A line too long
  // to keep is answered at the console; the caller asks again or reads on.
  LineRead readLine(std::string& line);

  // The full search from now on.
  void useFullSearch();
  FullEngine& fullEngine();
  // Who plays for the computer's seat, and whose settings sd and book change.
  ComputerPlayer& player();
  // Prints the full search's finished depths in the xboard protocol's form (post), or stops
  // (nopost).
  void postThinking(bool on);

  Form& form() { return xboardMode != 0 ? static_cast<Form&>(xboard_) : console_; }
  // Every game-flow operation takes the game as its record, computer and dialogue.
  operator GameFlow();

 private:
  ConsoleForm console_{*this};
  XboardForm xboard_{*this};
  XboardThinking thinking_{out};
};

}  // namespace corvane
