// The search service in-process: held answers, stop at any moment, ponderhit,
// a new job and the end of the service in the middle of a search, the alarm,
// and the fixed-depth search as its backend. Run under ThreadSanitizer too
// (tools/tsan-tests.sh).
#include "engine/search_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "engine/book/book.h"
#include "engine/classic/backend.h"
#include "engine/classic/fixed_depth_search.h"
#include "notation/coordinate.h"
#include "support/book.h"
#include "support/positions.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::boardFrom;

const char* const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// Everything reported, in order, as text: "depth N", "book e2e4", "best e2e4".
class Recorder final : public SearchReporter {
 public:
  void progress(const SearchProgress& p) override {
    add("depth " + std::to_string(p.depth) + (p.pv.empty() ? "" : " " + coordinateText(p.pv[0])));
  }
  void bookMove(PlainMove m) override { add("book " + coordinateText(m)); }
  void bestMove(PlainMove best, PlainMove) override {
    add("best " + (best ? coordinateText(best) : "0000"));
  }

  std::vector<std::string> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  int bestMoves() {
    int n = 0;
    for (const std::string& e : events()) n += e.rfind("best ", 0) == 0;
    return n;
  }
  // Waits until count events are in; false on timeout.
  bool waitFor(std::size_t count, std::chrono::milliseconds timeout = 10s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return events_.size() >= count; });
  }

 private:
  void add(const std::string& event) {
    {
      std::lock_guard lock(mutex_);
      events_.push_back(event);
    }
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
};

// Reports depth 1 with e2e4, then either returns or runs until stopped; keeps
// what the control showed when it ended.
class ScriptedBackend final : public SearchBackend {
 public:
  bool untilStopped = true;
  std::atomic<int> runs{0};
  std::atomic<SearchClock::time_point> softAtEnd{};
  std::atomic<SearchClock::time_point> hardAtEnd{};

  SearchOutcome run(const SearchJob& job, const SearchControl& control,
                    SearchReporter& reporter) override {
    ++runs;
    Board root = job.root;
    const PlainMove move = plainOf(parseCoordinateMove("e2e4", root));
    SearchProgress p;
    p.depth = 1;
    p.pv = std::span<const PlainMove>(&move, 1);
    reporter.progress(p);
    while (untilStopped && !control.stopped()) std::this_thread::sleep_for(100us);
    softAtEnd = control.softDeadline.load();
    hardAtEnd = control.hardDeadline.load();
    return {move, PlainMove()};
  }
};

SearchJob jobAt(const char* fen, const char* move = nullptr) {
  SearchJob job;
  job.setUp = boardFrom(fen);
  if (move) job.moves.push_back(parseCoordinateMove(move, job.setUp));
  job.root = playedFrom(job.setUp, job.moves);
  return job;
}

// A book of one entry: move (coordinates) in the position of fen.
OpeningBook bookOf(const char* fen, const char* move) {
  Board board = boardFrom(fen);
  OpeningBook book;
  testing::loadOneEntry(book, board, parseCoordinateMove(move, board));
  return book;
}

TEST(SearchService, TheBookAnswersBeforeAnyBackendButNeverForAHeldSearch) {
  const OpeningBook book = bookOf(kStart, "d2d4");
  ScriptedBackend backend;
  backend.untilStopped = false;
  Recorder recorder;
  SearchService service(backend, &book);
  service.start(jobAt(kStart), recorder);
  service.waitIdle();
  EXPECT_EQ(recorder.events(), (std::vector<std::string>{"book d2d4", "best d2d4"}));
  EXPECT_EQ(backend.runs.load(), 0);
  // Held searches, a job without the book and a position the book lacks are searched.
  for (const char* kind : {"infinite", "ponder", "no book", "not in the book"}) {
    SCOPED_TRACE(kind);
    const std::string k = kind;
    SearchJob job = jobAt(kStart, k == "not in the book" ? "e2e4" : nullptr);
    job.limits.infinite = k == "infinite";
    job.limits.ponder = k == "ponder";
    job.limits.useBook = k != "no book";
    const std::size_t before = recorder.events().size();
    service.start(job, recorder);
    ASSERT_TRUE(recorder.waitFor(before + 1));
    service.stop();
    EXPECT_EQ(recorder.events()[before].rfind("depth 1 ", 0), 0u);
  }
  EXPECT_EQ(backend.runs.load(), 4);
}

TEST(SearchService, AHeldSearchAnswersOnlyAtStopAndStopAnswersAnyRunningSearch) {
  // A search that is done at once still holds its answer when infinite or pondering.
  for (const bool ponder : {false, true}) {
    SCOPED_TRACE(ponder);
    ScriptedBackend backend;
    backend.untilStopped = false;
    Recorder recorder;
    SearchService service(backend, nullptr);
    SearchJob job = jobAt(kStart);
    (ponder ? job.limits.ponder : job.limits.infinite) = true;
    service.start(job, recorder);
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_FALSE(recorder.waitFor(2, 50ms));
    EXPECT_TRUE(service.searching());
    service.stop();
    EXPECT_EQ(recorder.events(), (std::vector<std::string>{"depth 1 e2e4", "best e2e4"}));
    EXPECT_FALSE(service.searching());
    service.stop();  // idle: nothing
    EXPECT_EQ(recorder.bestMoves(), 1);
  }
  // Stop at any moment of a real search: once answered, always exactly once.
  FixedDepthSearch engine;
  FixedDepthBackend backend(engine);
  Recorder recorder;
  SearchService service(backend, nullptr);
  int answers = 0;
  for (const auto after : {0us, 10us, 300us, 3000us, 30000us}) {
    SearchJob job = jobAt(kStart);
    job.limits.infinite = true;
    job.limits.useBook = false;
    service.start(job, recorder);
    std::this_thread::sleep_for(after);
    service.stop();
    ++answers;
    EXPECT_EQ(recorder.bestMoves(), answers);
    EXPECT_EQ(recorder.events().back().rfind("best ", 0), 0u);
  }
}

