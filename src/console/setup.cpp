#include "console/setup.h"

#include <ostream>
#include <string>

#include "console/game.h"

namespace corvane {

namespace {

const char* const kComputerName = "Corvane AI";

// Asks for one seat until an accepted answer comes. False at end of input,
// with the seat left as it was.
bool askSeat(Game& game, Player& seat, const char* question) {
  std::string answer;
  for (;;) {
    game.out << question;
    const LineRead read = game.readLine(answer);
    if (read == LineRead::End) return false;
    if (answer == "computer" || answer == "c") {
      seat.isHuman = 0;
      seat.setName(kComputerName);
      return true;
    }
    if (answer == "player" || answer == "p") {
      std::string name;
      LineRead nameRead;
      do {
        game.out << "What is the player's name: ";
        nameRead = game.readLine(name);
      } while (nameRead == LineRead::TooLong);
      // A seat whose name never came stays as it was, not a person named "Computer".
      if (nameRead == LineRead::End) return false;
      seat.isHuman = 1;
      seat.setName(name);
      return true;
    }
  }
}

}  // namespace

void setupGame(Game& game) {
  game.out << "Game Setup\n";
  if (!askSeat(game, game.whitePlayer, "What Type is White <c[omputer]/p[layer]>: ")) return;
  askSeat(game, game.blackPlayer, "What Type is Black <c[omputer]/p[layer]>: ");
}

}  // namespace corvane
