/*
 * Runs a small command loop that changes the game's board in place. Each line is either a
 * whole-line command (".", "c", "#", "d") or a piece letter followed by a square, such as "Pe2" or
 * "xe4". While editing, the board's side to move doubles as the colour of the pieces being placed.
 * The position from before the first change is kept and handed to finishEdit at the end.
 */
#include "console/editmode.h"

#include <string>

#include "console/game.h"
#include "game/edit.h"
#include "notation/san.h"

namespace corvane {

namespace {

struct PieceCommand {
  char letter;  // upper case; the lower-case letter means the same
  int type;     // NoPiece: empty the square
  const char* name;
};

constexpr PieceCommand kPieceCommands[] = {
    {pieceLetter(Pawn), Pawn, "pawn"},
    {pieceLetter(Knight), Knight, "knight"},
    {pieceLetter(Bishop), Bishop, "bishop"},
    {pieceLetter(Rook), Rook, "rook"},
    {pieceLetter(Queen), Queen, "queen"},
    {pieceLetter(King), King, "king"},
    {'X', NoPiece, nullptr},
};

// Folds lower case to upper before searching, so "n" and "N" both find the knight. Null means that
// no piece command has this letter.
const PieceCommand* findPieceCommand(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const PieceCommand& command : kPieceCommands) {
    if (command.letter == c) return &command;
  }
  return nullptr;
}

// The square the argument's first two characters name, or -1.
int argumentSquare(const std::string& argument) {
  // Keeps parseSquare from being given fewer than the two characters it needs.
  if (argument.size() < 2) return -1;
  return parseSquare(argument.c_str());
}

}  // namespace

void runEditMode(Game& game) {
  Board& board = game.board;
  Form& form = game.form();
  // Copied before the side to move is altered below, so finishEdit receives the true earlier
  // state, including a NoGame side.
  const Board before = board;
  // An ended game has no current colour: pieces are then placed in white.
  if (before.sideToMove == NoGame) board.setSideToMove(White);

  std::string line;
  while (true) {
    form.chatter("Edit ] ");
    const LineRead read = game.readLine(line);
    // End of input leaves the loop like ".", so the closing steps below run in both cases.
    if (read == LineRead::End || line == ".") break;
    if (read == LineRead::TooLong) continue;

    if (line == "c") {
      // The text is chosen before toggleSide runs, so it names the colour that comes next: Black
      // now means "White".
      form.chatter(board.sideToMove == Black ? "Changing current color to: White.\n"
                                             : "Changing current color to: Black.\n");
      board.toggleSide();
      continue;
    }
    if (line == "#") {
      form.chatter("Clearing board.\n");
      board.clearBoard();
      continue;
    }
    if (line == "d") {
      form.showBoard(board);
      continue;
    }

    // An empty line is ruled out first because line[0] is used. Whole-line commands were matched
    // above, so "d5" gets here and is refused as unknown, no piece having the letter D.
    const PieceCommand* command = line.empty() ? nullptr : findPieceCommand(line[0]);
    if (command == nullptr) {
      form.chatter("Unknown command: '" + line + "' ('.' to exit edit mode)\n");
      continue;
    }
    const std::string argument = line.substr(1);
    const int square = argumentSquare(argument);
    if (square < 0) {
      form.chatter("No such square: '" + argument + "'.\n");
      continue;
    }
    // The confirmation follows whether or not the board had room for the piece.
    if (command->type == NoPiece) {
      board.emptySquare(square);
      form.chatter("Square " + argument + " emptied.\n");
    } else {
      board.addPiece(command->type, square);
      form.chatter("Adding " + std::string(command->name) + " at " + argument + ".\n");
    }
  }
  form.chatter("Exiting Editmode.\n");
  finishEdit(game, before);
}

}  // namespace corvane
