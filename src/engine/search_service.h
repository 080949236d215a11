// Runs searches on a thread of its own, so that the caller keeps reading its
// input while one thinks. One job at a time: the book answers it when it may,
// else a backend searches it; the job's reporter hears its progress and its
// answer, an alarm stops it at its hard deadline. An infinite or ponder job
// holds its answer until stop (or, for ponder, ponderhit); ponderhit starts
// the job's clock from that moment.
//
// start, stop, ponderHit and waitIdle are called from one controlling thread.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/book/book.h"
#include "engine/search_backend.h"

namespace corvane {

class SearchService {
 public:
  // book may be null: no book moves.
  SearchService(SearchBackend& backend, const OpeningBook* book);
  // Stops a running search, whose answer is still reported, and ends the threads.
  ~SearchService();
  SearchService(const SearchService&) = delete;
  SearchService& operator=(const SearchService&) = delete;

  // Starts searching job, whose findings go to reporter (which must stay
  // until the answer); a running search is stopped and answers first.
  void start(SearchJob job, SearchReporter& reporter);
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
  // The book's move when the job takes one, else the backend's search.
  SearchOutcome answer(const SearchJob& job, SearchReporter& reporter);
  void alarmLoop();
  // Under mutex_: the deadlines of budget, from now.
  void startClock(const TimeBudget& budget);
  // Under mutex_: ends the running search and waits for its answer.
  void stopLocked(std::unique_lock<std::mutex>& lock);

  SearchBackend& backend_;
  const OpeningBook* book_;
  SearchControl control_;

  mutable std::mutex mutex_;           // guards what follows, up to the threads
  std::condition_variable wake_;       // the worker: a job, quit, or a held answer released
  std::condition_variable idle_;       // the controller: the search has answered
  std::condition_variable alarmWake_;  // the alarm: a new deadline, or quit
  std::optional<SearchJob> job_;
  SearchReporter* reporter_ = nullptr;  // the running job's
  bool searching_ = false;              // from start until the answer is reported
  bool holding_ = false;
  bool infinite_ = false;
  bool quit_ = false;
  std::thread worker_;
  std::thread alarm_;
};

}  // namespace corvane
