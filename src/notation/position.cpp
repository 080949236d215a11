/*
 * Sets the board from FEN text given as command words or read from a file, and writes it back to a
 * file. Loading goes through setBoard with the file's line as its one word, so typed and stored
 * positions meet the same length test and failure messages. File lines and the answer to the
 * overwrite question alike come through readBoundedLine, which limits both what is kept and how
 * far it reads.
 */
#include "notation/position.h"

#include <algorithm>
#include <fstream>
#include <istream>
#include <ostream>

#include "board/board.h"
#include "console/commands.h"
#include "console/game.h"

namespace corvane {

namespace {

constexpr std::size_t MaxAnswerLength = 9;

const char* fenFailureMessage(int result) {
  switch (result) {
    case FenInvalid:
      return "Set FAILED: Invalid FEN string! Resetting.";
    case FenBadSide:
      return "Set FAILED: Invalid player to move. Resetting.";
    case FenBadKings:
      return "Set FAILED: Illegal number of kings. Resetting.";
    case FenBadChar:
      return "Set FAILED: Illegal char in FEN string. Resetting.";
    default:
      return "Unknown error setting board. Resetting.";
  }
}

bool fileExists(const std::string& name) { return std::ifstream(name).is_open(); }

}  // namespace

LineRead readBoundedLine(std::istream& in, std::string& line, std::size_t limit) {
  line.clear();
  bool readAny = false;
  bool tooLong = false;
  // get() rather than the stream buffer: a read error (such as a directory opened
  // as a file) then fails the stream instead of throwing.
  char c = '\0';
  std::size_t scanned = 0;
  while (scanned < MaxScannedLength && in.get(c)) {
    readAny = true;
    ++scanned;
    if (c == '\n') break;
    // Reading goes on past limit so that the next call starts on a fresh line. With limit 9, a
    // ten-character answer leaves its first nine in line and gives TooLong.
    if (line.size() < limit) {
      line.push_back(c);
    } else {
      tooLong = true;
    }
  }
  // An empty line has had its line end read, so it is Whole with empty text and not End.
  if (!readAny) return LineRead::End;
  if (scanned == MaxScannedLength && c != '\n') tooLong = true;
  return tooLong ? LineRead::TooLong : LineRead::Whole;
}

int setBoard(Game& game, int argc, const std::vector<std::string>& args, bool resetOnFailure) {
  std::ostream& out = game.out;
  if (game.board.sideToMove == NoGame) {
    out << "No game in progress. Please start a new one before setting board.\n";
    return 1;
  }
  game.history.moves.count = 0;
  // argc need not agree with the size of args; clamping keeps args[i] in range and turns a
  // negative count into the no-arguments case.
  const int words = std::clamp(argc, 0, static_cast<int>(args.size()));
  if (words == 0) {
    out << "Setboard requires arguments.\n";
    return 1;
  }

  std::string text;
  for (int i = 0; i < words; ++i) {
    if (i > 0) text += ' ';
    text += args[i];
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
  if (resetOnFailure) ParseCommand(game, "new");
  return 1;
}

void loadPosition(Game& game, int argc, const std::string& fileName) {
  if (argc != 1) {
    game.out << "Illegal number of parameters.\n";
    return;
  }
  const std::string name = withDefaultExtension(fileName, ".fen");
  std::ifstream file(name);
  if (!file.is_open()) {
    reportCannotOpen(game, name, "input");
    return;
  }
  // Kept whole up to what the set-up record holds; anything longer is refused
  // by setBoard rather than cut into another position.
  std::string line;
  readBoundedLine(file, line, MaxSetupFenLength + 1);
  file.close();
  setBoard(game, 1, {line}, true);
}

void savePosition(Game& game, int argc, const std::string& fileName) {
  if (argc != 1) {
    game.out << "Illegal number of parameters.\n";
    return;
  }
  const std::string name = withDefaultExtension(fileName, ".fen");
  // The question must come before the open, which truncates the file at once.
  if (fileExists(name) && !confirmOverwrite(game)) return;
  std::ofstream file(name, std::ios::out | std::ios::trunc);
  if (!file.is_open()) {
    reportCannotOpen(game, name, "output");
    return;
  }
  file << game.board.toFen() << '\n';
  file.close();
  // Buffered writes fail at the latest on close, so only then is the file known good.
  game.out << (file.fail() ? SaveFailedMessage : "Position saved.") << '\n';
}

void reportCannotOpen(Game& game, const std::string& name, const char* direction) {
  game.out << "Cannot open file '" << name << "' for " << direction << ".\n";
}

std::string withDefaultExtension(const std::string& name, const std::string& extension) {
  // "start" becomes "start.fen", while a name with a dot in it, such as "start.txt", is kept.
  return name.find('.') == std::string::npos ? name + extension : name;
}

bool confirmOverwrite(Game& game) {
  std::string answer;
  for (;;) {
    game.out << "File already exists. Overwrite? <y[es]/n[o]> : " << std::flush;
    const LineRead read = readBoundedLine(game.in, answer, MaxAnswerLength);
    // Without this exit the loop would repeat the question forever once input has ended. Other
    // answers, an empty line or "Y" included, are asked again.
    if (read == LineRead::End) break;
    if (read == LineRead::TooLong) continue;
    if (answer == "y" || answer == "yes") return true;
    if (answer == "n" || answer == "no") break;
  }
  game.out << "Aborting save.\n";
  return false;
}

}  // namespace corvane
