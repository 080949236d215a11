/*
 * Turns one line of typed text into an action on the Game. ParseCommand splits the line, looks the
 * first word up in a constant table, checks the state or mode that the table row demands, and then
 * runs the row's handler. A word that is not in the table may still be a coordinate move; that is
 * only reported to the caller, not played here. Handlers return nothing and work on the shared
 * Game, so the outcome comes from the row's result unless a handler has set quitRequested.
 */
#include "console/commands.h"

#include <climits>
#include <cstdlib>
#include <ostream>
#include <string_view>

#include "console/display.h"
#include "console/editmode.h"
#include "console/game.h"
#include "console/gamefiles.h"
#include "console/help.h"
#include "console/positions.h"
#include "console/setup.h"
#include "console/uci_session.h"
#include "console/xboard.h"
#include "game/computer.h"
#include "game/computer_player.h"
#include "game/undo.h"
#include "notation/coordinate.h"

namespace corvane {

namespace {

const char* const kNoGame = "No game in progress.";

// What a command needs before it runs.
enum class Needs {
  Nothing,
  Game,        // hasGame: a side to move or a recorded result
  SideToMove,  // a game still being played
  Xboard,      // xboard mode; outside it the word is no command
  FullXboard,  // xboard mode with the full search; else the word is no command
  Console,     // outside xboard mode; inside it the word is no command
};

using Handler = void (*)(Game&, const CommandLine&);

// One row of the table. The result is what ParseCommand returns once the handler has run, so a
// handler needs no return value of its own.
struct Command {
  std::string_view word;
  Needs needs;
  Handler run;
  ParseResult result;
};

// Only says farewell. What ends the program is the ParseQuit in the table rows that use this
// handler.
void quitCommand(Game& game, const CommandLine&) { sayGoodbye(game); }

void helpCommand(Game& game, const CommandLine& line) { showHelp(game, line.argc, line.args); }
void displayCommand(Game& game, const CommandLine&) { showBoard(game); }
void movesCommand(Game& game, const CommandLine&) { listMoves(game); }

void newCommand(Game& game, const CommandLine&) { startNewGame(game); }

void drawCommand(Game& game, const CommandLine&) { offerDraw(game); }
void undoCommand(Game& game, const CommandLine&) { undoMove(game, 0); }
void removeCommand(Game& game, const CommandLine&) { takeBackTwoMoves(game); }

void hintCommandLine(Game& game, const CommandLine&) { hintCommand(game); }
void goCommandLine(Game& game, const CommandLine&) { goCommand(game); }

// Prints the moves in numbered pairs. With three moves and White first the lines are "1. a  b" and
// "2. c". An empty history prints nothing.
void historyCommand(Game& game, const CommandLine&) {
  const MoveList& moves = game.history.moves;
  const int n = moves.count;
  int i = 0;
  int moveNumber = 1;
  // When the recorded moves begin with Black, the first line holds an ellipsis in White's place.
  // Pairing then resumes at index 1 with number 2, so each later line again starts with a White
  // move.
  if (n >= 1 && moves[0].isBlackMover()) {
    game.out << "1. ...  " << game.moveTextAt(0) << '\n';
    i = 1;
    moveNumber = 2;
  }
  for (; i < n; i += 2, ++moveNumber) {
    game.out << moveNumber << ". " << game.moveTextAt(i);
    // With an odd number of moves left, the last line has no reply; without this test the index
    // would run past the recorded moves.
    if (i + 1 < n) game.out << "  " << game.moveTextAt(i + 1);
    game.out << '\n';
  }
}

void editCommand(Game& game, const CommandLine&) {
  game.form().chatter("Entering Editmode.\n");
  runEditMode(game);
}

// Hands over the whole argument list, since the fields of a FEN are separated by spaces and
// splitLine has made a word of each.
void setboardCommand(Game& game, const CommandLine& line) {
  setBoard(game, line.argc, line.args, true);
}
// Reading args[0] is valid even when no name was typed, because splitLine pads the list with empty
// words; argc tells the callee whether there was one.
void saveposCommand(Game& game, const CommandLine& line) {
  savePosition(game, line.argc, line.args[0]);
}
void loadposCommand(Game& game, const CommandLine& line) {
  loadPosition(game, line.argc, line.args[0]);
}
void savegameCommand(Game& game, const CommandLine& line) {
  saveGame(game, line.argc, line.args[0]);
}
void loadgameCommand(Game& game, const CommandLine& line) {
  loadGame(game, line.argc, line.args[0]);
}

// The side to move is the one that resigns. The table admits this handler only while a side is to
// move, so "not Black" means White here.
void resignCommand(Game& game, const CommandLine&) {
  if (game.board.sideToMove == Black) {
    game.out << "Black resigns.\n";
    game.markWhiteWon();
  } else {
    game.out << "White resigns.\n";
    game.markBlackWon();
  }
  // Must come after the test above, which still needs the side to move. From here on resign
  // answers that no game is in progress, and ParseCommand no longer tries words as moves.
  game.board.setSideToMove(NoGame);
}

// With no argument it reports the setting, with one it expects exactly "on" or "off". A trailing
// space counts as a second, empty argument, so "book on " gets the parameter count message.
void bookCommand(Game& game, const CommandLine& line) {
  ComputerPlayer& computer = game.player();
  if (line.argc == 0) {
    game.out << (computer.useBook() ? "The AI is using the openingbook.\n"
                                    : "The AI is NOT using the openingbook.\n");
    game.out << game.book.report() << '\n';
  } else if (line.argc > 1) {
    game.out << "Illegal number of parameters.\n";
  } else if (line.args[0] == "on") {
    computer.setUseBook(true);
    game.out << "The AI is now using the openingbook.\n";
  } else if (line.args[0] == "off") {
    computer.setUseBook(false);
    game.out << "The AI is now NOT using the openingbook.\n";
  } else {
    game.out << "Unknown parameter '" << line.args[0] << "'.\n";
  }
}

void sdCommand(Game& game, const CommandLine& line) {
  ComputerPlayer& computer = game.player();
  if (line.argc == 0) {
    game.out << "Current depth is: " << computer.depth() << '\n';
    return;
  }
  // A word without digits reads as 0, and a huge number is held to the int range, so both go
  // through the same range test. The message below spells the limits out as text and has to be
  // kept in step with the two constants.
  const int depth = readNumber(line.args[0]);
  if (depth < MinDepthSetting || depth > MaxDepthSetting) {
    game.out << "Accepted values range between 1 and 14.\n";
    return;
  }
  computer.setDepth(depth);
  game.out << "Depth changed to: " << computer.depth() << '\n';
}

void aboutCommand(Game& game, const CommandLine&) { showAbout(game); }

// Every command word the interpreter knows, compared whole and case-sensitively.
constexpr Command kCommands[] = {
    {"exit", Needs::Nothing, quitCommand, ParseQuit},
    {"quit", Needs::Nothing, quitCommand, ParseQuit},
    {"end", Needs::Nothing, quitCommand, ParseQuit},
    {"help", Needs::Nothing, helpCommand, ParseDone},
    {"display", Needs::Game, displayCommand, ParseDone},
    {"moves", Needs::Game, movesCommand, ParseDone},
    {"new", Needs::Nothing, newCommand, ParseDone},
    {"draw", Needs::Game, drawCommand, ParseDone},
    {"undo", Needs::Game, undoCommand, ParseDone},
    {"remove", Needs::Game, removeCommand, ParseDone},
    {"hint", Needs::Game, hintCommandLine, ParseDone},
    {"go", Needs::Game, goCommandLine, ParseDone},
    {"history", Needs::Game, historyCommand, ParseDone},
    {"edit", Needs::Game, editCommand, ParseDone},
    {"setboard", Needs::Game, setboardCommand, ParseDone},
    {"savepos", Needs::Game, saveposCommand, ParseDone},
    {"loadpos", Needs::Game, loadposCommand, ParseDone},
    {"savegame", Needs::Game, savegameCommand, ParseDone},
    {"loadgame", Needs::Nothing, loadgameCommand, ParseDone},
    {"resign", Needs::SideToMove, resignCommand, ParseDone},
    {"abort", Needs::SideToMove, resignCommand, ParseDone},
    {"book", Needs::Nothing, bookCommand, ParseDone},
    {"sd", Needs::Nothing, sdCommand, ParseDone},
    {"about", Needs::Nothing, aboutCommand, ParseDone},
    {"bk", Needs::Nothing, aboutCommand, ParseDone},
    {"xboard", Needs::Nothing, enterXboardMode, ParseDone},
    // UCI takes over the whole run; the program ends with it.
    {"uci", Needs::Console, enterUciMode, ParseQuit},
    // The xboard protocol's words.
    {"protover", Needs::Xboard, xboardProtover, ParseDone},
    {"accepted", Needs::Xboard, xboardIgnore, ParseDone},
    {"rejected", Needs::Xboard, xboardIgnore, ParseDone},
    {"force", Needs::Xboard, xboardForce, ParseDone},
    {"white", Needs::Xboard, xboardWhite, ParseDone},
    {"black", Needs::Xboard, xboardBlack, ParseDone},
    {"playother", Needs::Xboard, xboardPlayOther, ParseDone},
    {"name", Needs::Xboard, xboardName, ParseDone},
    {"time", Needs::Xboard, xboardTime, ParseDone},
    {"level", Needs::Xboard, xboardLevel, ParseDone},
    {"otim", Needs::Xboard, xboardOtim, ParseDone},
    {"ping", Needs::Xboard, xboardPing, ParseDone},
    {"?", Needs::Xboard, xboardIgnore, ParseDone},
    {"computer", Needs::Xboard, xboardIgnore, ParseDone},
    {"bogus", Needs::Xboard, xboardIgnore, ParseDone},
    {"st", Needs::Xboard, xboardSt, ParseDone},
    {"post", Needs::Xboard, xboardPost, ParseDone},
    {"nopost", Needs::Xboard, xboardNopost, ParseDone},
    {"rating", Needs::Xboard, xboardNoAction, ParseDone},
    {"ics", Needs::Xboard, xboardNoAction, ParseDone},
    {"random", Needs::Xboard, xboardNoAction, ParseDone},
    {"result", Needs::Xboard, xboardNoAction, ParseDone},
    {"hard", Needs::Xboard, xboardNoAction, ParseDone},
    {"easy", Needs::Xboard, xboardNoAction, ParseDone},
    {"analyze", Needs::Xboard, xboardAnalyze, ParseDone},
    {"variant", Needs::Xboard, xboardVariant, ParseDone},
    {"memory", Needs::FullXboard, xboardMemory, ParseDone},
    {"cores", Needs::FullXboard, xboardCores, ParseDone},
};

// Scans the table in order, so if a word were entered twice only the first row would be found. The
// pointer refers to the constant table and stays valid for the whole run.
const Command* findCommand(const std::string& word) {
  for (const Command& c : kCommands) {
    if (c.word == word) return &c;
  }
  return nullptr;
}

}  // namespace

bool splitLine(const std::string& line, CommandLine& out) {
  out.command.clear();
  // Filling all the slots up front lets handlers index any argument below MaxArguments without
  // looking at argc first.
  out.args.assign(MaxArguments, std::string());
  out.argc = 0;
  const std::size_t firstSpace = line.find(' ');
  // Without a space, firstSpace is npos and substr takes the whole line. A line that starts with a
  // space gets an empty command word.
  out.command = line.substr(0, firstSpace);
  if (firstSpace == std::string::npos) return true;
  // Every space after the command word begins one more argument word.
  std::size_t start = firstSpace + 1;
  for (;;) {
    // Tested before storing, so argc never passes MaxArguments. On false, out already holds the
    // command and the first ten arguments.
    if (out.argc == MaxArguments) return false;
    const std::size_t space = line.find(' ', start);
    // Consecutive spaces produce empty arguments: "sd  5" gives args[0] empty, args[1] "5" and
    // argc 2, so the number is not in the first slot.
    out.args[out.argc++] = line.substr(start, space == std::string::npos ? space : space - start);
    if (space == std::string::npos) return true;
    start = space + 1;
  }
}

ParseResult ParseCommand(Game& game, const std::string& line) {
  CommandLine split;
  if (!splitLine(line, split)) return ParseTooMany;
  const Command* command = findCommand(split.command);
  if (command == nullptr) {
    // A move is a single bare word and needs a side to move, so both conditions are settled before
    // the text is matched against the board.
    if (split.argc > 0 || game.board.sideToMove == NoGame) return ParseNoCommand;
    return parseCoordinateMove(split.command.c_str(), game.board) ? ParseMove : ParseNoCommand;
  }
  switch (command->needs) {
    case Needs::Nothing:
      break;
    case Needs::Game:
      if (!game.hasGame()) {
        game.out << kNoGame << '\n';
        return ParseDone;
      }
      break;
    case Needs::SideToMove:
      if (game.board.sideToMove == NoGame) {
        game.out << kNoGame << '\n';
        return ParseDone;
      }
      break;
    case Needs::Xboard:
      // Returns at once instead of falling back to the move test: a word that is in the table is
      // not tried as a move, even where its mode makes it no command.
      if (!game.form().takesXboardCommands()) return ParseNoCommand;
      break;
    case Needs::FullXboard:
      if (!game.form().takesXboardCommands() || !game.fullComputer) return ParseNoCommand;
      break;
    case Needs::Console:
      if (game.form().takesXboardCommands()) return ParseNoCommand;
      break;
  }
  command->run(game, split);
  // Checked after the handler, so a command whose row says ParseDone can still end the run.
  if (game.quitRequested) return ParseQuit;
  return command->result;
}

void startNewGame(Game& game) {
  newGame(game);
  // The questions come after the reset; asked earlier, their answers would be overwritten by the
  // defaults newGame sets.
  if (game.form().asksSetupQuestions()) setupGame(game);
}

void sayGoodbye(Game& game) { game.form().chatter("Goodbye.\n"); }

// Seats the computer as Black and a human as White. A Fischerandom session started from these
// seats is not in force mode and gives the engine Black.
void newGame(Game& game) {
  game.player().newGame();
  game.history.clear();
  game.blackPlayer.setName("Computer");
  game.blackPlayer.colour = Black;
  game.blackPlayer.isHuman = 0;
  game.whitePlayer.setName("Player");
  game.whitePlayer.colour = White;
  game.whitePlayer.isHuman = 1;
  game.board.setFromFen("D");
  game.result = 0;
  game.setUp = 0;
}

int readNumber(const std::string& word) {
  const long value = std::strtol(word.c_str(), nullptr, 10);
  // Where long is wider than int, the bounds are applied before the cast, which would otherwise
  // change the value: "3000000000" becomes INT_MAX. Where the two are equally wide, strtol itself
  // already stops at the limits.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

void showAbout(Game& game) {
  game.out << "\n"
              " Corvane 1.1, a console chess program.\n"
              " Known bugs:\n"
              "  * Mediocre WinBoard support.\n"
              "  * Can only handle one position in a FEN file.\n"
              "  * Incomplete PGN savegame support.\n"
              "\n";
}

}  // namespace corvane
