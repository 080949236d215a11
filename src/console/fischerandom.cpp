/*
 * Plays Chess960 over the xboard protocol in a command loop of its own, on the full engine's
 * Position instead of the Game's board. The session keeps the start position and the moves played,
 * and rebuilds the current position from them when moves are taken back. A user move is checked
 * against the legal moves and played; if it is then the engine's turn, a search job is started and
 * waited for, and its best move is played and printed. The loop ends on quit, at the end of input
 * or when a new ordinary game is asked for, and the return value tells the caller which.
 */
#include "console/fischerandom.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/types.h"
#include "console/commands.h"
#include "console/game.h"
#include "console/xboard.h"
#include "engine/full/chess960.h"
#include "engine/full/position.h"
#include "engine/search_backend.h"
#include "game/full_engine.h"
#include "game/full_player.h"
#include "notation/coordinate.h"
#include "notation/textline.h"

namespace corvane {

namespace {

constexpr int FiftyMovePlies = 100;
// Clock fields are kept in milliseconds, while "time" and "otim" arrive in centiseconds, "st" in
// seconds and the base of "level" in minutes.
constexpr int MillisecondsPerCentisecond = 10;
constexpr int MillisecondsPerSecond = 1000;
constexpr int SecondsPerMinute = 60;

// Puts the words splitLine separated back together with single spaces. Empty words are kept, so
// the argument text comes out as it was typed.
std::string joined(const CommandLine& line) {
  std::string text;
  for (int i = 0; i < line.argc; ++i) text += (i ? " " : "") + line.args[i];
  return text;
}

// Between commands pos_ is start_ with played_ applied, and keys_ has one entry per played move:
// the key of the position before it. The repetition test relies on that. The reporter base is
// private because only think() hands the session to the search.
class Fischerandom final : private SearchReporter {
 public:
  explicit Fischerandom(Game& game) : game_(game), engine_(game.fullEngine()) {
    setUp(std::string(StartPositionFen) + " 0 1");
    // The seats as the protocol left them: force mode, or the computer's side.
    force_ = game.whitePlayer.isHuman && game.blackPlayer.isHuman;
    engineSide_ = game.whitePlayer.isHuman ? full::BlackSide : full::WhiteSide;
  }

