#include "console/game.h"

#include <istream>
#include <ostream>
#include <string>

#include "engine/engine.h"

namespace corvane {

void Player::setName(const std::string& text) { name = text.substr(0, MaxNameLength); }

Game::Game(std::istream& input, std::ostream& output)
    : engine(std::make_unique<Engine>(board)), in(input), out(output) {}

Game::~Game() = default;

LineRead Game::readLine(std::string& line) {
  const LineRead read = corvane::readLine(in, line);
  if (read == LineRead::TooLong && xboardMode == 0) {
    out << "Line too long (over " << MaxLineLength << " characters); ignored." << std::endl;
  }
  return read;
}

void Game::setMoveText(int i, const std::string& text) {
  history.text[i] = text.substr(0, MaxMoveTextLength - 1);
}

}  // namespace corvane
