#include "console/uci_session.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "board/board.h"
#include "board/types.h"
#include "console/game.h"
#include "console/uci.h"
#include "engine/full/backend.h"
#include "engine/full/bridge.h"
#include "engine/full/nnue/kernels.h"
#include "engine/full/nnue/network.h"
#include "engine/full/nnue/network_file.h"
#include "engine/full/parameters.h"
#include "engine/full/perft.h"
#include "engine/full/strength.h"
#include "engine/full/wdl.h"
#include "engine/search_backend.h"
#include "engine/search_service.h"
#include "game/computer_player.h"
#include "game/full_engine.h"
#include "notation/coordinate.h"
#include "notation/textline.h"

namespace corvane {

namespace {

constexpr int MaxMoveOverheadMs = 5000;
// EvalFile's name for the network the program carries.
constexpr const char* BuiltInNetwork = "<built-in>";
// Threads: every hardware thread, and never fewer than interfaces expect to offer.
constexpr int LeastThreadsOffered = 64;
int mostThreads() {
  // A machine with 8 threads still offers 64, and so does one where the library cannot tell and
  // returns 0. The clamp needs full::MaxThreads to be at least 64.
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), LeastThreadsOffered,
                    full::MaxThreads);
}

// The UCI session: reads commands, keeps the position and options for the
// next search, and words what the process's search service reports. Every
// line is written whole under a lock, since the service's worker writes too.
class UciSession final : private SearchReporter {
 public:
  // The engine starts as a new one would: full search, a clear table.
  explicit UciSession(Game& game)
      : game_(game),
        engine_(game.fullEngine()),
        service_(engine_.service()),
        full_(engine_.full()) {
    service_.stop();
    engine_.useClassic(false);
    full_.newGame();
  }
  // A running search stops and still answers here.
  ~UciSession() { service_.stop(); }

  void run() {
    // The "uci" that opened the session was already read at the prompt, so its answer is sent
    // before any input is read.
    handshake();
    std::string line;
    for (;;) {
      const LineRead read = readLine(game_.in, line);
      if (read == LineRead::End) return;
      if (read == LineRead::TooLong) {
        note("line too long (over " + std::to_string(MaxLineLength) + " characters); ignored");
        continue;
      }
      if (!handle(line)) return;
    }
  }

 private:
  // Flushed at each line, because an interface on a pipe would otherwise wait for text still in
  // the buffer.
  void say(const std::string& text) {
    std::lock_guard lock(outputMutex_);
    game_.out << text << '\n' << std::flush;
  }
  void note(const std::string& text) { say("info string " + text); }

  void handshake() {
    say("id name Corvane 1.1");
    say("id author the Corvane developers");
    note(full::netKernelsNote());
    say("option name OwnBook type check default true");
    say("option name Depth type spin default " + std::to_string(DefaultDepth) + " min " +
        std::to_string(MinDepthSetting) + " max " + std::to_string(MaxDepthSetting));
    say("option name Search type combo default Full var Full var Classic");
    say("option name Hash type spin default " + std::to_string(full::DefaultHashMiB) + " min " +
        std::to_string(full::MinHashMiB) + " max " + std::to_string(full::MaxHashMiB));
    say("option name Clear Hash type button");
    say("option name MultiPV type spin default 1 min 1 max " + std::to_string(full::MaxMultiPV));
    say("option name Move Overhead type spin default " + std::to_string(MoveOverhead.count()) +
        " min 0 max " + std::to_string(MaxMoveOverheadMs));
    say("option name Ponder type check default false");
    say("option name Threads type spin default 1 min 1 max " + std::to_string(mostThreads()));
    say("option name EvalFile type string default " + std::string(BuiltInNetwork));
    say("option name UCI_LimitStrength type check default false");
    say("option name UCI_ShowWDL type check default false");
    say("option name UCI_Elo type spin default " + std::to_string(full::DefaultStrengthElo) +
        " min " + std::to_string(full::MinStrengthElo) + " max " +
        std::to_string(full::MaxStrengthElo));
    say("option name UCI_Chess960 type check default false");
#ifdef CORVANE_TUNE
    for (const full::Parameter& p : full::tunableParameters()) {
      say(std::string("option name ") + p.name + " type spin default " +
          std::to_string(p.defaultValue) + " min " + std::to_string(p.min) + " max " +
          std::to_string(p.max));
    }
#endif
    say("uciok");
  }

