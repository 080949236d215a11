/*
 * Runs a program at the other end of two pipes and gathers what it prints, so a test can hold a
 * timed dialogue with it. Text goes out through send, and replies pile up in output_, which the
 * reading methods extend through readSome and never shorten. Time limits are deadlines on the
 * monotonic clock. The process number stays set until wait has reaped the child; otherwise the
 * destructor kills and reaps it.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvane::testing {

long long nowUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

long long nowMs() { return nowUs() / 1000; }

Child::Child(const std::string& program, const std::string& workDir,
             const std::vector<std::string>& args) {
  // Built before the fork: the child may only exec.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  // execv finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);
  int in[2];
  int out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // Only async-signal-safe calls until exec.
    if (chdir(workDir.c_str()) != 0) _exit(127);
    // Ignored signals stay ignored across exec; the program must start as from a shell.
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(in[0]);
    // If the child kept its copy of this write end, it would never see end of input after
    // closeInput.
    close(in[1]);
    close(out[0]);
    close(out[1]);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  // With this copy open, reading would not reach end of output when the child exits.
  close(out[1]);
  toChild_ = in[1];
  fromChild_ = out[0];
  // A child that dies early must not kill the test with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);
}

Child::~Child() {
  closeInput();
  if (fromChild_ >= 0) close(fromChild_);
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void Child::send(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(toChild_, text.data() + done, text.size() - done);
    // A pipe may take only part of the text, so the loop resumes at done. An interrupted write is
    // retried; another error ends sending silently.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void Child::closeInput() {
  if (toChild_ >= 0) close(toChild_);
  toChild_ = -1;
}

bool Child::readSome(int timeoutMs) {
  pollfd p{fromChild_, POLLIN, 0};
  const int ready = poll(&p, 1, timeoutMs);
  if (ready <= 0) return false;
  char buffer[4096];
  const ssize_t n = read(fromChild_, buffer, sizeof buffer);
  // A closed pipe also wakes poll; read then returns 0, the end of output.
  if (n <= 0) return false;
  output_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

bool Child::readUntil(const std::string& wanted, int timeoutMs, std::size_t from) {
  const long long deadline = nowMs() + timeoutMs;
  // The search covers all text since from, so a match split across two reads is found, and one
  // already there needs no read.
  while (output_.find(wanted, from) == std::string::npos) {
    const long long left = deadline - nowMs();
    if (left <= 0 || !readSome(static_cast<int>(left))) return false;
  }
  return true;
}

void Child::readToEnd(int timeoutMs) {
  const long long deadline = nowMs() + timeoutMs;
  for (;;) {
    const long long left = deadline - nowMs();
    if (left <= 0 || !readSome(static_cast<int>(left))) return;
  }
}

void Child::signal(int sig) { kill(pid_, sig); }

int Child::wait(int timeoutMs) {
  const long long deadline = nowMs() + timeoutMs;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // Clearing the number keeps the destructor from killing a process that has since been given
      // it.
      pid_ = -1;
      return status;
    }
    if (nowMs() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return -1;
    }
    usleep(2000);
  }
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  path = std::string(base != nullptr ? base : "/tmp") + "/corvane-e2e-XXXXXX";
  // mkdtemp overwrites the six X's in place, so path then holds the real name.
  if (mkdtemp(path.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

}  // namespace corvane::testing
