/*
 * Helpers sleep until a run counter differs from the last value they saw, then work once and count
 * themselves out. Each start() needs its wait() before the next, because it resets that count.
 */
#include "engine/full/thread_pool.h"

namespace corvane::full {

void ThreadPool::setHelpers(int count) {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
  threads_.clear();
  quit_ = false;
  // New helpers wait for the next run, not one that has already gone.
  const std::uint64_t current = generation_;
  for (int i = 1; i <= count; ++i) {
    // Handing over the count by value keeps a start() that beats the thread to its first lock: it
    // holds 3, finds 4 and runs.
    threads_.emplace_back([this, i, current] { loop(i, current); });
  }
}

void ThreadPool::start() {
  if (threads_.empty()) return;
  {
    std::lock_guard lock(mutex_);
    running_ = static_cast<int>(threads_.size());
    ++generation_;
  }
  wake_.notify_all();
}

void ThreadPool::wait() {
  if (threads_.empty()) return;
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return running_ == 0; });
}

void ThreadPool::loop(int index, std::uint64_t seen) {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
      if (quit_) return;
      seen = generation_;
    }
    // Called without the lock, so the helpers work in parallel.
    work_(index);
    {
      std::lock_guard lock(mutex_);
      --running_;
    }
    done_.notify_all();
  }
}

}  // namespace corvane::full
