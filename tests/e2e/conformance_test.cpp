// The built program as a whole: on a pseudo-terminal the pause between two
// computer seats reads one raw key and the terminal gets its mode back however
// the pause ends; and a session writes no file but those the user names.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "support/process.h"

namespace corvane {
namespace {

using testing::Child;
using testing::nowMs;
using testing::TempDir;

// The program with a pseudo-terminal as its controlling terminal and its
// standard streams; the test holds the master side.
class TerminalChild {
 public:
  explicit TerminalChild(const std::string& workDir) {
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      // A Ctrl-\ would otherwise leave a core file behind.
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) ::signal(sig, SIG_DFL);
      if (chdir(workDir.c_str()) != 0) _exit(127);
      execl(CORVANE_PROGRAM, CORVANE_PROGRAM, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~TerminalChild() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  TerminalChild(const TerminalChild&) = delete;
  TerminalChild& operator=(const TerminalChild&) = delete;

  bool started() const { return pid_ > 0 && master_ >= 0; }

  void type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // Reads until the output after `from` holds wanted; false on timeout.
  bool readUntil(const std::string& wanted, std::size_t from = 0, int timeoutMs = 20000) {
    const long long deadline = nowMs() + timeoutMs;
    while (output_.find(wanted, from) == std::string::npos) {
      const long long left = deadline - nowMs();
      if (left <= 0) return false;
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      output_.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }

  // The terminal's local modes: true while a line is edited and echoed.
  bool lineMode() const {
    termios mode{};
    if (tcgetattr(master_, &mode) != 0) return false;
    return (mode.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO);
  }

  // Waits until the terminal is (or is no longer) in line mode.
  bool awaitLineMode(bool wanted, int timeoutMs = 5000) const {
    const long long deadline = nowMs() + timeoutMs;
    while (lineMode() != wanted) {
      if (nowMs() > deadline) return false;
      usleep(1000);
    }
    return true;
  }

  int wait(int timeoutMs = 20000) {
    const long long deadline = nowMs() + timeoutMs;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (nowMs() > deadline) return -1;
      usleep(1000);
    }
    pid_ = -1;
    return status;
  }

  void signal(int sig) { kill(pid_, sig); }
  const std::string& output() const { return output_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  std::string output_;
};

const std::string kPause = "Continue? <enter/n> \r\n";

// Starts a game between two computer seats and waits for the first pause.
void reachPause(TerminalChild& child) {
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.readUntil("No Game ] ")) << child.output();
  child.type("new\nc\nc\nsd 1\nbook off\ngo\n");
  ASSERT_TRUE(child.readUntil(kPause)) << child.output();
  ASSERT_TRUE(child.awaitLineMode(false)) << "the key is read raw and unechoed";
}

TEST(Terminal, PauseReadsOneUnechoedKeyAndGivesTheLineModeBack) {
  TempDir dir;
  TerminalChild child(dir.path);
  reachPause(child);
  const std::size_t afterFirst = child.output().find(kPause) + kPause.size();
  child.type("x");  // no line end: one key goes on
  ASSERT_TRUE(child.readUntil(kPause, afterFirst)) << child.output();
  EXPECT_EQ(child.output().substr(afterFirst, 18), "Performing Move.\r\n") << "no echo of x";
  ASSERT_TRUE(child.awaitLineMode(false));
  const std::size_t afterSecond = child.output().find(kPause, afterFirst) + kPause.size();
  child.type("n");
  ASSERT_TRUE(child.readUntil("Black ] ", afterSecond)) << child.output();
  EXPECT_EQ(child.output().substr(afterSecond), "Black ] ") << "n leaves black's move unplayed";
  EXPECT_TRUE(child.awaitLineMode(true));
  child.type("quit\n");
  ASSERT_TRUE(child.readUntil("Goodbye.\r\n", afterSecond)) << child.output();
  const int status = child.wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(Terminal, AnInterruptedPauseGivesTheLineModeBack) {
  struct Case {
    const char* name;
    const char* key;  // typed at the pause; nullptr: the signal comes from outside
    int signal;
  } cases[] = {
      {"Ctrl-C", "\x03", SIGINT},
      {"Ctrl-\\", "\x1c", SIGQUIT},
      {"terminate", nullptr, SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    TerminalChild child(dir.path);
    reachPause(child);
    if (c.key) {
      child.type(c.key);
    } else {
      child.signal(c.signal);
    }
    const int status = child.wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.signal);
    EXPECT_TRUE(child.lineMode());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path)) << "no file is left behind";
  }
}

TEST(Program, WritesOnlyTheFilesTheUserNames) {
  TempDir dir;
  Child child(CORVANE_PROGRAM, dir.path);
  child.send(
      "new\nc\nc\nsd 1\nbook off\ngo\n\nn\nundo\nhint\ndraw\nedit\nd\n.\nsavegame g\n"
      "savepos p.x\nxboard\nnew\nlevel 40 5 0\ntime 100\ne2e4\nresign\nquit\n");
  child.closeInput();
  child.readToEnd();
  const int status = child.wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"g.pgx", "p.x"})) << child.output();
}

}  // namespace
}  // namespace corvane
