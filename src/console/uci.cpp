#include "console/uci.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "board/board.h"
#include "board/types.h"
#include "console/game.h"
#include "engine/deepening.h"
#include "engine/engine.h"
#include "engine/evaluate.h"
#include "notation/coordinate.h"
#include "notation/textline.h"

namespace corvane {

namespace {

using Words = std::vector<std::string>;

constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr int CentipawnsPerPawn = 100;
constexpr std::int64_t MicrosPerMilli = 1000;
constexpr std::int64_t MillisPerSecond = 1000;

Words splitWords(const std::string& line) {
  Words words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string lowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// A whole decimal number, or false (no sign but '-', nothing after the digits).
bool readInteger(const std::string& word, std::int64_t& value) {
  if (word.empty() || word.size() > 18) return false;
  std::size_t i = word[0] == '-' ? 1 : 0;
  if (i == word.size()) return false;
  std::int64_t v = 0;
  for (; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
    v = v * 10 + (word[i] - '0');
  }
  value = word[0] == '-' ? -v : v;
  return true;
}

// Input quoted back in an info string: its control bytes written as \xHH and a
// long one cut short, so that no line the interface reads carries them.
std::string quoted(const std::string& text) {
  constexpr std::size_t MaxQuoted = 120;  // a whole FEN fits
  std::string shown = visibleText(text);
  if (shown.size() > MaxQuoted) shown = shown.substr(0, MaxQuoted) + "...";
  return "'" + shown + "'";
}

// The legal move a UCI word names: from- and to-square, and a promotion's
// piece letter, which a promotion needs and no other move may have.
Move parseUciMove(const std::string& word, Board& board) {
  if (word.size() != 4 && word.size() != 5) return Move();
  if (word[0] < 'a' || word[0] > 'h' || word[2] < 'a' || word[2] > 'h') return Move();
  if (word[1] < '1' || word[1] > '8' || word[3] < '1' || word[3] > '8') return Move();
  if (word.size() == 5 && std::string_view("qrbn").find(word[4]) == std::string_view::npos)
    return Move();
  const Move m = parseCoordinateMove(word.c_str(), board);
  if (m.isNone() || m.isPromotion() != (word.size() == 5)) return Move();
  return m;
}

const char* fenProblem(FenResult result) {
  switch (result) {
    case FenBadChar:
      return "a character that is no piece, digit or '/'";
    case FenBadKings:
      return "each side needs exactly one king";
    case FenBadSide:
      return "the side to move must be w or b";
    default:
      return "malformed, or the side not to move is in check";
  }
}

constexpr std::int64_t NotGiven = std::numeric_limits<std::int64_t>::min();

// What "go" asked for.
struct GoRequest {
  int depth = 0;                                // 0: not given
  int mate = 0;                                 // 0: not given
  std::int64_t nodes = -1;                      // -1: not given
  std::int64_t moveTime = -1;                   // -1: not given
  std::int64_t time[2] = {NotGiven, NotGiven};  // [0] white, [1] black; may be negative
  std::int64_t increment[2] = {0, 0};
  int movesToGo = 0;
  bool infinite = false;
  bool ponder = false;
  bool searchMoves = false;
  std::vector<std::string> problems;
};

GoRequest parseGo(const Words& words) {
  GoRequest go;
  const auto number = [&](std::size_t& i, std::int64_t& into, std::int64_t low, std::int64_t high) {
    const std::string& key = words[i];
    std::int64_t value = 0;
    if (i + 1 < words.size() && readInteger(words[i + 1], value)) {
      into = std::clamp(value, low, high);
      ++i;
    } else {
      go.problems.push_back(key + " needs a number");
    }
  };
  constexpr std::int64_t Far = std::int64_t{1} << 50;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    std::int64_t value = 0;
    if (w == "depth") {
      value = go.depth;
      number(i, value, MinDepth, MaxDepth);
      go.depth = static_cast<int>(value);
    } else if (w == "mate") {
      value = go.mate;
      number(i, value, 1, MaxDepth);
      go.mate = static_cast<int>(value);
    } else if (w == "nodes") {
      number(i, go.nodes, 0, Far);
    } else if (w == "movetime") {
      number(i, go.moveTime, 0, Far);
    } else if (w == "wtime") {
      number(i, go.time[0], -Far, Far);
    } else if (w == "btime") {
      number(i, go.time[1], -Far, Far);
    } else if (w == "winc") {
      number(i, go.increment[0], -Far, Far);
    } else if (w == "binc") {
      number(i, go.increment[1], -Far, Far);
    } else if (w == "movestogo") {
      value = go.movesToGo;
      number(i, value, 1, 1000);
      go.movesToGo = static_cast<int>(value);
    } else if (w == "infinite") {
      go.infinite = true;
    } else if (w == "ponder") {
      go.ponder = true;
    } else if (w == "searchmoves") {
      go.searchMoves = true;
      // Its moves run to the next keyword.
      while (i + 1 < words.size() && words[i + 1].size() >= 4 && words[i + 1][1] >= '1' &&
             words[i + 1][1] <= '8')
        ++i;
    } else {
      go.problems.push_back("unknown word " + quoted(w));
    }
  }
  return go;
}

// The UCI protocol's form. The game flow never plays on the record in this
// mode (the interface keeps the game), so of its dialogue only the computer's
// answer has words; every line is written whole under a lock, since the search
// thread writes too.
class UciForm final : public Form {
 public:
  using Form::Form;

