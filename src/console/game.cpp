#include "console/game.h"

#include <istream>
#include <ostream>
#include <string>

#include "engine/engine.h"

namespace corvane {

Game::Game(std::istream& input, std::ostream& output)
    : engine(std::make_unique<Engine>(board)), in(input), out(output) {}

Game::~Game() = default;

LineRead Game::readLine(std::string& line) {
  const LineRead read = corvane::readLine(in, line);
  if (read == LineRead::TooLong) {
    form().chatter("Line too long (over " + std::to_string(MaxLineLength) +
                   " characters); ignored.\n");
  }
  return read;
}

}  // namespace corvane