  FischerandomEnd run() {
    std::string text;
    for (;;) {
      const LineRead read = game_.readLine(text);
      if (read == LineRead::End) return FischerandomEnd::Quit;
      // An overlong line is dropped without a reply and the session goes on.
      if (read == LineRead::TooLong) continue;
      CommandLine line;
      if (!splitLine(text, line)) {
        say("Error (too many arguments): " + text);
        continue;
      }
      const std::string& c = line.command;
      if (c == "quit") return FischerandomEnd::Quit;
      if (c == "new") {
        // The session has kept its moves to itself, so the ordinary Game is reset before control
        // goes back to the caller.
        startNewGame(game_);
        return FischerandomEnd::New;
      }
      if (c == "variant") {
        if (line.args[0] == "normal") {
          startNewGame(game_);
          return FischerandomEnd::New;
        }
        if (line.args[0] == "fischerandom") {
          setUp(std::string(StartPositionFen) + " 0 1");
        } else {
          say("Error (unsupported variant): " + text);
        }
      } else if (c == "setboard") {
        const std::string fen = joined(line);
        // The FEN is tried on a scratch position first, so an illegal one leaves the current game
        // as it was.
        full::Position pos;
        if (pos.readFen(fen, true) != full::FenError::None) {
          say("tellusererror Illegal position");
        } else {
          setUp(fen);
        }
      } else if (c == "force" || c == "result") {
        force_ = true;
      } else if (c == "go") {
        force_ = false;
        engineSide_ = pos_.sideToMove();
        think();
      } else if (c == "playother") {
        force_ = false;
        // The engine takes the side that is not to move, so there is nothing to think about until
        // the opponent has moved.
        engineSide_ = pos_.sideToMove() ^ 1;
      } else if (c == "white" || c == "black") {
        force_ = true;
      } else if (c == "usermove") {
        userMove(line.args[0]);
      } else if (c == "undo") {
        takeBack(1);
      } else if (c == "remove") {
        // Two plies, so the same side is to move afterwards.
        takeBack(2);
      } else if (c == "ping") {
        // think() blocks this loop until its move is printed, so the pong comes after the output
        // of every earlier command.
        say("pong " + line.args[0]);
      } else if (c == "post" || c == "nopost") {
        post_ = c == "post";
      } else if (c == "time") {
        // The product is formed in 64 bits, as a number near the int limit would overflow when
        // scaled. "time 6000" becomes 60000 ms, and negative input counts as 0.
        clock().ownMs =
            std::max(readNumber(line.args[0]), 0) * std::int64_t{MillisecondsPerCentisecond};
      } else if (c == "otim") {
        clock().opponentMs =
            std::max(readNumber(line.args[0]), 0) * std::int64_t{MillisecondsPerCentisecond};
      } else if (c == "level") {
        level(line);
      } else if (c == "st") {
        // Stays in effect for later moves until a "level" command switches it off.
        clock().moveTimeMs =
            std::max(readNumber(line.args[0]), 0) * std::int64_t{MillisecondsPerSecond};
      } else if (c == "sd") {
        game_.fullComputer->setDepth(readNumber(line.args[0]));
      } else if (c == "memory") {
        game_.fullComputer->setHashMiB(readNumber(line.args[0]));
      } else if (c == "cores") {
        game_.fullComputer->setThreads(readNumber(line.args[0]));
      } else if (c == "xboard" || c == "protover" || c == "accepted" || c == "rejected" ||
                 c == "computer" || c == "random" || c == "easy" || c == "hard" || c == "name" ||
                 c == "rating" || c == "ics" || c == "?" || c == "bogus" || c == "draw" ||
                 c == ".") {
        // Nothing to do in this variant.
      } else if (line.argc == 0) {
        userMove(c);
      } else {
        say("Error (unknown command): " + c);
      }
    }
  }

 private:
  // Flushed at once, because the program at the other end of a pipe would otherwise wait for text
  // still in the buffer.
  void say(const std::string& text) { game_.out << text << '\n' << std::flush; }
  PlayerClock& clock() { return game_.fullComputer->clock(); }

  // Expects a FEN that can be read, as no error is reported from here. The old moves must be
  // cleared before replay(), which would apply them to the new position.
  void setUp(const std::string& fen) {
    start_.readFen(fen, true);
    played_.clear();
    replay();
  }

  // The game's position after its moves, and the keys before each.
  void replay() {
    // Starting over from start_ means a take-back only has to shorten played_.
    pos_ = start_;
    keys_.clear();
    for (const full::Move m : played_) {
      keys_.push_back(pos_.key());
      full::Position next;
      pos_.play(m, next);
      pos_ = next;
    }
  }

  void takeBack(int plies) {
    // Asking for more plies than were played changes nothing; the test also keeps the unsigned
    // subtraction below from wrapping round.
    if (static_cast<int>(played_.size()) < plies) return;
    played_.resize(played_.size() - static_cast<std::size_t>(plies));
    replay();
  }

  // Takes moves per session, base time and increment. "level 40 5:30 0.5" gives 40 moves, 5 * 60 +
  // 30 = 330 seconds or 330000 ms, and 500 ms. A base without a colon is whole minutes.
  void level(const CommandLine& line) {
    PlayerClock& c = clock();
    c.movesPerSession = std::max(readNumber(line.args[0]), 0);
    const std::string& base = line.args[1];
    const std::size_t colon = base.find(':');
    std::int64_t seconds =
        std::int64_t{std::max(readNumber(base.substr(0, colon)), 0)} * SecondsPerMinute;
    if (colon != std::string::npos) seconds += std::max(readNumber(base.substr(colon + 1)), 0);
    c.baseMs = seconds * MillisecondsPerSecond;
    // Read as a floating-point number because readNumber would cut 0.5 down to 0.
    c.incrementMs = static_cast<std::int64_t>(std::strtod(line.args[2].c_str(), nullptr) *
                                              MillisecondsPerSecond);
    if (c.incrementMs < 0) c.incrementMs = 0;
    // Cancels an earlier "st", and forgets the last reported time so that think() uses the new
    // base until "time" arrives.
    c.moveTimeMs = -1;
    c.ownMs = NoClock;
  }

