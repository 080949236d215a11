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

}  // namespace corvane::testing
