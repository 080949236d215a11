// Writes the seed corpora of the fuzz targets into OUTDIR/<target>/. Game and
// position files are made by the program's own writers from short sessions,
// so the loaders start from the form they are meant for.
//
// Usage: fuzz-make-seeds OUTDIR
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "console/commands.h"
#include "console/game.h"
#include "engine/book/polyglot.h"
#include "fuzz_support.h"
#include "notation/coordinate.h"
#include "notation/san.h"

using namespace corvane;
namespace fs = std::filesystem;

namespace {

// Made absolute in main, because filesFromSession changes the working directory and a relative
// path would then point elsewhere.
fs::path outDir;
// Runs on across all targets, so no two seeds share a file name, even within one target's
// directory.
int seedNumber = 0;

// Adds one input file for a target. The bytes go out by string length in binary mode, so seeds may
// hold zero bytes and line ends stay as given.
void seed(const std::string& target, const std::string& bytes) {
  fs::create_directories(outDir / target);
  std::ofstream file(outDir / target / ("seed-" + std::to_string(seedNumber++)), std::ios::binary);
  file << bytes;
}

std::string readWhole(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Runs a console session in dir and returns the contents of the files it wrote.
std::vector<std::string> filesFromSession(const fs::path& dir, const std::string& script) {
  fs::create_directories(dir);
  // The scripts name their files without a directory, so the session has to run inside dir for its
  // files to land there. The old directory is put back before anything else runs.
  const fs::path back = fs::current_path();
  fs::current_path(dir);
  {
    // confineSession puts "sd 2" in front and lowers any "sd" above 3, which keeps the computer's
    // searches short. The enclosing block destroys the game and its streams before the files are
    // read.
    std::istringstream in(fuzz::confineSession(script));
    std::ostringstream out;
    Game game(in, out);
    runMainLoop(game);
  }
  fs::current_path(back);
  std::vector<std::string> contents;
  // The iteration order is unspecified, so the number a session file gets as a seed may differ
  // between runs.
  for (const auto& entry : fs::directory_iterator(dir)) contents.push_back(readWhole(entry.path()));
  return contents;
}

// Low byte first: 5 becomes 05 00 00 00, and -3 cast to unsigned becomes FD FF FF FF.
void appendLittleEndian(std::string& bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A book file holding each position with its first legal move.
std::string bookOf(const std::vector<const char*>& fens, int declaredCount) {
  std::string bytes;
  // The declared count is written as given and never compared with fens, so a caller can make a
  // book that claims more records than it holds.
  appendLittleEndian(bytes, static_cast<std::uint32_t>(declaredCount));
  for (const char* fen : fens) {
    Board board;
    if (board.setFromFen(fen) != FenOk) continue;
    // All 128 square indexes get a byte, with 0 for empty squares and for indexes off the board.
    // With the three state bytes and the four-byte move below, a record is always 135 bytes.
    for (int sq = 0; sq < 128; ++sq)
      bytes += static_cast<char>(onBoard(sq) && !board.isEmpty(sq) ? board.codeAt(sq) : 0);
    bytes += static_cast<char>(board.sideToMove);
    bytes += static_cast<char>(board.castlingRights);
    bytes += static_cast<char>(board.epSquare);
    MoveList moves;
    board.legalMoves(board.sideToMove, moves);
    // A position without legal moves still gets its four move bytes, as zero, so the record length
    // holds.
    appendLittleEndian(bytes, moves.count > 0 ? moves[0].word() : 0);
  }
  return bytes;
}

// Each script is used twice: as it stands for a "program" seed, and run in a directory of its own
// to produce game and position files.
const char* const kSessions[] = {
    // A game at the console against the computer, with the listing commands.
    "new\np\nAnn Example\nc\ne2e4\nmoves\ndisplay\nhistory\nhint\nundo\nremove\ndraw\nsd\nsd 1\n"
    "book\nbook off\nbook on\nresign\nhistory\nquit\n",
    // Two computer seats with the pause keys, then a refused continuation.
    "sd 1\nnew\nc\nc\ngo\n  \n\nn\nhistory\nnew\ncomputer\nplayer\nBob\ngo\nquit\n",
    // The protocol as an interface drives it.
    "xboard\nprotover 2\naccepted setboard\naccepted ping\nnew\nlevel 40 5 0\ntime 30000\n"
    "otim 30000\ne2e4\nping 7\nhint\nforce\nundo\nremove\nwhite\nblack\nplayother\n"
    "name Some Body\nresult 1-0 {White mates}\npost\nnopost\nhard\neasy\nrandom\ncomputer\n"
    "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\ngo\n?\ndraw\n"
    "analyze\nbogus\nst 5\nrating 1 2\nics x\notim\ntime\nlevel\nbk\nquit\n",
    // The UCI mode as an interface drives it, malformed lines included.
    "uci\nisready\nsetoption name Depth value 2\nsetoption name OwnBook value false\n"
    "ucinewgame\nposition startpos moves e2e4 e7e5 g1f3\ngo depth 2\n"
    "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8\ngo nodes 500\n"
    "go movetime 5\ngo wtime 100 btime 100 winc 10 binc 10 movestogo 5\ngo infinite\nisready\n"
    "stop\ngo ponder\nponderhit\nposition fen 8/8/8/8/8/8/8/8 w - -\ngo\nfoo isready\n"
    "position startpos moves e2e5\ngo mate 1 searchmoves e2e4\nsetoption name X\nquit\n",
    // Edit mode, then moves in the edited position.
    "new\np\nA\np\nB\nedit\n#\nKe1\nPa7\nRh1\nc\nke8\nph2\nxa7\nzz\nd\n.\ndisplay\nmoves\nundo\n"
    "edit\nc\n.\nquit\n",
    // Files: save, overwrite question, load back.
    "new\np\nA\np\nB\ne2e4\ne7e5\ng1f3\nsavegame g\nsavegame g\nmaybe\nyes\nsavepos p\nsavepos p\n"
    "no\nloadpos p\nresign\nloadgame g\nhistory\nloadgame missing\nsavegame\nloadpos a b\nquit\n",
    // Help and the lines that are no commands.
    "help\nhelp help\nhelp flags\nhelp setboard\nhelp display\nhelp movement\nhelp undo\n"
    "help edit\nhelp nothing\nhelp a b\nabout\nQUIT\ne2e4\n e2e4\na b c d e f g h i j k l\nend\n",
    // A set-up position, mate and stalemate.
    "new\np\nA\np\nB\nsetboard 7k/5Q2/6K1/8/8/8/8/8 w - - 0 1\nf7g7\nhistory\nundo\nf7f8\n"
    "setboard 7k/8/5QK1/8/8/8/8/8 w - - 0 1\nf6f7\nsetboard bad fen\nsetboard D\nsavegame s\n"
    "resign\nloadgame s\nquit\n",
};

// A Polyglot book: for each line of coordinate moves from the start, one move
// (castling as the king taking its rook) and its weight.
struct PolyglotLine {
  std::vector<std::string> moves;
  std::string move;
  // Stored in two bytes, so values above 65535 would lose their high bits.
  int weight;
};
// Replays each line on a new board, takes the key of the position reached and packs it with the
// line's move into a 16-byte entry: key 8, move 2, weight 2, zeros 4.
std::string polyglotBook(const std::vector<PolyglotLine>& lines) {
  std::vector<std::pair<std::uint64_t, std::string>> entries;
  for (const PolyglotLine& line : lines) {
    Board board;
    board.setFromFen("D");
    for (const std::string& text : line.moves) {
      // The parsed move is played unchecked, so the texts must be legal. toggleSide has to follow
      // makeMove, or the next text and the key would be taken for the wrong side.
      board.makeMove(parseCoordinateMove(text.c_str(), board));
      board.toggleSide();
    }
    // File in the low three bits, rank in the next three: e2 is 4 | 1 << 3 = 12 and e4 is 28. The
    // move e2e4 is then 28 | 12 << 6 = 796, bytes 03 1C. Only the first four characters are read,
    // so a promotion letter would be dropped.
    const auto square = [&](int i) { return (line.move[i] - 'a') | (line.move[i + 1] - '1') << 3; };
    const int move = square(2) | square(0) << 6;
    std::string bytes;
    const std::uint64_t key = polyglotKey(board, board.sideToMove);
    // Polyglot numbers are stored high byte first, the reverse of appendLittleEndian.
    for (int i = 7; i >= 0; --i) bytes += static_cast<char>(key >> (8 * i));
    bytes += {static_cast<char>(move >> 8), static_cast<char>(move),
              static_cast<char>(line.weight >> 8), static_cast<char>(line.weight)};
    bytes += std::string(4, '\0');
    entries.emplace_back(key, bytes);
  }
  // Polyglot books are ordered by key. The stable sort keeps entries with equal keys in the order
  // given, so e2e4 stays ahead of d2d4 for the start position.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string book;
  for (const auto& e : entries) book += e.second;
  return book;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
    return 2;
  }
  outDir = fs::absolute(argv[1]);
  // Everything already in OUTDIR is deleted, so it must not be a directory with other contents.
  fs::remove_all(outDir);
  fs::create_directories(outDir);
  // Sessions in protocol mode may print straight to standard output, past the string stream given
  // to Game.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;

  const std::vector<const char*> positions(std::begin(fuzz::kPositions),
                                           std::end(fuzz::kPositions));
  for (const char* fen : positions) {
    seed("fen", fen);
    // The leading byte picks the mode by its low bit; 0 is the console.
    seed("posfile", std::string(1, '\0') + fen + "\n");
  }
  // These include an empty text, boards without kings, a move counter too large for 64 bits, and
  // all four castling rights with a single rook on the board.
  for (const char* bad :
       {"D", "", "8/8/8/8/8/8/8/8 w - - 0 1", "K7/8/8/8/8/8/8/7k x",
        "pppppppppppppppppppppppppppppppppK/k w",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 99999999999999999999 1",
        "4k3/8/8/8/8/8/8/4K2R w KQkq e3 0 1", "P3k3/8/8/8/8/8/8/4K3 w - - 0 1"})
    seed("fen", bad);

  for (std::size_t p = 0; p < positions.size(); ++p) {
    Board board;
    board.setFromFen(positions[p]);
    MoveList pseudo, legal;
    board.generate(board.sideToMove, pseudo);
    board.legalMoves(board.sideToMove, legal);
    // At most eight moves a position. The leading byte p is the index the coordinate target uses
    // to choose the same position again.
    for (int i = 0; i < legal.count && i < 8; ++i) {
      const Move m = legal[i];
      seed("san", std::string(1, static_cast<char>(p)) + moveToSan(m, pseudo));
      seed("coordinate", std::string(1, static_cast<char>(p)) + coordinateText(m));
    }
  }
  for (const char* word : {"O-O", "O-O-O", "oo", "ooo", "e7e8q", "b7b8n", "e2e4 ", "e1g1"})
    for (char p : {'\1', '\7', '\3'}) seed("coordinate", std::string(1, p) + word);
  seed("san", std::string(1, '\0') + "");

  seed("book", bookOf(positions, static_cast<int>(positions.size())));
  // The same position twice, then one record declared as five, then a negative count with no
  // records.
  seed("book", bookOf({positions[0], positions[0]}, 2));
  seed("book", bookOf({positions[1]}, 5));
  seed("book", bookOf({}, -3));
  // The explicit length keeps the zero byte, giving a file shorter than its four-byte count.
  seed("book", std::string("\x01\x00", 2));

  const fs::path work = outDir / "work";
  int sessionNumber = 0;
  for (const char* script : kSessions) {
    seed("program", script);
    for (const std::string& file :
         filesFromSession(work / std::to_string(sessionNumber++), script)) {
      // Saved games are told from positions by their opening tag. Each game is seeded with mode
      // byte 0 and 1, so both the console and the protocol path start from it.
      if (file.rfind("[Event", 0) == 0) {
        seed("pgn", file);
        seed("gamefile", std::string(1, '\0') + file);
        seed("gamefile", std::string(1, '\1') + file);
      } else {
        seed("posfile", std::string(1, '\0') + file);
      }
    }
  }
  // Starts from a set-up position with Black to move, hence the "1. ..." before the first move.
  const std::string handWritten =
      "[Event \"CORVANE 1.0 Game\"]\n[Site \"Unknown Computer\"]\n[Date \"????.??.??\"]\n"
      "[Round \"1\"]\n[White \"A\"]\n[WhiteType \"human\"]\n[Black \"B\"]\n"
      "[BlackType \"program\"]\n[SetUp \"1\"]\n"
      "[FEN \"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\"]\n"
      "[Result \"*\"]\n\n1. ... e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 *\n";
  seed("gamefile", std::string(1, '\0') + handWritten);
  seed("pgn", handWritten);
  // Two games in one text: the first has an escape line, comments, nested variations and castling
  // written with zeros; the second begins at its SetUp tag and promotes.
  seed("pgn",
       "% escape\n[Event \"x\"]\n[Site \"y\"]\n\n1.e4 {c} e5 (1...c5 2.Nf3 (2.c3)) 2.Nf3 $1 Nc6!? "
       "; z\n"
       "3.Bb5 a6 4.Ba4 Nf6 5.0-0 Be7 6.Re1 b5 7.Bb3 d6 8.c3 O-O 1/2-1/2\n\n"
       "[SetUp \"1\"]\n[FEN \"4k3/P7/8/8/8/8/8/4K3 w - - 0 1\"]\n\n1. a8Q+ Kd7 2. Qb7+ *\n");
  // The lines follow one another, so a walk from the start finds an entry at each of seven plies,
  // up to e1h1, which is White castling short.
  seed("polyglot", polyglotBook({{{}, "e2e4", 10},
                                 {{}, "d2d4", 5},
                                 {{"e2e4"}, "e7e5", 3},
                                 {{"e2e4", "e7e5"}, "g1f3", 2},
                                 {{"e2e4", "e7e5", "g1f3"}, "b8c6", 1},
                                 {{"e2e4", "e7e5", "g1f3", "b8c6"}, "f1c4", 1},
                                 {{"e2e4", "e7e5", "g1f3", "b8c6", "f1c4"}, "g8f6", 1},
                                 {{"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6"}, "e1h1", 1}}));
  // The session directories lie inside OUTDIR and must not remain there as if they were a corpus.
  fs::remove_all(work);
  return 0;
}