  // O-O / O-O-O, or squares (castling also as the king taking its rook).
  full::Move moveOf(const std::string& word) const {
    full::MoveList legal;
    pos_.generateLegal(legal);
    const bool kingside = word == "O-O" || word == "0-0" || word == "o-o";
    const bool queenside = word == "O-O-O" || word == "0-0-0" || word == "o-o-o";
    for (int i = 0; i < legal.count; ++i) {
      const full::Move m = legal.moves[i];
      if (kingside || queenside) {
        // File 6 is the g-file, counted from 0. The comparison with kingside accepts that file for
        // O-O and any other for O-O-O.
        if (m.kind() == full::CastlingMove && (full::fileOfBit(m.to()) == 6) == kingside) return m;
        continue;
      }
      // In this form castling reads as the king taking its own rook. In Chess960 an ordinary king
      // step can end on the castling square, and this keeps the two apart.
      if (coordinateText(full::plainMoveIn(pos_, m, true)) == word) return m;
    }
    return full::Move();
  }

  // Needs pos_ as it stands before the move, so it has to be called before play().
  std::string textOf(full::Move m) const {
    if (m.kind() == full::CastlingMove) return full::fileOfBit(m.to()) == 6 ? "O-O" : "O-O-O";
    return coordinateText(full::plainMoveIn(pos_, m, false));
  }

  // Expects a legal move. The key is stored before the position advances, just as replay() does
  // it.
  void play(full::Move m) {
    played_.push_back(m);
    keys_.push_back(pos_.key());
    full::Position next;
    pos_.play(m, next);
    pos_ = next;
  }

  // The result when the game is over, else empty.
  std::string result() const {
    full::MoveList legal;
    pos_.generateLegal(legal);
    // Comes before the draw rules, so a mate delivered on the hundredth ply still wins. The side
    // to move is the one mated.
    if (legal.count == 0) {
      if (!pos_.inCheck()) return "1/2-1/2 {Stalemate}";
      return pos_.sideToMove() == full::WhiteSide ? "0-1 {Black mates}" : "1-0 {White mates}";
    }
    if (pos_.halfmoveClock() >= FiftyMovePlies) return "1/2-1/2 {Draw by fifty move rule}";
    if (pos_.insufficientMaterial()) return "1/2-1/2 {Insufficient material}";
    int seen = 0;
    // A position cannot recur across a capture or pawn move, which reset the clock. The second
    // bound is needed when a FEN starts with a clock above zero, for which no keys exist.
    const int reach = std::min<int>(pos_.halfmoveClock(), static_cast<int>(keys_.size()));
    // Steps by two, since only positions with the same side to move can match. After eight plies
    // of knights going out and back, keys_[4] and keys_[0] both match, so seen is 2 and this is
    // the third occurrence.
    for (int back = 2; back <= reach; back += 2)
      if (keys_[keys_.size() - static_cast<std::size_t>(back)] == pos_.key()) ++seen;
    if (seen >= 2) return "1/2-1/2 {Draw by repetition}";
    return "";
  }

  void userMove(const std::string& word) {
    const full::Move m = moveOf(word);
    if (m.isNone()) {
      say("Illegal move: " + word);
      return;
    }
    play(m);
    const std::string over = result();
    if (!over.empty()) {
      say(over);
      // Once the game is over, force mode keeps the engine from replying to further input.
      force_ = true;
      return;
    }
    if (!force_ && pos_.sideToMove() == engineSide_) think();
  }

