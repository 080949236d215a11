// The command line, the command interpreter and the main loop.
#pragma once

#include <string>
#include <vector>

namespace corvane {

class Game;

constexpr int MaxArguments = 10;

enum ParseResult : int {
  ParseDone = 0,       // a command, carried out
  ParseMove = 1,       // the command word alone is a legal coordinate move
  ParseQuit = 2,       // exit, quit or end
  ParseNoCommand = 3,  // not a command (or an xboard command outside xboard mode)
  ParseTooMany = 4,    // more than ten argument words
};

struct CommandLine {
  std::string command;
  std::vector<std::string> args;  // always MaxArguments words; missing ones are empty
  int argc = 0;
};

// Splits a line at every space; false when an eleventh argument word begins.
bool splitLine(const std::string& line, CommandLine& out);

ParseResult ParseCommand(Game& game, const std::string& line);
void runMainLoop(Game& game);
// Resets the game to a new one from the start position; asks and prints nothing.
void newGame(Game& game);
// The "new" command: newGame, then the setup questions where the form asks them.
void startNewGame(Game& game);
// The quit commands' farewell.
void sayGoodbye(Game& game);

// A number argument read as the C library's text-to-long conversion reads it
// (leading white space, optional sign, digits up to the first other character,
// 0 when there are none), then held to the range of int.
int readNumber(const std::string& word);

// The about text ("about", "bk").
void showAbout(Game& game);

}  // namespace corvane
