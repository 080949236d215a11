#include "board/editmode.h"

#include <istream>
#include <ostream>
#include <string>

#include "console/display.h"
#include "console/game.h"
#include "notation/san.h"

namespace corvane {

namespace {

struct PieceCommand {
  char letter;  // upper case; the lower-case letter means the same
  int type;     // NoPiece: empty the square
  const char* name;
};

constexpr PieceCommand kPieceCommands[] = {
    {'P', Pawn, "pawn"},   {'N', Knight, "knight"}, {'B', Bishop, "bishop"}, {'R', Rook, "rook"},
    {'Q', Queen, "queen"}, {'K', King, "king"},     {'X', NoPiece, nullptr},
};

const PieceCommand* findPieceCommand(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const PieceCommand& command : kPieceCommands) {
    if (command.letter == c) return &command;
  }
  return nullptr;
}

// The square the argument's first two characters name, or -1.
int argumentSquare(const std::string& argument) {
  if (argument.size() < 2) return -1;
  return parseSquare(argument.c_str());
}

bool samePlacement(const Board& a, const Board& b) {
  for (int square = 0; square < 128; ++square) {
    if (onBoard(square) && a.squares[square].code != b.squares[square].code) return false;
  }
  return true;
}

void leaveEditMode(Game& game, const Board& before) {
  Board& board = game.board;
  if (game.xboardMode == 0) game.out << "Exiting Editmode." << std::endl;
  // A visit that moved no piece leaves the game exactly as it was, record and all.
  if (samePlacement(board, before)) {
    board = before;
    return;
  }
  board.dropBlackQueenside();
  board.dropBlackKingside();
  board.dropWhiteQueenside();
  board.dropWhiteKingside();
  // An ended game's edited position is a new game, in the colour its pieces were placed in.
  board.setSideToMove(before.sideToMove == NoGame ? White : before.sideToMove);
  board.repairSetUp();
  board.dropStaleEnPassant();
  // The played moves no longer lead to this position, so none may be taken back
  // into it; the record now starts here.
  game.history.moves.count = 0;
  game.result = 0;
  game.setSetupFen(board.toFen());
  game.markSetUp();
}

}  // namespace

void runEditMode(Game& game) {
  Board& board = game.board;
  const Board before = board;
  // An ended game has no current colour: pieces are then placed in white.
  if (before.sideToMove == NoGame) board.setSideToMove(White);
  const bool console = game.xboardMode == 0;

  std::string line;
  while (true) {
    if (console) game.out << "Edit ] " << std::flush;
    const LineRead read = game.readLine(line);
    if (read == LineRead::End || line == ".") break;
    if (read == LineRead::TooLong) continue;

    if (line == "c") {
      if (console) {
        game.out << "Changing current color to: "
                 << (board.sideToMove == Black ? "White." : "Black.") << std::endl;
      }
      board.toggleSide();
      continue;
    }
    if (line == "#") {
      if (console) game.out << "Clearing board." << std::endl;
      board.clearBoard();
      continue;
    }
    if (line == "d") {
      if (console) showBoard(game);
      continue;
    }

    const PieceCommand* command = line.empty() ? nullptr : findPieceCommand(line[0]);
    if (command == nullptr) {
      if (console) {
        game.out << "Unknown command: '" << line << "' ('.' to exit edit mode)" << std::endl;
      }
      continue;
    }
    const std::string argument = line.substr(1);
    const int square = argumentSquare(argument);
    if (square < 0) {
      if (console) game.out << "No such square: '" << argument << "'." << std::endl;
      continue;
    }
    if (command->type == NoPiece) {
      board.emptySquare(square);
      if (console) game.out << "Square " << argument << " emptied." << std::endl;
    } else {
      board.addPiece(command->type, square);
      if (console) game.out << "Adding " << command->name << " at " << argument << "." << std::endl;
    }
  }
  leaveEditMode(game, before);
}

}  // namespace corvane
