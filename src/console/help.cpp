/*
 * Answers the help command from fixed tables of text. Each table holds the summary or one topic, a
 * string per output line, and kTopics ties a topic's name to its table. showHelp picks the summary
 * when no topic is given, or else searches kTopics for the name, and writeLines sends the chosen
 * lines to the game's output stream. The tables are compile-time constants, so nothing has to be
 * set up before the first call.
 */
#include "console/help.h"

#include <cstddef>
#include <iterator>
#include <ostream>
#include <string_view>

#include "console/game.h"

namespace corvane {

namespace {

// A "[help]" mark promises a topic of the command's own name in kTopics, so the two must change
// together. Dots fill the gap up to the description, and rewording a line means recounting them to
// keep its right edge.
constexpr std::string_view kSummary[] = {
    "Movement:",
    "............................................................See 'help movement'",
    "Command summary:",
    "display..................................................Show Chessboard [help]",
    "draw..................................................Offer the computer a draw",
    "help [<topic>]......Shows the command summary or help for a single topic [help]",
    "exit/quit/end..................................................Exit the program",
    "history...................................................Show the move history",
    "savegame <filename>[.pgx]..............................Saves game in PGN format",
    "loadgame <filename>[.pgx]....................................Loads a saved game",
    "setboard <FEN string>.........Setups the board according to a FEN string [help]",
    "savepos <filename>[.fen].....................Saves board position in FEN format",
    "loadpos <filename>[.fen]...........................Loads a saved board position",
    "about........................Show information about the program and its creator",
    "new............................................................Start a New Game",
    "undo..................................................Undo previous move [help]",
    "hint..........................................Get a move hint from the computer",
    "go...............................................Let the computer make the move",
    "moves................................................Display all possible moves",
    "edit................................................Setup board manually [help]",
    "resign/abort............................................................Give up",
    "book [<on/off>].......................Get a Report on the programs opening book",
    "sd [<depth>]..............Show or set the searchdepth (in ply), standard = 6",
    " To exit at any time without saving press Ctrl-C.",
};

constexpr std::string_view kHelpTopic[] = {
    "Help Topic: help <topic>",
    "Arguments for functions are shown using the following syntax: ",
    "  <xxx> : Variable ",
    "  [...] : The variable is not mandatory ",
    " [help] : Further help is available by using 'help <topic>' ",
};

// writeLines does no wrapping, so long entries are broken by hand: the depth entry runs over three
// strings.
constexpr std::string_view kFlagsTopic[] = {
    "Help Topic: flags [<flag> <value>]",
    "Available flags are: ",
    " debug <on/off>   : Show debug messages?",
    " redraw <on/off>  : Redraw chessboard after every move.",
    " log <on/off>     : Log events?",
    " logfile <string> : Set the filename to log to. (default corvane.log)",
    " pause            : If computer vs computer should it pause between moves?",
    " depth <n>        : The search depth for the AI. Simply put the higher the",
    "number the better the computer plays and the longer it takes for it to decide",
    "which move to make. Accepted values range from 1 to 14.",
};

constexpr std::string_view kSetboardTopic[] = {
    "Help Topic: setboard <FEN string>",
    "For more information see the enclosed EPD standard.",
    "Standard: 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -'",
    "Warning! This clears the move history.",
};

constexpr std::string_view kDisplayTopic[] = {
    "Help Topic: display",
    "Uppercase characters are white and lowercase black.",
    " k : King, n: kNight, p : Pawn, b : Bishop, q : Queen, r : Rook",
    " . means an empty square.",
};

// Moves need no command word because the main loop tries a line that is no command as a move.
constexpr std::string_view kMovementTopic[] = {
    "Help Topic: movement",
    "All moves are entered at the command line like any other command.",
    "The moves are entered in coordinate form, ie to move the piece at",
    "A1 to A2 you type 'a1a2'. Special moves are:",
    " Promotion Moves: specify the piece to promote to after the move. ex: 'a7a8q'.",
    " 'oo' / 'O-O': Kingside castling.",
    " 'ooo' / 'O-O-O': Queenside castling.",
};

constexpr std::string_view kUndoTopic[] = {
    "Help Topic: undo",
    "Note that if you undo a computers move you get to make it's move instead that",
    "turn and then your own. After that it proceeds as normal.",
};

constexpr std::string_view kEditTopic[] = {
    "Help Topic: edit",
    "Note: This is used almost exclusively by xboard/winboard. Use setboard to set",
    "      the entire board at once. Corvane does not error-check the input!",
    "'edit' puts the chess program into a special mode, where it accepts the",
    "following commands:",
    " 'c' = change current piece color, initially white.",
    " 'd' = display board.",
    " 'pa4' (for example) = place pawn of current color on a4.",
    " 'xa4' (for example) = empty the square a4.",
    " '#' = clear board.",
    " '.' = leave edit mode.",
};

// Refers to a table without owning or copying it, so the table must live as long as the program,
// as the constants above do.
struct Topic {
  std::string_view name;
  const std::string_view* lines;
  std::size_t count;
};

// Taking the array by reference lets the compiler deduce N, so a table's length never has to be
// written down: kUndoTopic has three strings and gets a count of 3. A plain pointer would not
// match.
template <std::size_t N>
constexpr Topic topic(std::string_view name, const std::string_view (&lines)[N]) {
  return {name, lines, N};
}

// A new topic needs a table above and an entry here; the names are compared in this order and the
// first match wins.
constexpr Topic kTopics[] = {
    topic("help", kHelpTopic),         topic("flags", kFlagsTopic),
    topic("setboard", kSetboardTopic), topic("display", kDisplayTopic),
    topic("movement", kMovementTopic), topic("undo", kUndoTopic),
    topic("edit", kEditTopic),
};

void writeLines(Game& game, const std::string_view* lines, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) game.out << lines[i] << '\n';
}

}  // namespace

// argc is the number of words after the command and must not exceed args.size(), because args[0]
// is read once argc is known to be 1.
void showHelp(Game& game, int argc, const std::vector<std::string>& args) {
  if (argc == 0) {
    writeLines(game, kSummary, std::size(kSummary));
    return;
  }
  if (argc > 1) {
    game.out << "Please use help with one topic only.\n";
    return;
  }
  for (const Topic& t : kTopics) {
    // The match is exact, case included: "undo" finds its topic, "Undo" does not.
    if (t.name == args[0]) {
      writeLines(game, t.lines, t.count);
      return;
    }
  }
  // Plain text, not built from kTopics, so a new topic is not listed here by itself.
  game.out << "Unknown Help Topic. (See: edit, undo, movement, setboard, flags)\n";
}

}  // namespace corvane
