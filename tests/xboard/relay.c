/* Runs the engine as a child that shares the relay's standard input and
 * output, passes on the signals the interface sends (SIGINT before each of the
 * opponent's moves, SIGTERM after "quit"), and appends one line saying how the
 * engine ended to STATUS_FILE. The interface cannot tell a crashed engine from
 * a quiet one; this line can. The engine's standard error goes to STDERR_FILE.
 *
 * Usage: relay STATUS_FILE STDERR_FILE ENGINE [ARG...]
 * Line written: "<pid> exit <code> after <signals>" or "<pid> signal <n> after <signals>",
 * where <signals> lists what was passed on ("none", or e.g. "INT,INT,TERM"). */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

static volatile sig_atomic_t child = 0;
static volatile sig_atomic_t seen[64];
static volatile sig_atomic_t seenCount = 0;

static void passOn(int sig) {
  if (seenCount < 64) seen[seenCount++] = sig;
  if (child > 0) kill((pid_t)child, sig);
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s STATUS_FILE STDERR_FILE ENGINE [ARG...]\n", argv[0]);
    return 2;
  }
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = passOn;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, NULL);
  sigaction(SIGTERM, &action, NULL);
  sigaction(SIGHUP, &action, NULL);

  pid_t pid = fork();
  if (pid < 0) return 3;
  if (pid == 0) {
    /* The engine starts with default dispositions, as it would under the interface. */
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    int err = open(argv[2], O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (err >= 0) dup2(err, 2);
    execv(argv[3], argv + 3);
    _exit(127);
  }
  child = pid;

  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }

  char signals[512] = "";
  for (int i = 0; i < seenCount; ++i) {
    const char* name = seen[i] == SIGINT ? "INT" : seen[i] == SIGTERM ? "TERM" : "HUP";
    if (i) strncat(signals, ",", sizeof signals - strlen(signals) - 1);
    strncat(signals, name, sizeof signals - strlen(signals) - 1);
  }
  if (!seenCount) strcpy(signals, "none");

  FILE* out = fopen(argv[1], "a");
  if (out) {
    if (WIFEXITED(status))
      fprintf(out, "%d exit %d after %s\n", (int)pid, WEXITSTATUS(status), signals);
    else
      fprintf(out, "%d signal %d after %s\n", (int)pid, WTERMSIG(status), signals);
    fclose(out);
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}
