// One line of a text training file, "FEN | result | score": the position, the
// game's result from white's view (1, 0.5 or 0) and the search's score in
// centipawns from white's view. The writer and the reader of that format.
#pragma once

#include <string>

namespace corvane::training {

// The line for one position, with its newline.
std::string trainingLine(const std::string& fen, double result, int score);

// False when line is not one such line (the score must fit 16 bits).
bool parseTrainingLine(const std::string& line, std::string& fen, double& result, int& score);

}  // namespace corvane::training
