/*
 * Runs one search at a time on a worker thread, while an alarm thread raises the stop flag at the
 * hard deadline. start hands the job over under the mutex; the worker searches it unlocked, then
 * reports the best move under the lock and marks the service idle. A new start, a stop and the
 * destructor first wait for a running search to answer.
 */
#include "engine/search_service.h"

#include <utility>

namespace corvane {

SearchService::SearchService(SearchBackend& backend, const OpeningBook* book)
    : backend_(backend), book_(book) {
  worker_ = std::thread([this] { workerLoop(); });
  alarm_ = std::thread([this] { alarmLoop(); });
}

SearchService::~SearchService() {
  {
    std::unique_lock lock(mutex_);
    // The running search answers before quit_ is set, so both threads can then be joined without a
    // job left behind.
    stopLocked(lock);
    quit_ = true;
  }
  wake_.notify_all();
  alarmWake_.notify_all();
  worker_.join();
  alarm_.join();
}

void SearchService::start(SearchJob job, SearchReporter& reporter) {
  {
    std::unique_lock lock(mutex_);
    stopLocked(lock);
    // Asked only once the last search has answered: the backend is idle.
    control_.budget = backend_.timeBudget(job);
    const bool ponder = job.limits.ponder;
    infinite_ = job.limits.infinite;
    holding_ = infinite_ || ponder;
    control_.stop.store(false);
    control_.pondering.store(ponder);
    control_.softDeadline.store(NoDeadline);
    control_.hardDeadline.store(NoDeadline);
    control_.started = SearchClock::now();
    // A ponder search keeps both deadlines unset, so the alarm sleeps until ponderHit starts the
    // clock from the stored budget.
    if (control_.budget && !ponder) startClock(*control_.budget);
    job_ = std::move(job);
    reporter_ = &reporter;
    searching_ = true;
  }
  wake_.notify_all();
  alarmWake_.notify_all();
}

void SearchService::startClock(const TimeBudget& budget) {
  const SearchClock::time_point now = SearchClock::now();
  control_.softDeadline.store(now + budget.soft);
  control_.hardDeadline.store(now + budget.hard);
}

void SearchService::stop() {
  std::unique_lock lock(mutex_);
  stopLocked(lock);
}

void SearchService::stopLocked(std::unique_lock<std::mutex>& lock) {
  if (!searching_) return;
  control_.stop.store(true);
  holding_ = false;
  wake_.notify_all();
  // The wait releases the mutex, which the worker needs to report its move and clear searching_.
  idle_.wait(lock, [this] { return !searching_; });
}

void SearchService::ponderHit() {
  {
    std::lock_guard lock(mutex_);
    if (!searching_ || !control_.pondering.load()) return;
    control_.pondering.store(false);
    // A ponder search that is also infinite stays held after ponderhit and still needs a stop.
    holding_ = infinite_;
    if (control_.budget) startClock(*control_.budget);
  }
  wake_.notify_all();
  alarmWake_.notify_all();
}

void SearchService::waitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !searching_; });
}

bool SearchService::searching() const {
  std::lock_guard lock(mutex_);
  return searching_;
}

void SearchService::workerLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return quit_ || job_.has_value(); });
    if (!job_.has_value()) return;
    const SearchJob job = std::move(*job_);
    job_.reset();
    SearchReporter& reporter = *reporter_;
    // Searching without the lock lets stop, ponderHit and the alarm get in meanwhile.
    lock.unlock();
    const SearchOutcome outcome = answer(job, reporter);
    lock.lock();
    // The answer of a held search waits for stop (or ponderhit).
    wake_.wait(lock, [this] { return quit_ || !holding_; });
    reporter.bestMove(outcome.best, outcome.ponder);
    reporter_ = nullptr;
    // Cleared only after bestMove returns, so whoever waits on idle_ wakes with the answer already
    // delivered.
    searching_ = false;
    control_.softDeadline.store(NoDeadline);
    control_.hardDeadline.store(NoDeadline);
    idle_.notify_all();
  }
}

SearchOutcome SearchService::answer(const SearchJob& job, SearchReporter& reporter) {
  const SearchLimits& limits = job.limits;
  // A held search plays no book move: its answer is for a position still to come.
  if (book_ && limits.useBook && !limits.infinite && !limits.ponder) {
    const PlainMove move = plainOf(book_->legalMove(job.root));
    if (move) {
      reporter.bookMove(move);
      return {move, PlainMove()};
    }
  }
  return backend_.run(job, control_, reporter);
}

void SearchService::alarmLoop() {
  std::unique_lock lock(mutex_);
  while (!quit_) {
    const SearchClock::time_point deadline = control_.hardDeadline.load();
    if (!searching_ || deadline == NoDeadline) {
      alarmWake_.wait(lock);
      continue;
    }
    alarmWake_.wait_until(lock, deadline);
    // The wait may end early, or the deadline may have changed during it; only the same deadline,
    // truly passed, stops the search.
    if (searching_ && control_.hardDeadline.load() == deadline && SearchClock::now() >= deadline) {
      control_.stop.store(true);
      // Without this reset the loop would spin on a past deadline until the worker finished.
      control_.hardDeadline.store(NoDeadline);
    }
  }
}

}  // namespace corvane
