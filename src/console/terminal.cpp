#include "console/terminal.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <istream>
#include <iterator>

#include "console/game.h"

namespace corvane {

namespace {

// The mode to put back when a signal ends the program during a key read.
// Written before the handlers are installed and only read by them.
struct termios savedMode;
volatile std::sig_atomic_t rawModeActive = 0;

extern "C" void restoreAndDie(int signal) {
  if (rawModeActive) tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// Installs the restoring handler for one signal unless it is being ignored
// (xboard mode ignores SIGINT), keeping the old action to put back.
void guard(int signal, struct sigaction& old) {
  struct sigaction action {};
  sigaction(signal, nullptr, &old);
  if (old.sa_handler == SIG_IGN) return;
  action.sa_handler = restoreAndDie;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

// The signals that end the program from the keyboard (Ctrl-C, Ctrl-\) or from
// outside; raw mode keeps ISIG, so the keys still raise them.
constexpr int kGuardedSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

int readRawKey() {
  if (tcgetattr(STDIN_FILENO, &savedMode) != 0) return -1;
  struct sigaction old[std::size(kGuardedSignals)] = {};
  for (std::size_t i = 0; i < std::size(kGuardedSignals); ++i) guard(kGuardedSignals[i], old[i]);
  struct termios raw = savedMode;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  rawModeActive = 1;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  unsigned char key = 0;
  ssize_t got;
  do {
    got = read(STDIN_FILENO, &key, 1);
  } while (got < 0 && errno == EINTR);
  tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
  rawModeActive = 0;
  for (std::size_t i = 0; i < std::size(kGuardedSignals); ++i) {
    sigaction(kGuardedSignals[i], &old[i], nullptr);
  }
  return got == 1 ? key : -1;
}

}  // namespace

int readKey(Game& game) {
  if (game.terminalInput) return readRawKey();
  const int c = game.in.get();
  return c == std::char_traits<char>::eof() ? -1 : c;
}

}  // namespace corvane
