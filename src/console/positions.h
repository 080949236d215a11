// Positions as FEN: the setboard command, position files, and the file-name
// conventions that game files share.
#pragma once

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
// Before a save: true when the name may be written, asking first when a file
// stands there; anything but a regular file gets the cannot-open message.
bool mayWrite(Game& game, const std::string& name);

// The file commands' messages, shared by position and game files.
constexpr const char* SaveFailedMessage =
    "An error occured while saving the file. Data might be lost.";
void reportCannotOpen(Game& game, const std::string& name, const char* direction);

// How a save went: "Cannot open file ... for output.", the failure line, or
// successText; the text is the file's whole content.
void reportSave(Game& game, const std::string& name, const std::string& text,
                const char* successText);

}  // namespace corvane
