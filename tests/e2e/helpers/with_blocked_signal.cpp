// Started by the end-to-end tests: blocks the signal numbered by its first
// argument, then runs the program that follows with its arguments, which
// inherits the blocked signal (a shell cannot block one for its children).
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: with_blocked_signal SIGNAL PROGRAM [ARG...]\n", stderr);
    return 2;
  }
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, std::atoi(argv[1]));
  if (sigprocmask(SIG_BLOCK, &blocked, nullptr) != 0) {
    std::perror("sigprocmask");
    return 2;
  }
  execv(argv[2], argv + 2);
  std::perror("execv");
  return 2;
}
