/*
 * Ties the game record to its computer players and its form: the fixed-depth player exists from
 * construction on, and once useFullSearch has run, player() hands out the full one instead.
 */
#include "console/game.h"

#include <istream>
#include <ostream>
#include <string>

#include "game/fixed_depth_player.h"
#include "game/full_engine.h"
#include "game/full_player.h"

namespace corvane {

Game::Game(std::istream& input, std::ostream& output)
    : computer(std::make_unique<FixedDepthPlayer>(&book)), in(input), out(output) {}

// Defined here, where the types held by the unique_ptr members are complete.
Game::~Game() = default;

void Game::useFullSearch() { fullComputer = std::make_unique<FullPlayer>(*this, fullEngine()); }

FullEngine& Game::fullEngine() {
  if (!engine) engine = std::make_unique<FullEngine>(computer->search(), &book);
  return *engine;
}

ComputerPlayer& Game::player() {
  return fullComputer ? static_cast<ComputerPlayer&>(*fullComputer) : *computer;
}

void Game::postThinking(bool on) {
  // With only the fixed-depth player there is no listener to set, so the call does nothing.
  if (fullComputer) fullComputer->setListener(on ? &thinking_ : nullptr);
}

Game::operator GameFlow() { return {*this, player(), form()}; }

LineRead Game::readLine(std::string& line) {
  const LineRead read = corvane::readLine(in, line);
  if (read == LineRead::TooLong) {
    form().chatter("Line too long (over " + std::to_string(MaxLineLength) +
                   " characters); ignored.\n");
  }
  return read;
}

}  // namespace corvane