  void line(const std::string& text) {
    std::lock_guard lock(mutex_);
    game_.out << text << '\n' << std::flush;
  }

  void notice(Notice) override {}
  void chatter(std::string_view) override {}
  void showBoard(const Board&) override {}
  bool asksSetupQuestions() const override { return false; }
  bool takesProtocolCommands() const override { return false; }
  void movePlaying() override {}
  void positionChanged(const Board&) override {}
  void gameEnded(GameEnd) override {}
  bool recordFull(bool) override { return false; }
  void undoingMove() override {}
  void takingBackTwoMoves() override {}
  bool askDraw(int) override { return false; }
  void computerAnswersDraw(bool) override {}
  void thinking() override {}
  void thought(int, std::int64_t) override {}
  // The null move is the protocol's 0000.
  void computerMoved(Move move) override {
    line("bestmove " + (move ? coordinateText(move) : "0000"));
  }
  bool continueComputerGame() override { return true; }
  void hint(Move) override {}

 private:
  std::mutex mutex_;
};

// One search as the worker runs it.
struct SearchJob {
  Board root;
  DeepeningPlan plan;  // the deadlines point into the session
  bool useBook = true;
  bool infinite = false;  // the answer waits for "stop"
  bool ponder = false;    // the answer waits for "stop" or "ponderhit"
  bool timed = false;     // a clock or movetime applies (after ponderhit when pondering)
  TimeBudget budget;
};

class UciSession {
 public:
  explicit UciSession(Game& game) : game_(game), form_(takeOver(game)) {
    position_.setFromFen(StartFen);
    worker_ = std::thread([this] { workerLoop(); });
    alarm_ = std::thread([this] { alarmLoop(); });
  }
  ~UciSession() {
    stopSearch();
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    alarmWake_.notify_all();
    worker_.join();
    alarm_.join();
  }
  UciSession(const UciSession&) = delete;
  UciSession& operator=(const UciSession&) = delete;

  void run() {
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
  // The game keeps the form for the rest of the run.
  static UciForm& takeOver(Game& game) {
    auto form = std::make_unique<UciForm>(game);
    UciForm& kept = *form;
    game.takeOver(std::move(form));
    return kept;
  }

  void say(const std::string& line) { form_.line(line); }
  void note(const std::string& text) { say("info string " + text); }

  void handshake() {
    say("id name Corvane 1.1");
    say("id author the Corvane developers");
    say("option name OwnBook type check default true");
    say("option name Depth type spin default " + std::to_string(DefaultDepth) + " min " +
        std::to_string(MinDepth) + " max " + std::to_string(MaxDepth));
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
    } else if (command == "debug" || command == "register" || command == "ponderhit") {
      if (command == "ponderhit") ponderHit();
    } else if (command == "setoption") {
      setOption(words);
    } else if (command == "ucinewgame") {
      position_.setFromFen(StartFen);
      hasPosition_ = true;
    } else if (command == "position") {
      setPosition(words);
    } else if (command == "go") {
      go(words);
    } else if (command == "stop") {
      stopSearch();
    }
    return true;
  }

  static bool isCommand(const std::string& word) {
    static constexpr std::string_view Commands[] = {
        "uci",      "isready", "debug", "register",  "setoption", "ucinewgame",
        "position", "go",      "stop",  "ponderhit", "quit"};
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
    if (key == "ownbook") {
      const std::string v = lowerCase(value);
      if (v == "true" || v == "false") {
        ownBook_ = v == "true";
      } else {
        note("OwnBook takes true or false, not " + quoted(value));
      }
    } else if (key == "depth") {
      std::int64_t depth = 0;
      if (hasValue && readInteger(value, depth) && depth >= MinDepth && depth <= MaxDepth) {
        depthOption_ = static_cast<int>(depth);
      } else {
        note("Depth takes a number from " + std::to_string(MinDepth) + " to " +
             std::to_string(MaxDepth) + ", not " + quoted(value) + "; it stays " +
             std::to_string(depthOption_));
      }
    } else {
      note("no option named " + quoted(name));
    }
  }

