/*
 * Writes a position as one text line and reads it back; the writer snaps the result to 1.0, 0.5 or
 * 0.0, while the reader takes any number from 0 to 1.
 */
#include "training/training_line.h"

#include <cstdlib>
#include <cstring>

namespace corvane::training {

namespace {

constexpr long ScoreLow = -32768, ScoreHigh = 32767;

const char* resultText(double result) {
  return result > 0.75 ? "1.0" : result < 0.25 ? "0.0" : "0.5";
}

}  // namespace

std::string trainingLine(const std::string& fen, double result, int score) {
  return fen + " | " + resultText(result) + " | " + std::to_string(score) + "\n";
}

bool parseTrainingLine(const std::string& line, std::string& fen, double& result, int& score) {
  const std::size_t bar1 = line.find('|');
  if (bar1 == std::string::npos) return false;
  const std::size_t bar2 = line.find('|', bar1 + 1);
  if (bar2 == std::string::npos) return false;
  // With bar1 at 0, bar1 - 1 wraps to npos and the whole line is searched, hence the separate test
  // of bar1 below.
  const std::size_t fenEnd = line.find_last_not_of(' ', bar1 - 1);
  if (bar1 == 0 || fenEnd == std::string::npos) return false;
  fen = line.substr(0, fenEnd + 1);
  const std::string resultText = line.substr(bar1 + 1, bar2 - bar1 - 1);
  char* end = nullptr;
  result = std::strtod(resultText.c_str(), &end);
  // The negated comparison also rejects NaN, which strtod accepts.
  if (end == resultText.c_str() || std::strspn(end, " ") != std::strlen(end) || !(result >= 0) ||
      result > 1)
    return false;
  const std::string scoreField = line.substr(bar2 + 1);
  const long s = std::strtol(scoreField.c_str(), &end, 10);
  // A trailing \r passes but \n does not, so the newline must be stripped beforehand; on failure
  // here fen and result are already overwritten.
  if (end == scoreField.c_str() || std::strspn(end, " \r") != std::strlen(end) || s < ScoreLow ||
      s > ScoreHigh)
    return false;
  score = static_cast<int>(s);
  return true;
}

}  // namespace corvane::training
