// Runs the built program as a child process with pipes on its standard streams.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace corvane::testing {

// The monotonic clock in microseconds and in milliseconds.
long long nowUs();
long long nowMs();

class Child {
 public:
  // Starts the program in workDir, with args as its arguments.
  Child(const std::string& program, const std::string& workDir,
        const std::vector<std::string>& args = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void send(const std::string& text);
  void closeInput();
  // Reads until the output from position `from` on contains wanted; false when
  // the time runs out or the output ends first.
  bool readUntil(const std::string& wanted, int timeoutMs = 10000, std::size_t from = 0);
  // Reads to the end of the output (or the time limit).
  void readToEnd(int timeoutMs = 30000);
  void signal(int sig);
  // Waits for the child to end; returns its raw wait status, -1 on timeout (it is then killed).
  int wait(int timeoutMs = 30000);
  const std::string& output() const { return output_; }

 private:
  // One read with a time limit; false at end of output or on timeout.
  bool readSome(int timeoutMs);

  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  std::string output_;
};

// A fresh empty directory under the system's temporary directory, removed
// with everything in it when the object goes.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path;
};

}  // namespace corvane::testing
