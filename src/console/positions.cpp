/*
 * Sets the board from FEN text and moves positions between the board and files. setBoard is the
 * shared way in: typed words, a position file's line and a game file's FEN tag all end there. It
 * changes the board only while a game is in progress and stores the accepted text as the game's
 * set-up. On the saving side, mayWrite settles the name before any text is made, and reportSave
 * writes the finished text and prints the outcome; game files use the same pair.
 */
#include "console/positions.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <sstream>

#include "board/board.h"
#include "console/commands.h"
#include "console/files.h"
#include "console/game.h"
#include "notation/positionfile.h"
#include "notation/textline.h"

namespace corvane {

namespace {

constexpr std::size_t MaxAnswerLength = 9;

// Every FEN reader result that is a failure, with its message.
constexpr struct {
  FenResult result;
  const char* message;
} kFenFailures[] = {
    {FenInvalid, "Set FAILED: Invalid FEN string! Resetting."},
    {FenBadSide, "Set FAILED: Invalid player to move. Resetting."},
    {FenBadKings, "Set FAILED: Illegal number of kings. Resetting."},
    {FenBadChar, "Set FAILED: Illegal char in FEN string. Resetting."},
};

// FenOk must not come here: it has no entry and would get the fallback text.
const char* fenFailureMessage(int result) {
  for (const auto& failure : kFenFailures) {
    if (failure.result == result) return failure.message;
  }
  return "Unknown error setting board. Resetting.";
}

}  // namespace

int setBoard(Game& game, int argc, const std::vector<std::string>& args, bool resetOnFailure) {
  std::ostream& out = game.out;
  if (game.board.sideToMove == NoGame) {
    out << "No game in progress. Please start a new one before setting board.\n";
    return 1;
  }
  // Cleared before the arguments are looked at, so the move history is gone even when the position
  // is then refused.
  game.history.clear();
  // The smaller of the two counts is used, so args is never read past its end: argc 6 with 4 words
  // gives 4.
  const int words = std::clamp(argc, 0, static_cast<int>(args.size()));
  if (words == 0) {
    out << "Setboard requires arguments.\n";
    return 1;
  }

  std::string text;
  for (int i = 0; i < words; ++i) {
    if (i > 0) text += ' ';
    text += args[i];
    // Once over the limit the text is refused below whatever follows, so joining stops.
    if (text.size() > static_cast<std::size_t>(MaxSetupFenLength)) break;
  }
  // A text the set-up record cannot hold whole would be stored as a different position.
  const int result = text.size() > static_cast<std::size_t>(MaxSetupFenLength)
                         ? FenInvalid
                         : game.board.setFromFen(text.c_str());
  if (result == FenOk) {
    out << "Board set OK.\n";
    game.setSetupFen(text);
    game.markSetUp();
    return 0;
  }
  out << fenFailureMessage(result) << '\n';
  if (resetOnFailure) startNewGame(game);
  return 1;
}

void loadPosition(Game& game, int argc, const std::string& fileName) {
  if (argc != 1) {
    game.out << "Illegal number of parameters.\n";
    return;
  }
  const std::string name = withDefaultExtension(fileName, ".fen");
  std::string line;
  {
    // Scoped so that the file object is gone before setBoard changes the game.
    InputFile file(name);
    if (!file.isOpen()) {
      reportCannotOpen(game, name, "input");
      return;
    }
    // A line too long to keep reads as empty, which setBoard refuses.
    line = readPositionFile(file.stream());
  }
  setBoard(game, 1, {line}, true);
}

void savePosition(Game& game, int argc, const std::string& fileName) {
  if (argc != 1) {
    game.out << "Illegal number of parameters.\n";
    return;
  }
  const std::string name = withDefaultExtension(fileName, ".fen");
  if (!mayWrite(game, name)) return;
  // The text is completed in memory first, so saveFile gets the whole position in one call.
  std::ostringstream text;
  writePositionFile(text, game.board);
  reportSave(game, name, text.str(), "Position saved.");
}

bool mayWrite(Game& game, const std::string& name) {
  switch (fileKind(name)) {
    case FileKind::Missing:
      return true;
    case FileKind::Regular:
      return confirmOverwrite(game);
    case FileKind::Other:
      break;
  }
  reportCannotOpen(game, name, "output");
  return false;
}

void reportSave(Game& game, const std::string& name, const std::string& text,
                const char* successText) {
  switch (saveFile(name, text)) {
    case SaveResult::Saved:
      game.out << successText << '\n';
      return;
    case SaveResult::CannotOpen:
      reportCannotOpen(game, name, "output");
      return;
    case SaveResult::Failed:
      game.out << SaveFailedMessage << '\n';
      return;
  }
}

void reportCannotOpen(Game& game, const std::string& name, const char* direction) {
  game.out << "Cannot open file '" << name << "' for " << direction << ".\n";
}

// A dot anywhere in the name stops the extension: with ".fen", "mate" becomes "mate.fen" and
// "mate.txt" stays as it is.
std::string withDefaultExtension(const std::string& name, const std::string& extension) {
  return name.find('.') == std::string::npos ? name + extension : name;
}

bool confirmOverwrite(Game& game) {
  std::string answer;
  for (;;) {
    game.out << "File already exists. Overwrite? <y[es]/n[o]> : " << std::flush;
    const LineRead read = game.readLine(answer);
    // Without this exit a closed input would make the question repeat forever.
    if (read == LineRead::End) break;
    if (read == LineRead::TooLong || answer.size() > MaxAnswerLength) continue;
    if (answer == "y" || answer == "yes") return true;
    if (answer == "n" || answer == "no") break;
  }
  game.out << "Aborting save.\n";
  return false;
}

}  // namespace corvane
