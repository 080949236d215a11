// Positions as FEN: the setboard command, position files, and the file-name
// conventions that game files share.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace corvane {

class Game;

// Returns 0 when the position was set, 1 otherwise. A joined text longer than
// the set-up record holds (MaxSetupFenLength) is refused as an invalid FEN.
int setBoard(Game& game, int argc, const std::vector<std::string>& args, bool resetOnFailure);
void loadPosition(Game& game, int argc, const std::string& fileName);
// Reports "Position saved." only once the closed file is known to be written.
void savePosition(Game& game, int argc, const std::string& fileName);
std::string withDefaultExtension(const std::string& name, const std::string& extension);
// Asks whether an existing file may be replaced; end of input counts as no, and
// an answer longer than 9 characters is no answer (asked again).
bool confirmOverwrite(Game& game);

// The file commands' messages, shared by position and game files.
constexpr const char* SaveFailedMessage =
    "An error occured while saving the file. Data might be lost.";
void reportCannotOpen(Game& game, const std::string& name, const char* direction);

// No line or word is read further than this (1 MiB), so that an endless one (a
// device named as a file) cannot stall a reader; the rest counts as a new line.
constexpr std::size_t MaxScannedLength = std::size_t{1} << 20;

enum class LineRead { End, Whole, TooLong };
// Reads one line without its line end, keeping at most limit characters; the
// rest of a longer line is read and dropped (TooLong). End: nothing was left.
LineRead readBoundedLine(std::istream& in, std::string& line, std::size_t limit);

}  // namespace corvane
