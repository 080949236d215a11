// The help texts, letter for letter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/commands.h"
#include "support/session.h"

namespace corvane {
namespace {

using testing::Session;

// Runs one command line in a fresh session and returns what it printed. Refused topics are
// expected to yield ParseDone too, because the refusal is itself a finished answer. The check is
// an EXPECT, so the text is still returned and compared when the result is wrong.
std::string help(const std::string& line) {
  Session s;
  EXPECT_EQ(ParseCommand(s.game, line), ParseDone);
  return s.take();
}

// Cuts the text at its line ends and leaves them out. Empty lines are kept, but a final line end
// adds no empty entry. "a\n\nb" is cut at starts 0, 2 and 3 into "a", "" and "b"; an empty text
// gives no lines.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    // On a last line without a line end, end is npos and end - start a huge unsigned number;
    // substr limits it to what is left of the text.
    result.push_back(text.substr(start, end - start));
    // npos + 1 wraps to 0, so without this break the loop would start over from the beginning.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return result;
}

// Serves both as the expected output and as the text whose columns are measured, so a change to
// the summary must be made here and keep the widths.
const std::string kSummary =
    "Movement:\n"
    "............................................................See 'help movement'\n"
    "Command summary:\n"
    "display..................................................Show Chessboard [help]\n"
    "draw..................................................Offer the computer a draw\n"
    "help [<topic>]......Shows the command summary or help for a single topic [help]\n"
    "exit/quit/end..................................................Exit the program\n"
    "history...................................................Show the move history\n"
    "savegame <filename>[.pgx]..............................Saves game in PGN format\n"
    "loadgame <filename>[.pgx]....................................Loads a saved game\n"
    "setboard <FEN string>.........Setups the board according to a FEN string [help]\n"
    "savepos <filename>[.fen].....................Saves board position in FEN format\n"
    "loadpos <filename>[.fen]...........................Loads a saved board position\n"
    "about........................Show information about the program and its creator\n"
    "new............................................................Start a New Game\n"
    "undo..................................................Undo previous move [help]\n"
    "hint..........................................Get a move hint from the computer\n"
    "go...............................................Let the computer make the move\n"
    "moves................................................Display all possible moves\n"
    "edit................................................Setup board manually [help]\n"
    "resign/abort............................................................Give up\n"
    "book [<on/off>].......................Get a Report on the programs opening book\n"
    "sd [<depth>]..............Show or set the searchdepth (in ply), standard = 6\n"
    " To exit at any time without saving press Ctrl-C.\n";

TEST(Help, Summary) {
  EXPECT_EQ(help("help"), kSummary);
  const std::vector<std::string> summary = lines(kSummary);
  // 21 of the 24 lines are dotted. Without this check an empty split would let the width loop pass
  // without measuring anything.
  ASSERT_EQ(summary.size(), 24u);
  // The dotted lines line up at 79 characters; the sd line is three short.
  for (std::size_t i = 0; i < summary.size(); ++i) {
    // Skips the two headings and the closing Ctrl-C line, which have no dots.
    if (summary[i].find("...") == std::string::npos) continue;
    // rfind with position 0 can match only at the beginning of the line, so this asks whether it
    // starts with "sd ".
    const std::size_t expected = summary[i].rfind("sd ", 0) == 0 ? 76 : 79;
    EXPECT_EQ(summary[i].size(), expected) << summary[i];
  }
}

TEST(Help, Topics) {
  // Each topic is paired with its whole answer. The comparison is exact, so the blanks before some
  // line ends belong to the text and must stay.
  const std::pair<std::string, std::string> topics[] = {
      {"help",
       "Help Topic: help <topic>\n"
       "Arguments for functions are shown using the following syntax: \n"
       "  <xxx> : Variable \n"
       "  [...] : The variable is not mandatory \n"
       " [help] : Further help is available by using 'help <topic>' \n"},
      {"flags",
       "Help Topic: flags [<flag> <value>]\n"
       "Available flags are: \n"
       " debug <on/off>   : Show debug messages?\n"
       " redraw <on/off>  : Redraw chessboard after every move.\n"
       " log <on/off>     : Log events?\n"
       " logfile <string> : Set the filename to log to. (default corvane.log)\n"
       " pause            : If computer vs computer should it pause between moves?\n"
       " depth <n>        : The search depth for the AI. Simply put the higher the\n"
       "number the better the computer plays and the longer it takes for it to decide\n"
       "which move to make. Accepted values range from 1 to 14.\n"},
      {"setboard",
       "Help Topic: setboard <FEN string>\n"
       "For more information see the enclosed EPD standard.\n"
       "Standard: 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -'\n"
       "Warning! This clears the move history.\n"},
      {"display",
       "Help Topic: display\n"
       "Uppercase characters are white and lowercase black.\n"
       " k : King, n: kNight, p : Pawn, b : Bishop, q : Queen, r : Rook\n"
       " . means an empty square.\n"},
      {"movement",
       "Help Topic: movement\n"
       "All moves are entered at the command line like any other command.\n"
       "The moves are entered in coordinate form, ie to move the piece at\n"
       "A1 to A2 you type 'a1a2'. Special moves are:\n"
       " Promotion Moves: specify the piece to promote to after the move. ex: 'a7a8q'.\n"
       " 'oo' / 'O-O': Kingside castling.\n"
       " 'ooo' / 'O-O-O': Queenside castling.\n"},
      {"undo",
       "Help Topic: undo\n"
       "Note that if you undo a computers move you get to make it's move instead that\n"
       "turn and then your own. After that it proceeds as normal.\n"},
      {"edit",
       "Help Topic: edit\n"
       "Note: This is used almost exclusively by xboard/winboard. Use setboard to set\n"
       "      the entire board at once. Corvane does not error-check the input!\n"
       "'edit' puts the chess program into a special mode, where it accepts the\n"
       "following commands:\n"
       " 'c' = change current piece color, initially white.\n"
       " 'd' = display board.\n"
       " 'pa4' (for example) = place pawn of current color on a4.\n"
       " 'xa4' (for example) = empty the square a4.\n"
       " '#' = clear board.\n"
       " '.' = leave edit mode.\n"},
  };
  for (const auto& [name, text] : topics) {
    EXPECT_EQ(help("help " + name), text) << name;
  }
}

TEST(Help, Refusals) {
  const std::string unknown = "Unknown Help Topic. (See: edit, undo, movement, setboard, flags)\n";
  const std::string oneTopic = "Please use help with one topic only.\n";
  // Topic names are matched with their case, and sd is a command without a topic. Each space cuts,
  // so help with one space after it has one empty argument, an unknown topic, while two spaces
  // make two arguments and are refused for their number.
  const std::pair<std::string, std::string> cases[] = {
      {"help Edit", unknown},       {"help ", unknown},           {"help sd", unknown},
      {"help help help", oneTopic}, {"help edit undo", oneTopic}, {"help  ", oneTopic},
  };
  for (const auto& [line, text] : cases) EXPECT_EQ(help(line), text) << "'" << line << "'";
}

TEST(Help, FlagsIsATopicButNoCommand) {
  Session s;
  // Before a game even e2e4 is no command, so the words are tried with a game running, where they
  // could also be taken for moves.
  newGame(s.game);
  for (const char* word : {"flags", "debug", "redraw", "log", "logfile", "pause", "depth"}) {
    EXPECT_EQ(ParseCommand(s.game, word), ParseNoCommand) << word;
  }
  // One session takes all seven words, so this shows that none of them printed anything.
  EXPECT_EQ(s.take(), "");
}

}  // namespace
}  // namespace corvane
