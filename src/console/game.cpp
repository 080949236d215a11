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

bool Game::readLine(std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

void Game::setMoveText(int i, const std::string& text) {
  history.text[i] = text.substr(0, MaxMoveTextLength - 1);
}

}  // namespace corvane