TEST(SearchService, PonderhitStartsTheClockAndTheAlarmStopsAtTheHardDeadline) {
  ScriptedBackend backend;
  Recorder recorder;
  SearchService service(backend, nullptr);
  SearchJob job = jobAt(kStart);
  job.limits.ponder = true;
  job.limits.moveTime = 200;  // stopped after 150 ms of it, the overhead kept back
  service.start(job, recorder);
  ASSERT_TRUE(recorder.waitFor(1));
  // No clock runs while pondering.
  EXPECT_FALSE(recorder.waitFor(2, 300ms));
  const auto hit = SearchClock::now();
  service.ponderHit();
  service.waitIdle();
  const auto took = SearchClock::now() - hit;
  EXPECT_GE(took, 145ms);
  EXPECT_LT(took, 2s);
  EXPECT_EQ(recorder.events(), (std::vector<std::string>{"depth 1 e2e4", "best e2e4"}));
  // The alarm took the hard deadline down with the stop; the soft one stood.
  EXPECT_EQ(backend.hardAtEnd.load(), NoDeadline);
  EXPECT_NE(backend.softAtEnd.load(), NoDeadline);

  // Pondering and infinite: ponderhit starts no clock, the answer still waits for stop.
  job.limits.infinite = true;
  service.start(job, recorder);
  ASSERT_TRUE(recorder.waitFor(3));
  service.ponderHit();
  EXPECT_FALSE(recorder.waitFor(4, 300ms));
  service.stop();
  EXPECT_EQ(recorder.bestMoves(), 2);
  EXPECT_EQ(backend.softAtEnd.load(), NoDeadline);
  // Ponderhit without a ponder search changes nothing.
  service.ponderHit();
  EXPECT_EQ(recorder.events().size(), 4u);
}

TEST(SearchService, ANewJobFirstAnswersTheRunningOneAndTheEndStopsASearch) {
  ScriptedBackend backend;
  Recorder recorder;
  {
    SearchService service(backend, nullptr);
    SearchJob job = jobAt(kStart);
    job.limits.infinite = true;
    service.start(job, recorder);
    ASSERT_TRUE(recorder.waitFor(1));
    service.start(jobAt("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"), recorder);
    ASSERT_TRUE(recorder.waitFor(3));
    EXPECT_EQ(recorder.events(),
              (std::vector<std::string>{"depth 1 e2e4", "best e2e4", "depth 1 e2e4"}));
    // Ending the service mid-search: the search stops and still answers, once.
  }
  EXPECT_EQ(backend.runs.load(), 2);
  EXPECT_EQ(recorder.bestMoves(), 2);
  EXPECT_EQ(recorder.events().back(), "best e2e4");
}

TEST(SearchService, TheDefaultBudgetReadsTheClockOfTheSideToMove) {
  struct Case {
    const char* name;
    std::int64_t white, black, moveTime;
    int movesPlayed;  // e2e4 when 1: black to move
    bool infinite;
    std::optional<TimeBudget> budget;
  };
  const Case cases[] = {
      {"no clock", NoClock, NoClock, -1, 0, false, std::nullopt},
      {"infinite", 60000, 60000, 1000, 0, true, std::nullopt},
      {"white's clock", 30050, 1, -1, 0, false, TimeBudget{1000ms, 3000ms}},
      {"black's clock", 1, 30050, -1, 1, false, TimeBudget{1000ms, 3000ms}},
      {"movetime", NoClock, NoClock, 1000, 0, false, TimeBudget{950ms, 950ms}},
      {"the nearer of both", 30050, 30050, 2000, 0, false, TimeBudget{1000ms, 1950ms}},
  };
  const ScriptedBackend backend;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SearchJob job = jobAt(kStart, c.movesPlayed == 1 ? "e2e4" : nullptr);
    job.limits.time[0] = c.white;
    job.limits.time[1] = c.black;
    job.limits.moveTime = c.moveTime;
    job.limits.infinite = c.infinite;
    const std::optional<TimeBudget> budget = backend.timeBudget(job);
    ASSERT_EQ(budget.has_value(), c.budget.has_value());
    if (budget) {
      EXPECT_EQ(budget->soft, c.budget->soft);
      EXPECT_EQ(budget->hard, c.budget->hard);
    }
  }
}

TEST(SearchService, TheFixedDepthBackendReportsEveryDepthAndTheMoveOfTheLast) {
  FixedDepthSearch engine;
  FixedDepthBackend backend(engine);
  Recorder recorder;
  SearchService service(backend, nullptr);
  SearchJob job = jobAt(kStart, "e2e4");
  job.limits.depth = 3;
  service.start(job, recorder);
  service.waitIdle();
  std::vector<std::string> events = recorder.events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[2].substr(0, 7), "depth 3");
  EXPECT_EQ("best" + events[2].substr(7), events[3]);
  // No legal move: a depth 0 report and the null move.
  service.start(jobAt("7k/6Q1/6K1/8/8/8/8/8 b - -"), recorder);
  service.waitIdle();
  events = recorder.events();
  EXPECT_EQ(std::vector<std::string>(events.begin() + 4, events.end()),
            (std::vector<std::string>{"depth 0", "best 0000"}));
}

}  // namespace
}  // namespace corvane
