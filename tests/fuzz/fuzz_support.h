// Shared pieces of the libFuzzer targets: a private working directory, a few
// positions to run move readers on, and the checks every target makes.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "board/board.h"
#include "board/types.h"

namespace corvane::fuzz {

// A fresh temporary directory that the process works in, removed with its
// contents when the process exits normally.
struct PrivateDirectory {
  PrivateDirectory() {
    path = (std::filesystem::temp_directory_path() / "corvane-fuzz-XXXXXX").string();
    if (mkdtemp(path.data()) == nullptr || chdir(path.c_str()) != 0) std::abort();
  }
  ~PrivateDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;
  std::string path;
};

// Moves the process into its private directory, so that whatever file a fuzz
// input names is created there and nowhere else. Returns its path.
inline const std::string& privateDirectory() {
  static const PrivateDirectory dir;
  return dir.path;
}

// Empties the private directory so each input starts from the same files.
inline void clearPrivateDirectory() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(privateDirectory(), ignored))
    std::filesystem::remove_all(entry.path(), ignored);
}

inline std::string writeFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
  std::ofstream file(name, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!file) std::abort();
  return name;
}

// Positions with castling, en passant, promotions, checks and pins, so the
// readers meet every kind of move. The first byte of an input picks one.
inline constexpr const char* kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "4k3/1P6/8/8/8/8/6p1/4K2R b K - 0 1",
    "N3k2N/8/8/3N4/8/8/8/N3K2N w - - 0 1",
    "1R2k3/8/8/8/8/8/8/R3K3 b Q - 0 1",
};
inline constexpr std::size_t kPositionCount = sizeof(kPositions) / sizeof(kPositions[0]);

// Aborts (which the fuzzer reports with the input) when the board is broken.
inline void requireConsistent(const Board& board, const char* where) {
  const std::string error = board.consistencyError();
  if (!error.empty()) {
    std::fprintf(stderr, "inconsistent board after %s: %s\n", where, error.c_str());
    std::abort();
  }
}

// Changes a console input in three ways only, to keep runs fast and confined:
// a depth-2 limit comes first, a clock command ("time", "level") is followed by
// the same limit and a larger "sd" is lowered, and file commands lose their
// slashes so that every file lands in the working directory.
inline std::string confineSession(const std::string& raw) {
  constexpr const char* kDepthLimit = "sd 2";
  constexpr long kDeepestAllowed = 3;
  auto confineLine = [&](const std::string& line) {
    const std::string word = line.substr(0, line.find(' '));
    if (word == "sd") {
      const long depth = std::strtol(line.size() > 3 ? line.c_str() + 3 : "", nullptr, 10);
      return depth > kDeepestAllowed ? std::string(kDepthLimit) : line;
    }
    if (word == "time" || word == "level") return line + "\n" + kDepthLimit;
    if (word == "savegame" || word == "loadgame" || word == "savepos" || word == "loadpos") {
      std::string safe = line;
      for (char& c : safe)
        if (c == '/') c = '_';
      return safe;
    }
    return line;
  };
  std::string input = std::string(kDepthLimit) + "\n";
  std::size_t start = 0;
  while (start <= raw.size()) {
    std::size_t end = raw.find('\n', start);
    const bool last = end == std::string::npos;
    if (last) end = raw.size();
    input += confineLine(raw.substr(start, end - start));
    if (!last) input += '\n';
    start = end + 1;
  }
  return input;
}

}  // namespace corvane::fuzz