  // False on "quit".
  bool handle(const std::string& line) {
    Words words = splitWords(line);
    if (words.empty()) return true;
    // An unknown word is skipped and the rest of the line read, as the protocol asks.
    std::size_t first = 0;
    while (first < words.size() && !isCommand(words[first])) ++first;
    if (first == words.size()) {
      note("unknown command " + quoted(words[0]));
      return true;
    }
    if (first > 0) {
      note("unknown command " + quoted(words[0]) + " skipped");
      words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(first));
    }
    const std::string& command = words[0];
    if (command == "quit") return false;
    if (command == "uci") {
      handshake();
    } else if (command == "isready") {
      say("readyok");
    } else if (command == "ponderhit") {
      service_.ponderHit();
    } else if (command == "setoption") {
      setOption(words);
    } else if (command == "ucinewgame") {
      service_.stop();
      full_.newGame();
      setStart();
    } else if (command == "position") {
      setPosition(words);
    } else if (command == "go") {
      go(words);
    } else if (command == "stop") {
      service_.stop();
#ifdef CORVANE_TUNE
    } else if (command == "spsa") {
      // The tuner's parameter lines, with the values the options hold now.
      for (const full::Parameter& p : full::tunableParameters()) say(full::tunerLine(p));
#endif
    } else if (command == "d") {
      showPosition();
    } else if (command == "eval") {
      showEvaluation();
    }
    return true;
  }

  static bool isCommand(const std::string& word) {
    static constexpr std::string_view Commands[] = {
        "uci", "isready", "debug",     "register", "setoption", "ucinewgame", "position",
        "go",  "stop",    "ponderhit", "quit",     "d",         "eval"};
#ifdef CORVANE_TUNE
    if (word == "spsa") return true;
#endif
    return std::find(std::begin(Commands), std::end(Commands), word) != std::end(Commands);
  }

  void setOption(const Words& words) {
    // setoption name <words> [value <words>]; names are compared without case.
    std::string name, value;
    bool inValue = false, hasValue = false;
    if (words.size() < 3 || words[1] != "name") {
      note("setoption needs: setoption name <option> [value <value>]");
      return;
    }
    for (std::size_t i = 2; i < words.size(); ++i) {
      if (!inValue && words[i] == "value") {
        inValue = hasValue = true;
        continue;
      }
      std::string& into = inValue ? value : name;
      if (!into.empty()) into += ' ';
      into += words[i];
    }
    const std::string key = lowerCase(name);
    const auto number = [&](std::int64_t low, std::int64_t high, std::int64_t& into) {
      const std::optional<std::int64_t> v = hasValue ? parseWholeNumber(value) : std::nullopt;
      if (v && *v >= low && *v <= high) {
        into = *v;
        return true;
      }
      note(name + " takes a number from " + std::to_string(low) + " to " + std::to_string(high) +
           ", not " + quoted(value));
      return false;
    };
    // A check option's value; the message names the option as the handshake does.
    const auto check = [&](const char* shown, bool& into) {
      const std::string v = lowerCase(value);
      if (v == "true" || v == "false") {
        into = v == "true";
        return true;
      }
      note(std::string(shown) + " takes true or false, not " + quoted(value));
      return false;
    };
    if (key == "search") {
      const std::string v = lowerCase(value);
      if (v == "classic" && chess960_) {
        note(
            "Search: the classic search plays standard chess only; set UCI_Chess960 to false "
            "first");
      } else if (v == "full" || v == "classic") {
        service_.stop();
        classic_ = v == "classic";
        engine_.useClassic(classic_);
      } else {
        note("Search takes Full or Classic, not " + quoted(value));
      }
    } else if (key == "hash") {
      std::int64_t mib = 0;
      if (number(full::MinHashMiB, full::MaxHashMiB, mib)) {
        service_.stop();
        full_.setHashMiB(static_cast<int>(mib));
      }
    } else if (key == "clear hash") {
      service_.stop();
      full_.clearHash();
    } else if (key == "multipv") {
      std::int64_t lines = 0;
      if (number(1, full::MaxMultiPV, lines)) multiPV_ = static_cast<int>(lines);
    } else if (key == "move overhead") {
      std::int64_t ms = 0;
      if (number(0, MaxMoveOverheadMs, ms)) {
        service_.stop();
        full_.setMoveOverhead(milliseconds(ms));
      }
    } else if (key == "threads") {
      std::int64_t count = 0;
      if (number(1, mostThreads(), count)) {
        service_.stop();
        full_.setThreads(static_cast<int>(count));
      }
    } else if (key == "ponder") {
      bool ponder = false;  // understood either way: go ponder is always served
      check("Ponder", ponder);
    } else if (key == "uci_limitstrength") {
      bool limit = false;
      if (check("UCI_LimitStrength", limit)) {
        service_.stop();
        limitStrength_ = limit;
        full_.setStrength(limitStrength_ ? std::optional<int>(elo_) : std::nullopt);
      }
    } else if (key == "uci_elo") {
      std::int64_t elo = 0;
      if (number(full::MinStrengthElo, full::MaxStrengthElo, elo)) {
        service_.stop();
        elo_ = static_cast<int>(elo);
        if (limitStrength_) full_.setStrength(elo_);
      }
    } else if (key == "evalfile") {
      // A file that cannot be used leaves the network as it was.
      std::string error;
      std::shared_ptr<const full::NetworkWeights> net;
      if (value.empty() || value == BuiltInNetwork || (net = full::loadNetworkFile(value, error))) {
        service_.stop();
        full_.setNetwork(net);
        network_ = net;
        note("EvalFile: the network in use is " + (net ? value : std::string(BuiltInNetwork)));
      } else {
        note("EvalFile: " + error + "; the network in use stays");
      }
    } else if (key == "uci_chess960") {
      bool on = false;
      if (!check("UCI_Chess960", on) || on == chess960_) return;
      if (on && classic_) {
        note(
            "UCI_Chess960: the classic search plays standard chess only; set Search to Full "
            "first");
        return;
      }
      service_.stop();
      chess960_ = on;
      // Castling is written anew: the position starts again in the new notation.
      setStart();
    } else if (key == "uci_showwdl") {
      check("UCI_ShowWDL", showWdl_);
    } else if (key == "ownbook") {
      check("OwnBook", ownBook_);
    } else if (key == "depth") {
      const std::optional<std::int64_t> depth = hasValue ? parseWholeNumber(value) : std::nullopt;
      if (depth && *depth >= MinDepthSetting && *depth <= MaxDepthSetting) {
        depthOption_ = static_cast<int>(*depth);
      } else {
        note("Depth takes a number from " + std::to_string(MinDepthSetting) + " to " +
             std::to_string(MaxDepthSetting) + ", not " + quoted(value) + "; it stays " +
             std::to_string(depthOption_));
      }
#ifdef CORVANE_TUNE
    } else if (const full::Parameter* p = full::findParameter(name)) {
      std::int64_t v = 0;
      if (number(p->min, p->max, v)) {
        service_.stop();  // the search reads the numbers without a lock
        *p->value = static_cast<int>(v);
      }
#endif
    } else {
      note("no option named " + quoted(name));
    }
  }

  void setStart() {
    setUp_ = startPosition();
    moves_.clear();
    root_ = playedFrom(setUp_, {});
    game960_.reset();
    if (chess960_) game960_ = readChess960Position({"position", "startpos"}).game;
    hasPosition_ = true;
  }

  void setPosition(const Words& words) {
    if (chess960_) {
      Chess960Reading reading = readChess960Position(words);
      for (const std::string& text : reading.notes) note(text);
      if (reading.outcome == PositionOutcome::Unchanged) return;
      hasPosition_ = true;
      game960_ = std::move(reading.game);
      setUp_ = reading.root;
      moves_.clear();
      root_ = reading.root;
      return;
    }
    Board board;
    PositionReading reading = readPosition(words, board);
    for (const std::string& text : reading.notes) note(text);
    if (reading.outcome == PositionOutcome::Unchanged) return;
    hasPosition_ = reading.outcome == PositionOutcome::Set;
    setUp_ = reading.setUp;
    moves_ = std::move(reading.moves);
    root_ = board;
  }

  void go(const Words& words) {
    service_.stop();
    if (words.size() >= 2 && words[1] == "perft") {
      countLeaves(words);
      return;
    }
    GoRequest request = parseGo(words);
    for (const std::string& problem : request.problems) note("go: " + problem + "; ignored");
    if (request.searchMoves && hasPosition_) {
      Board board = root_;
      for (const std::string& word : request.searchMoveWords) {
        const Move m = parseUciMove(word, board);
        if (m.isNone())
          note("go: searchmoves: " + quoted(word) + " is no legal move here; ignored");
        else
          request.limits.searchMoves.push_back(plainOf(m));
      }
      if (request.limits.searchMoves.empty())
        note("go: searchmoves names no legal move; every move is searched");
      else if (classic_)
        note("go: searchmoves is for Search Full; the classic search searches every move");
    }
    if (!hasPosition_) {
      note("no position is set: send position first");
      bestMove(PlainMove(), PlainMove());
      return;
    }
    SearchJob job{setUp_, moves_, root_, request.limits, game960_};
    SearchLimits& limits = job.limits;
    const int us = SearchLimits::clockIndex(job.sideToMove());
    const bool limited = limits.depth > 0 || limits.mate > 0 || limits.nodes >= 0 ||
                         limits.moveTime >= 0 || limits.time[us] != NoClock || limits.infinite;
    // A bare "go" searches to the Depth option, as "sd" then "go" would.
    if (!limited) limits.depth = depthOption_;
    // The fixed search has its own deepest depth.
    if (classic_) {
      limits.depth = std::min(limits.depth, MaxSearchPly);
      limits.mate = std::min(limits.mate, MaxSearchPly);
    } else {
      limits.multiPV = multiPV_;
    }
    // The book is of standard chess.
    limits.useBook = ownBook_ && !chess960_;
    // The full search numbers its lines always; the fixed one only with several.
    numberLines_ = !classic_ || limits.multiPV > 1;
    wdlMaterial_ = -1;
    if (showWdl_) {
      const std::string fen = root_.toFen();
      wdlMaterial_ = full::wdlMaterial(fen.substr(0, fen.find(' ')));
    }
    service_.start(std::move(job), *this);
  }

  // SearchReporter: on the service's worker thread.
  void progress(const SearchProgress& p) override { say(infoLine(p, numberLines_, wdlMaterial_)); }

  // "d": the board as white sees it, its FEN and the full position's key.
  void showPosition() {
    if (!hasPosition_) {
      note("no position is set: send position first");
      return;
    }
    const std::string fen = root_.toFen();
    std::string rows = " +---+---+---+---+---+---+---+---+\n";
    std::string text = rows;
    int rank = 8;
    std::string row = " |";
    for (const char c : fen.substr(0, fen.find(' '))) {
      if (c == '/') {
        text += row + " " + std::to_string(rank--) + "\n" + rows;
        row = " |";
      } else if (c >= '1' && c <= '8') {
        for (int i = 0; i < c - '0'; ++i) row += "   |";
      } else {
        row += std::string(" ") + c + " |";
      }
    }
    text += row + " " + std::to_string(rank) + "\n" + rows + "   a   b   c   d   e   f   g   h\n";
    full::Position pos;
    char key[17] = "";
    if (full::positionOf(root_, pos))
      std::snprintf(key, sizeof key, "%016llX", static_cast<unsigned long long>(pos.key()));
    say(text + "\nFen: " + fen + "\nKey: " + key);
  }

  // "eval": the network's score of the position, without a search.
  void showEvaluation() {
    full::Position pos;
    if (!hasPosition_ || !full::positionOf(root_, pos)) {
      note("no position is set: send position first");
      return;
    }
    const int score = (network_ ? full::Network(*network_) : full::Network()).evaluate(pos);
    const int white = pos.sideToMove() == full::WhiteSide ? score : -score;
    say("info string eval " + std::to_string(score) + " cp for the side to move (" +
        std::to_string(white) + " cp for white), the network's score without a search");
  }

  // "go perft N": the leaves under each move, then the total, from the full
  // position's own moves.
  void countLeaves(const Words& words) {
    constexpr int DeepestPerft = 10;
    const std::optional<std::int64_t> depth =
        words.size() == 3 ? parseWholeNumber(words[2]) : std::nullopt;
    full::Position pos;
    if (!depth || *depth < 1 || *depth > DeepestPerft) {
      note("go perft takes a depth from 1 to " + std::to_string(DeepestPerft));
      return;
    }
    if (!hasPosition_ || !full::positionOf(root_, pos)) {
      note("no position is set: send position first");
      return;
    }
    full::MoveList legal;
    pos.generateLegal(legal);
    std::uint64_t total = 0;
    std::string text;
    for (int i = 0; i < legal.count; ++i) {
      full::Position next;
      pos.play(legal.moves[i], next);
      const std::uint64_t leaves = full::perft(next, static_cast<int>(*depth) - 1);
      total += leaves;
      text +=
          coordinateText(full::plainMove(legal.moves[i])) + ": " + std::to_string(leaves) + "\n";
    }
    say(text + "\nNodes searched: " + std::to_string(total));
  }
  void bookMove(PlainMove move) override { note("book move " + coordinateText(move)); }
  void bestMove(PlainMove best, PlainMove ponder) override { say(bestMoveLine(best, ponder)); }

  Game& game_;
  std::mutex outputMutex_;
  // The main thread's: the position and options the next "go" uses.
  Board setUp_ = startPosition();
  std::vector<Move> moves_;
  Board root_ = playedFrom(startPosition(), {});  // setUp_ with moves_ played, once per position
  bool hasPosition_ = true;
  bool chess960_ = false;
  // With UCI_Chess960: the game the full search plays (setUp_ and root_ then
  // stand only for the side to move).
  std::optional<SearchJob::Chess960Game> game960_;
  bool ownBook_ = true;
  int depthOption_ = DefaultDepth;
  bool numberLines_ = false;  // the running search's lines carry multipv; set before it starts
  int multiPV_ = 1;
  bool classic_ = false;
  bool limitStrength_ = false;
  bool showWdl_ = false;
  std::shared_ptr<const full::NetworkWeights> network_;  // EvalFile's; null: the built-in one
  int wdlMaterial_ = -1;  // the running search's root for wdl, -1: none; set before it starts
  int elo_ = full::DefaultStrengthElo;
  FullEngine& engine_;
  SearchService& service_;
  full::Backend& full_;
};

}  // namespace

void enterUciMode(Game& game, const CommandLine&) {
  // The prompt before "uci" has no line end; the protocol's lines start afresh.
  game.out << '\n' << std::flush;
  UciSession session(game);
  session.run();
  // The session ended as the protocol ends one (quit or the end of input):
  // the program exits 0, unlike a console session.
  game.spokeUci = true;
}

}  // namespace corvane
