// Runs searches on a thread of its own, so that the caller keeps reading its
// input while one thinks. One job at a time: a backend searches it, a reporter
// hears its progress and its answer, an alarm stops it at its hard deadline.
// An infinite or ponder job holds its answer until stop (or, for ponder,
// ponderhit); ponderhit starts the job's clock from that moment.
//
// start, stop, ponderHit and waitIdle are called from one controlling thread.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/search_backend.h"

namespace corvane {

class SearchService {
 public:
  SearchService(SearchBackend& backend, SearchReporter& reporter);
  // Stops a running search, whose answer is still reported, and ends the threads.
  ~SearchService();
  SearchService(const SearchService&) = delete;
  SearchService& operator=(const SearchService&) = delete;

  // Starts searching job; a running search is stopped and answers first.
  void start(SearchJob job);
  // Stops the running search and returns once its answer is reported; nothing
  // when idle.
  void stop();
  // A ponder search turns into the timed search of its job (still held when
  // infinite); nothing for any other search.
  void ponderHit();
  // Returns once no search runs (a held one waits for stop from elsewhere).
  void waitIdle();
  bool searching() const;

 private:
  void workerLoop();
  void alarmLoop();
  // Under mutex_: the deadlines of budget, from now.
  void startClock(const TimeBudget& budget);
  // Under mutex_: ends the running search and waits for its answer.
  void stopLocked(std::unique_lock<std::mutex>& lock);

  SearchBackend& backend_;
  SearchReporter& reporter_;
  SearchControl control_;

  mutable std::mutex mutex_;           // guards what follows, up to the threads
  std::condition_variable wake_;       // the worker: a job, quit, or a held answer released
  std::condition_variable idle_;       // the controller: the search has answered
  std::condition_variable alarmWake_;  // the alarm: a new deadline, or quit
  std::optional<SearchJob> job_;
  std::optional<TimeBudget> budget_;  // the job's clock, started at once or at ponderhit
  bool searching_ = false;            // from start until the answer is reported
  bool holding_ = false;
  bool infinite_ = false;
  bool quit_ = false;
  std::thread worker_;
  std::thread alarm_;
};

}  // namespace corvane