  void think() {
    if (!result().empty()) return;
    SearchJob job;
    // The job's Board gets a position without castling rights; the real game travels in chess960
    // as the start FEN and the moves. Shredder notation names the rooks' files, so it is exact for
    // any start position.
    job.setUp.setFromFen(boardFen().c_str());
    job.root = job.setUp;
    job.chess960 = SearchJob::Chess960Game{start_.fen(full::CastlingNotation::Shredder), {}};
    // Each move is converted in the position it was played from, hence a second walk from the
    // start.
    full::Position walk = start_;
    for (const full::Move m : played_) {
      job.chess960->moves.push_back(full::plainMoveIn(walk, m, true));
      full::Position next;
      walk.play(m, next);
      walk = next;
    }
    SearchLimits& limits = job.limits;
    const int us = pos_.sideToMove() == full::WhiteSide ? 0 : 1;
    const PlayerClock& c = clock();
    // The last reported time counts first, then the base from "level". With neither, and no fixed
    // move time, the search is limited by depth.
    const std::int64_t left = c.ownMs != NoClock ? c.ownMs : c.baseMs;
    const bool timed = c.moveTimeMs >= 0 || left != NoClock;
    if (c.moveTimeMs >= 0) {
      limits.moveTime = c.moveTimeMs;
    } else if (left != NoClock) {
      limits.time[us] = left;
      limits.increment[us] = c.incrementMs;
      if (c.movesPerSession > 0) {
        // Two plies make one move per side. With 40 moves per session and 90 plies played, 45 % 40
        // = 5 moves are used and 35 remain; exactly 80 plies give a full 40 again.
        const int movesMade = static_cast<int>(played_.size()) / 2;
        limits.movesToGo = c.movesPerSession - movesMade % c.movesPerSession;
      }
    }
    if (!timed) limits.depth = game_.fullComputer->depth();
    limits.useBook = false;
    // Cleared so that a search reporting no move cannot leave the previous one to be played.
    best_ = PlainMove();
    engine_.service().start(std::move(job), *this);
    // best_ is written on the service's thread, so it may be read only after this wait.
    engine_.service().waitIdle();
    const full::Move m = full::legalMoveOf(pos_, best_, true);
    if (m.isNone()) return;
    say("move " + textOf(m));
    play(m);
    const std::string over = result();
    if (!over.empty()) {
      say(over);
      force_ = true;
    }
  }

  // The position for the Board, which keeps its side to move: no castling.
  std::string boardFen() const {
    std::string fen = pos_.fen();
    std::vector<std::string> fields;
    for (std::size_t at = 0; at != std::string::npos;) {
      const std::size_t space = fen.find(' ', at);
      fields.push_back(fen.substr(at, space == std::string::npos ? space : space - at));
      at = space == std::string::npos ? space : space + 1;
    }
    // Field 2 of a FEN, after the pieces and the side to move, holds the castling rights.
    fields[2] = "-";
    std::string out;
    for (const std::string& f : fields) out += (out.empty() ? "" : " ") + f;
    return out;
  }

  // SearchReporter: on the service's thread while think() waits.
  void progress(const SearchProgress& p) override {
    // Reading post_ from the other thread works because run(), which changes it, is held up in
    // think() meanwhile.
    if (post_ && !p.pv.empty()) game_.out << xboardThinkingLine(p) << '\n' << std::flush;
  }
  void bookMove(PlainMove) override {}
  void bestMove(PlainMove best, PlainMove) override { best_ = best; }

  Game& game_;
  FullEngine& engine_;
  full::Position start_, pos_;
  std::vector<full::Move> played_;
  std::vector<full::Key> keys_;
  bool force_ = false;
  int engineSide_ = full::BlackSide;
  bool post_ = false;
  PlainMove best_;
};

}  // namespace

// The game must have its full computer player, which the session uses without a test. Clock,
// depth, hash and thread settings are stored there and outlast the session.
FischerandomEnd playFischerandom(Game& game) {
  Fischerandom session(game);
  return session.run();
}

}  // namespace corvane
