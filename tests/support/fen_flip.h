// The same position with the colours exchanged, for tests of evaluations
// that must not care which colour a side plays.
#pragma once

#include <cctype>
#include <sstream>
#include <string>

namespace corvane::testing {

// Ranks mirrored, cases swapped, the other side to move.
inline std::string colourFlipped(const std::string& fen) {
  std::istringstream in(fen);
  std::string placement, side, castling, ep;
  in >> placement >> side >> castling >> ep;
  std::string ranks[8];
  int r = 0;
  for (char c : placement) {
    if (c == '/') {
      ++r;
    } else {
      ranks[r] += c;
    }
  }
  auto swapCase = [](std::string s) {
    for (char& c : s)
      c = std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c);
    return s;
  };
  std::string flipped;
  for (int i = 7; i >= 0; --i) flipped += swapCase(ranks[i]) + (i ? "/" : "");
  std::string rights = castling == "-" ? "-" : swapCase(castling);
  std::string passed = ep == "-" ? "-" : std::string{ep[0], ep[1] == '3' ? '6' : '3'};
  return flipped + (side == "w" ? " b " : " w ") + rights + " " + passed + " 0 1";
}

}  // namespace corvane::testing