  void setPosition(const Words& words) {
    const PositionReading reading = readPosition(words, position_);
    for (const std::string& text : reading.notes) note(text);
    if (reading.outcome != PositionOutcome::Unchanged)
      hasPosition_ = reading.outcome == PositionOutcome::Set;
  }

  void go(const Words& words) {
    stopSearch();
    GoRequest request = parseGo(words);
    for (const std::string& problem : request.problems) note("go: " + problem + "; ignored");
    if (request.searchMoves) note("go: searchmoves is not supported; every move is searched");
    if (!hasPosition_) {
      note("no position is set: send position first");
      form_.computerMoved(Move());
      return;
    }
    SearchJob job;
    job.root = position_;
    job.useBook = ownBook_;
    job.infinite = request.infinite;
    job.ponder = request.ponder;
    const int us = position_.sideToMove == Black ? 1 : 0;
    // A clock already below zero still asks for a move at once.
    const bool clock = request.time[us] != NotGiven;
    const bool limited = request.depth > 0 || request.mate > 0 || request.nodes >= 0 ||
                         request.moveTime >= 0 || clock || request.infinite;
    // A bare "go" searches to the Depth option, as "sd" then "go" would.
    job.plan.maxDepth = limited ? MaxDepth : depthOption_;
    if (request.depth > 0) job.plan.maxDepth = request.depth;
    if (request.mate > 0) job.plan.maxDepth = std::min(job.plan.maxDepth, 2 * request.mate);
    // A depth asked for is searched whole; otherwise a mate found is the answer.
    job.plan.stopAtMate = request.depth == 0 && limited;
    if (request.nodes >= 0) job.plan.nodeLimit = request.nodes;
    if (!request.infinite && (clock || request.moveTime >= 0)) {
      job.timed = true;
      job.budget.softMs = job.budget.hardMs = NoDeadline;
      if (clock)
        job.budget = clockBudget(request.time[us], request.increment[us], request.movesToGo);
      if (request.moveTime >= 0) {
        const std::int64_t stopMs = moveTimeStopMs(request.moveTime);
        job.budget.hardMs = std::min(job.budget.hardMs, stopMs);
        job.budget.softMs = std::min(job.budget.softMs, stopMs);
      }
    }
    job.plan.softDeadline = &softDeadline_;
    job.plan.hardDeadline = &hardDeadline_;
    {
      std::lock_guard lock(mutex_);
      stop_.store(false);
      pondering_ = job.ponder;
      infinite_ = job.infinite;
      holding_ = job.infinite || job.ponder;
      softDeadline_.store(NoDeadline);
      hardDeadline_.store(NoDeadline);
      if (job.timed && !job.ponder) startClock(job.budget);
      job_ = job;
      budget_ = job.budget;
      timed_ = job.timed;
      searching_ = true;
    }
    wake_.notify_all();
    alarmWake_.notify_all();
  }

  // Under mutex_: the deadlines of a timed search, from now.
  void startClock(const TimeBudget& budget) {
    const std::int64_t now = clockMicros(SearchClock::now());
    const auto at = [now](std::int64_t ms) {
      return ms == NoDeadline ? NoDeadline : now + ms * MicrosPerMilli;
    };
    softDeadline_.store(at(budget.softMs));
    hardDeadline_.store(at(budget.hardMs));
  }

  void ponderHit() {
    {
      std::lock_guard lock(mutex_);
      if (!searching_ || !pondering_) return;
      pondering_ = false;
      holding_ = infinite_;
      if (timed_) startClock(budget_);
    }
    wake_.notify_all();
    alarmWake_.notify_all();
  }

  // Stops a running search and waits for its answer.
  void stopSearch() {
    std::unique_lock lock(mutex_);
    if (!searching_) return;
    stop_.store(true);
    holding_ = false;
    wake_.notify_all();
    idle_.wait(lock, [this] { return !searching_; });
  }

