/*
 * Prints the command summary or one topic's text for "help".
 */
#pragma once

#include <string>
#include <vector>

namespace corvane {

class Game;

void showHelp(Game& game, int argc, const std::vector<std::string>& args);

}  // namespace corvane
