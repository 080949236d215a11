// The full search's helper threads: parked between searches, woken together
// for one run of their work each, and waited for by the caller.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace corvane::full {

class ThreadPool {
 public:
  // Helper i (from 1) runs work(i) once per start().
  explicit ThreadPool(std::function<void(int)> work) : work_(std::move(work)) {}
  ~ThreadPool() { setHelpers(0); }
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Ends the helpers there are and starts count new ones; only while idle.
  void setHelpers(int count);
  int helpers() const { return static_cast<int>(threads_.size()); }
  // Wakes every helper for one run of its work.
  void start();
  // Until every helper has finished the run start() began.
  void wait();

 private:
  void loop(int index, std::uint64_t seen);

  std::function<void(int)> work_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;  // helpers: a new run, or quit
  std::condition_variable done_;  // the caller: every helper has finished
  std::uint64_t generation_ = 0;  // counts runs started, under mutex_
  int running_ = 0;               // helpers still working, under mutex_
  bool quit_ = false;
};

}  // namespace corvane::full