  void workerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return quit_ || job_.has_value(); });
      if (!job_.has_value()) return;
      const SearchJob job = *job_;
      job_.reset();
      lock.unlock();
      const Move answer = search(job);
      lock.lock();
      // The answer of a held search waits for "stop" (or "ponderhit").
      wake_.wait(lock, [this] { return quit_ || !holding_; });
      form_.computerMoved(answer);
      searching_ = false;
      softDeadline_.store(NoDeadline);
      hardDeadline_.store(NoDeadline);
      idle_.notify_all();
    }
  }

  // Raises the stop flag when a timed search reaches its hard deadline.
  void alarmLoop() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
      const std::int64_t deadline = hardDeadline_.load();
      if (!searching_ || deadline == NoDeadline) {
        alarmWake_.wait(lock);
        continue;
      }
      const SearchClock::time_point when{std::chrono::microseconds(deadline)};
      alarmWake_.wait_until(lock, when);
      if (searching_ && hardDeadline_.load() == deadline &&
          clockMicros(SearchClock::now()) >= deadline) {
        stop_.store(true);
        hardDeadline_.store(NoDeadline);
      }
    }
  }

  // The worker's side: the book or the deepening, with an info line per depth.
  // Returns the move to answer (none when there is no legal move).
  Move search(const SearchJob& job) {
    Engine& engine = *game_.engine;
    Board& board = game_.board;
    board = job.root;
    if (job.useBook && !job.infinite && !job.ponder) {
      const Move book = engine.bookMove(job.root.sideToMove);
      if (book) {
        note("book move " + coordinateText(book));
        return book;
      }
    }
    const DepthResult result = deepen(engine, board, job.root, job.plan, stop_,
                                      [this](const DepthResult& depth) { say(infoLine(depth)); });
    if (result.depth == 0) {
      say(result.score == MatedScore ? "info depth 0 score mate 0" : "info depth 0 score cp 0");
      return Move();
    }
    return result.move;
  }

  static std::string infoLine(const DepthResult& d) {
    const std::int64_t ms = d.micros / MicrosPerMilli;
    const std::int64_t nps =
        d.nodes * MillisPerSecond * MicrosPerMilli / std::max<std::int64_t>(d.micros, 1);
    std::string score =
        d.mateIn != 0 ? "mate " + std::to_string(d.mateIn)
                      : "cp " + std::to_string(d.score * CentipawnsPerPawn / pieceValue[Pawn]);
    return "info depth " + std::to_string(d.depth) + " score " + score + " nodes " +
           std::to_string(d.nodes) + " nps " + std::to_string(nps) + " time " + std::to_string(ms) +
           " pv " + coordinateText(d.move);
  }

  Game& game_;
  UciForm& form_;
  // The main thread's: the position and options the next "go" uses.
  Board position_;
  bool hasPosition_ = true;
  bool ownBook_ = true;
  int depthOption_ = DefaultDepth;

  std::mutex mutex_;                   // guards what follows, up to the threads
  std::condition_variable wake_;       // the worker: a job, quit, or a held answer released
  std::condition_variable idle_;       // the main thread: the search has answered
  std::condition_variable alarmWake_;  // the alarm: a new deadline, or quit
  std::optional<SearchJob> job_;
  bool searching_ = false;  // from "go" until its bestmove is written
  bool holding_ = false;
  bool pondering_ = false;
  bool infinite_ = false;
  bool timed_ = false;
  TimeBudget budget_;
  bool quit_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<std::int64_t> softDeadline_{NoDeadline};
  std::atomic<std::int64_t> hardDeadline_{NoDeadline};
  std::thread worker_;
  std::thread alarm_;
};

}  // namespace

PositionReading readPosition(const std::vector<std::string>& words, Board& board) {
  PositionReading reading;
  std::size_t i = 1;
  Board set;
  if (i < words.size() && words[i] == "startpos") {
    set.setFromFen(StartFen);
    ++i;
  } else if (i < words.size() && words[i] == "fen") {
    std::string fen;
    for (++i; i < words.size() && words[i] != "moves"; ++i)
      fen += (fen.empty() ? "" : " ") + words[i];
    const FenResult result = set.setFromFen(fen.c_str());
    if (result != FenOk) {
      reading.outcome = PositionOutcome::Cleared;
      reading.notes.push_back("invalid FEN " + quoted(fen) + " (" + fenProblem(result) +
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
  for (++i; i < words.size(); ++i) {
    const Move m = parseUciMove(words[i], set);
    if (m.isNone()) {
      reading.notes.push_back("illegal move " + quoted(words[i]) +
                              " in position: it and the moves after it are ignored");
      break;
    }
    set.makeMove(m);
    set.toggleSide();
  }
  // Nothing unmakes past the set-up, so the undo stacks start again here.
  set.repairSetUp();
  board = set;
  return reading;
}

void enterUciMode(Game& game, const CommandLine&) {
  // The prompt before "uci" has no line end; the protocol's lines start afresh.
  game.out << '\n' << std::flush;
  UciSession session(game);
  session.run();
}

}  // namespace corvane
