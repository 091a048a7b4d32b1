// Starts a program for the end-to-end harness and the bench: its environment
// cleaned, a new pseudo-terminal, the child a session leader on it (or with no
// terminal at all), non-blocking reads and writes with a deadline, the wait
// with resource use. It knows no test framework and nothing of what is drawn.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ptyproc {

using Clock = std::chrono::steady_clock;

// Milliseconds left until deadline; 0 once it has passed.
int RemainingMs(Clock::time_point deadline);

// True for an environment entry ("NAME=value") a child does not inherit: the
// terminal's name, size and description, NO_COLOR, ESCDELAY, the locale and
// the pager's settings, all of which change what a program draws or reads.
bool IsCleanedVariable(std::string_view entry);

// Takes every such variable out of this process's own environment: for a
// child that runs the code under test itself instead of starting a program.
void CleanEnvironment();

// Variables set on top of the cleaned environment, in order; a later one
// replaces an earlier one of the same name.
using Settings = std::vector<std::pair<std::string, std::string>>;

// argv and envp made before the fork, so that the child only calls execve.
struct ExecPlan {
  // argv[0] is the path of the program.
  ExecPlan(const std::vector<std::string>& args, const Settings& settings);

  std::vector<std::string> strings;
  std::vector<char*> argv;
  std::vector<char*> envp;
  std::string failure;  // written on standard error when execve fails
};

// A new pseudo-terminal of rows x cols; both sides close-on-exec and
// non-blocking. The slave side stays open so that the terminal outlives each
// program started on it.
struct Pty {
  int master = -1;
  int slave = -1;
  std::string slaveName;
};
// False (errno set) when no pseudo-terminal could be opened.
bool OpenPty(int rows, int cols, Pty& pty);
// The size on the terminal; the kernel sends SIGWINCH to its foreground.
void SetSize(int master, int rows, int cols);

// Where a child's standard output and error go: to its terminal, to two
// pipes, or both to one pipe, in the order written.
enum class Streams { kTerminal, kPipes, kOnePipe };

// The read ends of a child's standard output and error, non-blocking; -1
// where the child writes to its terminal (or, for err, to the out pipe).
struct OutputPipes {
  int out = -1;
  int err = -1;
};

// Starts plan's program as a session leader whose controlling terminal is the
// terminal named slaveName, standard input on it and its output as streams
// says. The child has the signal state of a fresh shell's child, no core file
// and no other descriptors. Returns the child's pid, or -1 with error saying
// which call failed.
pid_t StartOnTerminal(const std::string& slaveName, const ExecPlan& plan, Streams streams, OutputPipes& pipes,
                      std::string& error);
// The same with no controlling terminal at all: standard input /dev/null,
// standard output and error on two new pipes.
pid_t StartWithoutTerminal(const ExecPlan& plan, OutputPipes& pipes, std::string& error);

// Runs body in a forked child instead of a program: a session leader on the
// terminal named slaveName (none when it is empty: standard input
// /dev/null), its output as streams says, its environment cleaned and
// settings set in it. The child ends with body's result (121 when body
// throws) after flushing its C streams; it keeps this process's signal
// state and descriptors, as code under test would find them.
pid_t CallOnTerminal(const std::string& slaveName, const Settings& settings, const std::function<int()>& body,
                     Streams streams, OutputPipes& pipes, std::string& error);

// True when any of fds (negative ones left out) can be read within waitMs.
bool WaitReadable(std::initializer_list<int> fds, int waitMs);
// Appends what fd holds now; at end of file closes fd and sets it to -1.
// True when any byte was read.
bool ReadInto(int& fd, std::string& into);

// Writes bytes on a non-blocking fd; while it is full, drain runs (reading the
// other side, so that the program can go on). 0 when all are written,
// ETIMEDOUT when deadline came first, else the errno of the failed write.
int WriteAll(int fd, std::string_view bytes, Clock::time_point deadline, const std::function<void()>& drain);
// Writes as much of bytes as fd takes now, as a terminal's answers are sent.
void WriteWhatFits(int fd, const char* bytes, std::size_t length);

// True once pid has ended (wait4 with options); waitStatus and, when given,
// usage are then its own.
bool Reap(pid_t pid, int options, int& waitStatus, rusage* usage = nullptr);
// Ends pid by SIGKILL and waits for it.
void KillAndReap(pid_t pid);

// How Escaped shows control characters: "\n", "\r", "\t" and "\a" by name
// and the rest in hex, or every one in hex ("\x0a"), byte for byte as sent.
enum class EscapeStyle { kNamed, kHex };
// The bytes of text with control characters and backslashes made visible.
std::string Escaped(std::string_view text, EscapeStyle style);

}  // namespace ptyproc
