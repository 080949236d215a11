#include "console/game.h"

#include <istream>
#include <ostream>
#include <string>

#include "game/fixed_depth_player.h"

namespace corvane {

Game::Game(std::istream& input, std::ostream& output)
    : computer(std::make_unique<FixedDepthPlayer>()), in(input), out(output) {}

Game::~Game() = default;

Game::operator GameFlow() { return {*this, *computer, form()}; }

LineRead Game::readLine(std::string& line) {
  const LineRead read = corvane::readLine(in, line);
  if (read == LineRead::TooLong) {
    form().chatter("Line too long (over " + std::to_string(MaxLineLength) +
                   " characters); ignored.\n");
  }
  return read;
}

}  // namespace corvane
