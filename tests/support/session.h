// Drives a whole console session in-process: input text in, output text out.
#pragma once

#include <sstream>
#include <string>

#include "console/commands.h"
#include "console/game.h"

namespace corvane::testing {

struct Session {
  std::istringstream in;
  std::ostringstream out;
  Game game;

  explicit Session(const std::string& input = "") : in(input), game(in, out) {}

  // Runs the main loop over the whole input; returns everything written.
  std::string run() {
    runMainLoop(game);
    return out.str();
  }
  // Everything written so far, then forgets it.
  std::string take() {
    std::string text = out.str();
    out.str("");
    return text;
  }
};

// The lines the main loop writes before its first prompt.
inline const std::string kLoopStart =
    "Loading Openingbook into memory. (Please Wait)\n"
    "\n"
    " Type 'help' for help. See known bugs with 'about'.\n"
    "\n";

// The board display of the start position.
inline const std::string kStartBoard =
    "\n"
    "8 rnbqkbnr\n"
    "7 pppppppp\n"
    "6 ........\n"
    "5 ........\n"
    "4 ........\n"
    "3 ........\n"
    "2 PPPPPPPP\n"
    "1 RNBQKBNR\n"
    "\n"
    "  ABCDEFGH\n"
    "\n";

inline const std::string kWhiteQuestion = "What Type is White <c[omputer]/p[layer]>: ";
inline const std::string kBlackQuestion = "What Type is Black <c[omputer]/p[layer]>: ";
inline const std::string kNameQuestion = "What is the player's name: ";

// "new" at the console with two people at the board, and what it writes.
inline const std::string kNewTwoPlayers = "new\np\nAlice\np\nBob\n";
inline const std::string kNewTwoPlayersOutput =
    "Game Setup\n" + kWhiteQuestion + kNameQuestion + kBlackQuestion + kNameQuestion;

}  // namespace corvane::testing
