/*
 * Turns the words of UCI commands into search limits, boards and move lists, and turns search
 * results back into protocol lines. Faulty input is neither printed nor thrown here: it is
 * collected as problems or notes in the returned value, for the caller to report, while whatever
 * could be read is kept. Standard positions are replayed on a Board. Chess960 positions are
 * replayed on the full search's Position, and their Board carries no castling rights.
 */
#include "console/uci.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "board/types.h"
#include "engine/full/chess960.h"
#include "engine/full/position.h"
#include "engine/full/wdl.h"
#include "engine/search_backend.h"
#include "game/computer_player.h"
#include "notation/coordinate.h"
#include "notation/textline.h"

namespace corvane {

namespace {

// The start position with the counters a full FEN text gives it (no reversible
// plies yet, the first move).
void setStart(Board& board) { board.setFromFen((std::string(StartPositionFen) + " 0 1").c_str()); }

}  // namespace

// Any run of white space separates words, so a blank line gives an empty list and callers cannot
// count on a first word.
Words splitWords(const std::string& line) {
  Words words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Changes only the ASCII letters A to Z, whatever the locale; other bytes pass through as they
// are.
std::string lowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Input quoted back in an info string: its control bytes written as \xHH and a
// long one cut short, so that no line the interface reads carries them.
std::string quoted(const std::string& text) {
  constexpr std::size_t MaxQuoted = 120;  // a whole FEN fits
  std::string shown = visibleText(text);
  // Cut after the control bytes are expanded, so the limit holds for the text as shown: at most
  // 120 characters, three dots and the two quotes.
  if (shown.size() > MaxQuoted) shown = shown.substr(0, MaxQuoted) + "...";
  return "'" + shown + "'";
}

// The legal move a UCI word names: from- and to-square, and a promotion's
// piece letter, which a promotion needs and no other move may have.
Move parseUciMove(const std::string& word, Board& board) {
  // The length comes first because the tests below index the word up to its fifth character.
  if (word.size() != 4 && word.size() != 5) return Move();
  if (word[0] < 'a' || word[0] > 'h' || word[2] < 'a' || word[2] > 'h') return Move();
  if (word[1] < '1' || word[1] > '8' || word[3] < '1' || word[3] > '8') return Move();
  if (word.size() == 5 && std::string_view("qrbn").find(word[4]) == std::string_view::npos)
    return Move();
  const Move m = parseCoordinateMove(word.c_str(), board);
  // The word's length must agree with the kind of move: e7e8 without a letter is refused for a
  // promoting pawn, and so is e2e4q for a plain move.
  if (m.isNone() || m.isPromotion() != (word.size() == 5)) return Move();
  return m;
}

Board startPosition() {
  Board board;
  setStart(board);
  return board;
}

// Reads from the second word on, the first being the command itself. A keyword given twice keeps
// its last valid number, and a bad word is noted without stopping the reading.
GoRequest parseGo(const Words& words) {
  GoRequest go;
  const auto number = [&](std::size_t& i, std::int64_t& into, std::int64_t low, std::int64_t high) {
    const std::string& key = words[i];
    const std::optional<std::int64_t> value =
        i + 1 < words.size() ? parseWholeNumber(words[i + 1]) : std::nullopt;
    // A number is clamped into its range and used up, so "movestogo 0" becomes 1. Without one, the
    // limit keeps its value and the next word is read as a keyword: "depth infinite" notes a
    // problem for depth and still sets infinite.
    if (value) {
      into = std::clamp(*value, low, high);
      ++i;
    } else {
      go.problems.push_back(key + " needs a number");
    }
  };
  // About 1.1e15: even multiplied by 1000, such a value still fits in 64 bits.
  constexpr std::int64_t Far = std::int64_t{1} << 50;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    std::int64_t value = 0;
    if (w == "depth") {
      // Starts from the present limit, so that a missing number writes the same value back.
      value = go.limits.depth;
      number(i, value, MinDepthSetting, DeepestGoDepth);
      go.limits.depth = static_cast<int>(value);
    } else if (w == "mate") {
      value = go.limits.mate;
      number(i, value, 1, DeepestGoDepth);
      go.limits.mate = static_cast<int>(value);
    } else if (w == "nodes") {
      number(i, go.limits.nodes, 0, Far);
    } else if (w == "movetime") {
      number(i, go.limits.moveTime, 0, Far);
    } else if (w == "wtime") {
      // Clock times may be negative, hence the lower bound below zero.
      number(i, go.limits.time[0], -Far, Far);
    } else if (w == "btime") {
      number(i, go.limits.time[1], -Far, Far);
    } else if (w == "winc") {
      number(i, go.limits.increment[0], -Far, Far);
    } else if (w == "binc") {
      number(i, go.limits.increment[1], -Far, Far);
    } else if (w == "movestogo") {
      value = go.limits.movesToGo;
      number(i, value, 1, 1000);
      go.limits.movesToGo = static_cast<int>(value);
    } else if (w == "infinite") {
      go.limits.infinite = true;
    } else if (w == "ponder") {
      go.limits.ponder = true;
    } else if (w == "searchmoves") {
      // Set even if no move follows, so an empty list can be told from a missing keyword. The
      // words are kept unchecked, as there is no board here. In "searchmoves e2e4 d2d4 depth 5"
      // the list ends at depth, whose second character is no digit.
      go.searchMoves = true;
      // Its moves run to the next keyword.
      while (i + 1 < words.size() && words[i + 1].size() >= 4 && words[i + 1][1] >= '1' &&
             words[i + 1][1] <= '8')
        go.searchMoveWords.push_back(words[++i]);
    } else {
      go.problems.push_back("unknown word " + quoted(w));
    }
  }
  return go;
}

PositionReading readPosition(const std::vector<std::string>& words, Board& board) {
  PositionReading reading;
  std::size_t i = 1;
  // The position is built here and copied to the caller's board only at the end, so both early
  // returns leave that board untouched; the outcome tells the caller what to do with it.
  Board set;
  if (i < words.size() && words[i] == "startpos") {
    setStart(set);
    ++i;
  } else if (i < words.size() && words[i] == "fen") {
    std::string fen;
    // The fields are joined again with single spaces, up to the word moves or the end.
    for (++i; i < words.size() && words[i] != "moves"; ++i)
      fen += (fen.empty() ? "" : " ") + words[i];
    const FenResult result = set.setFromFen(fen.c_str());
    if (result != FenOk) {
      reading.outcome = PositionOutcome::Cleared;
      reading.notes.push_back("invalid FEN " + quoted(fen) + " (" + describeFenError(result) +
                              "): no position is set");
      return reading;
    }
  } else {
    reading.outcome = PositionOutcome::Unchanged;
    reading.notes.push_back("position needs startpos or fen: the position is unchanged");
    return reading;
  }
  if (i < words.size() && words[i] != "moves")
    reading.notes.push_back("position: " + quoted(words[i]) +
                            " ignored (moves follow the word moves)");
  while (i < words.size() && words[i] != "moves") ++i;
  // Taken before any move is played, because set itself advances with the moves below.
  reading.setUp = set;
  bool illegal = false;
  // The first step skips the word moves. With "e2e4 e2e4 e7e5" from the start, the first move is
  // kept, the second is noted as illegal and the third is never looked up.
  for (++i; i < words.size() && !illegal; ++i) {
    const Move m = parseUciMove(words[i], set);
    if (m.isNone()) {
      reading.notes.push_back("illegal move " + quoted(words[i]) +
                              " in position: it and the moves after it are ignored");
      illegal = true;
      continue;
    }
    reading.moves.push_back(m);
    set.makeMove(m);
    // The next word is looked up for the side to move, so the turn must pass after each move.
    set.toggleSide();
  }
  // The board a search of these moves gets, exactly (playedFrom): this
  // reading is the same replay, unless the lookup of an illegal move
  // reordered its piece table.
  if (illegal) {
    board = playedFrom(reading.setUp, reading.moves);
  } else {
    set.repairSetUp();
    board = set;
  }
  return reading;
}

Chess960Reading readChess960Position(const Words& words) {
  Chess960Reading reading;
  std::size_t i = 1;
  std::string fen;
  if (i < words.size() && words[i] == "startpos") {
    fen = std::string(StartPositionFen) + " 0 1";
    ++i;
  } else if (i < words.size() && words[i] == "fen") {
    for (++i; i < words.size() && words[i] != "moves"; ++i)
      fen += (fen.empty() ? "" : " ") + words[i];
  } else {
    reading.outcome = PositionOutcome::Unchanged;
    reading.notes.push_back("position needs startpos or fen: the position is unchanged");
    return reading;
  }
  full::Position pos;
  const full::FenError error = pos.readFen(fen, true);
  if (error != full::FenError::None) {
    // Unlike readPosition, which reports Cleared for an invalid FEN, this keeps the earlier
    // position.
    reading.outcome = PositionOutcome::Unchanged;
    reading.notes.push_back("invalid Chess960 FEN " + quoted(fen) + " (" +
                            full::describeFenError(error) + "): the position is unchanged");
    return reading;
  }
  if (i < words.size() && words[i] != "moves")
    reading.notes.push_back("position: " + quoted(words[i]) +
                            " ignored (moves follow the word moves)");
  while (i < words.size() && words[i] != "moves") ++i;
  // Stored before any move is played, since the recorded moves start from it. Shredder notation
  // names the castling rooks by file, which stays clear when a rook does not stand in a corner.
  reading.game.setUpFen = pos.fen(full::CastlingNotation::Shredder);
  for (++i; i < words.size(); ++i) {
    const std::string& w = words[i];
    const bool shaped = (w.size() == 4 || w.size() == 5) && w[0] >= 'a' && w[0] <= 'h' &&
                        w[1] >= '1' && w[1] <= '8' && w[2] >= 'a' && w[2] <= 'h' && w[3] >= '1' &&
                        w[3] <= '8';
    const int promotion = w.size() == 5 ? pieceTypeOfLetter(w[4]) : NoPiece;
    full::Move move;
    // A promotion letter must be a lower-case piece other than pawn or king; a capital such as the
    // Q in e7e8Q fails the last test.
    if (shaped && (w.size() == 4 || (promotion != NoPiece && promotion != Pawn &&
                                     promotion != King && w[4] >= 'a'))) {
      const PlainMove plain{static_cast<std::uint8_t>(makeSquare(w[0] - 'a', w[1] - '1')),
                            static_cast<std::uint8_t>(makeSquare(w[2] - 'a', w[3] - '1')),
                            static_cast<std::uint8_t>(promotion)};
      move = full::legalMoveOf(pos, plain, true);
      // Only legal moves are recorded, so the list can be replayed in full from setUpFen.
      if (move) reading.game.moves.push_back(plain);
    }
    if (move.isNone()) {
      reading.notes.push_back("illegal move " + quoted(w) +
                              " in position: it and the moves after it are ignored");
      break;
    }
    full::Position next;
    // The position after the move is written to a second object, then becomes the one the next
    // word is checked against.
    pos.play(move, next);
    pos = next;
  }
  // The Board keeps the side to move and the pieces; castling is the full position's.
  Words fields = splitWords(pos.fen());
  // Counting from zero, the FEN's fields are pieces, side to move, then castling, which is blanked
  // here.
  fields[2] = "-";
  std::string rootFen;
  for (const std::string& field : fields) rootFen += (rootFen.empty() ? "" : " ") + field;
  reading.root.setFromFen(rootFen.c_str());
  return reading;
}

std::string infoLine(const SearchProgress& p, bool multiPV, int wdlMaterial) {
  std::string text = "info depth " + std::to_string(p.depth);
  if (p.selDepth > 0) text += " seldepth " + std::to_string(p.selDepth);
  if (multiPV) text += " multipv " + std::to_string(p.multiPV);
  text += (p.mate ? " score mate " : " score cp ") + std::to_string(p.score);
  if (p.bound != ScoreBound::Exact)
    text += p.bound == ScoreBound::Lower ? " lowerbound" : " upperbound";
  // A negative wdlMaterial leaves the wdl part out. A mate score of -3 gives "score mate -3 wdl 0
  // 0 1000".
  if (wdlMaterial >= 0) {
    // A mate is certain; "mate 0" is the side to move mated.
    const full::WinDrawLoss wdl = !p.mate       ? full::wdlOf(p.score, wdlMaterial)
                                  : p.score > 0 ? full::WinDrawLoss{1000, 0, 0}
                                                : full::WinDrawLoss{0, 0, 1000};
    text += " wdl " + std::to_string(wdl.win) + " " + std::to_string(wdl.draw) + " " +
            std::to_string(wdl.loss);
  }
  // A report without a line is the answer to a position without a move.
  if (p.pv.empty()) return text;
  using std::chrono::microseconds;
  // Multiplied before dividing, to keep the precision of short searches: 5000 nodes in 2500
  // microseconds give 2000000 nps, while the time shown is cut to 2 ms. An elapsed time of zero
  // counts as one microsecond.
  const std::int64_t nps =
      p.nodes * microseconds::period::den / std::max(p.elapsed, microseconds(1)).count();
  text += " nodes " + std::to_string(p.nodes) + " nps " + std::to_string(nps) + " time " +
          std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(p.elapsed).count());
  // A negative fill means there is none to report; 0 is still printed.
  if (p.hashFull >= 0) text += " hashfull " + std::to_string(p.hashFull);
  text += " pv";
  for (const PlainMove m : p.pv) text += " " + coordinateText(m);
  return text;
}

// With no best move and no ponder move the line is "bestmove 0000"; the ponder part appears only
// for a real move.
std::string bestMoveLine(PlainMove best, PlainMove ponder) {
  // The null move is the protocol's 0000.
  return "bestmove " + (best ? coordinateText(best) : "0000") +
         (ponder ? " ponder " + coordinateText(ponder) : "");
}

}  // namespace corvane
