// A terminal emulator (libvterm) of a given size on a pseudo-terminal, with
// one program, or one function of this process, running on it: every byte it
// writes kept and time-stamped, and read back as a terminal of the same size
// shows it (each cell's characters, colours and attributes, the cursor and its
// shape, the alternate screen, xterm's meta-sends-escape mode), strict where
// libvterm is not: saved cursors keep the charsets, one per screen or one in
// all, and output can be read as UTF-8 or Latin-1. It knows no test
// framework and nothing of what is drawn: callers say what they await.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pty/child_process.hpp"
#include "pty/colour_form_fix.hpp"
#include "pty/erase_pen_fix.hpp"
#include "pty/saved_cursor_model.hpp"

struct VTerm;
struct VTermScreen;

namespace ptyterm {

using ptyproc::Clock;

// Long enough for a loaded machine and a sanitizer build; every wait ends as
// soon as its condition holds.
inline constexpr std::chrono::milliseconds kTimeout{10000};

// A colour as a terminal cell holds it: the terminal's default, a palette
// index (0-15 for the basic and bright colours), or a direct RGB value.
struct Colour {
  enum class Kind { kDefault, kIndexed, kRgb };
  Kind kind = Kind::kDefault;
  int index = -1;
  std::uint32_t rgb = 0;

  static Colour Default() { return {}; }
  static Colour Indexed(int i) { return {Kind::kIndexed, i, 0}; }
  static Colour Rgb(std::uint32_t rgb) { return {Kind::kRgb, -1, rgb}; }

  friend bool operator==(const Colour&, const Colour&) = default;
};
// "default", "colour 11", "rgb #0000aa"
std::string Describe(const Colour& colour);
// The colour as red, green and blue (0xRRGGBB), nothing for the terminal's
// default. The emulated terminal's palette: colours 0 to 15 are the standard
// VGA colours in terminal order (1 red 0xAA0000, 3 brown 0xAA5500, 4 blue
// 0x0000AA, 8 dark grey 0x555555 ... 15 white), 16 to 255 xterm's.
std::optional<std::uint32_t> RgbOf(const Colour& colour);

struct TermCell {
  std::string text = " ";  // UTF-8; a cell never written reads as one blank
  Colour fg;
  Colour bg;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;

  friend bool operator==(const TermCell&, const TermCell&) = default;
};
// "'┌' fg colour 11 bg colour 1 bold"
std::string Describe(const TermCell& cell);

struct CursorState {
  int row = 0;
  int col = 0;
  bool visible = true;

  friend bool operator==(const CursorState&, const CursorState&) = default;
};
// "(3, 10) shown"
std::string Describe(const CursorState& cursor);

// The cursor's shape as xterm keeps it: set by DECSCUSR (CSI n SP q), its
// blinking also by private mode 12, kept across the alternate screen (which
// libvterm would save and restore with the cursor); a block that blinks
// until a program says otherwise.
struct CursorShape {
  enum class Form { kBlock, kUnderline, kBar };
  Form form = Form::kBlock;
  bool blink = true;

  friend bool operator==(const CursorShape&, const CursorShape&) = default;
};
// "underline, blinking"
std::string Describe(const CursorShape& shape);

// Everything the terminal shows at one moment, for cell-for-cell comparison.
struct Snapshot {
  int rows = 0;
  int cols = 0;
  std::vector<TermCell> cells;
  CursorState cursor;
  bool altScreen = false;

  const TermCell& At(int row, int col) const { return cells[static_cast<std::size_t>(row * cols + col)]; }
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};
// Empty when equal; otherwise the size, cursor or first differing cells,
// e.g. "(12, 35): 'N' fg colour 7 bg colour 0 -> ' ' fg default bg default".
std::string SnapshotDiff(const Snapshot& expected, const Snapshot& actual, int maxCells = 8);
// The same for the cells alone, leaving the cursor out.
std::string CellDiff(Snapshot expected, const Snapshot& actual);

// How a process ended: its exit code, or the signal that ended it.
struct ExitStatus {
  int code = -1;   // -1 when a signal ended it
  int signal = 0;  // 0 when it exited

  static ExitStatus Exited(int code) { return {code, 0}; }
  static ExitStatus Killed(int signal) { return {-1, signal}; }
  static ExitStatus FromWait(int waitStatus);

  friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};
// "exit code 3", "ended by signal 15 (SIGTERM)"
std::string Describe(const ExitStatus& status);

// How the terminal reads the program's bytes and encodes typed characters:
// UTF-8, or ISO-8859-1 (one byte a character, 0x80-0x9F 8-bit controls), as
// a terminal started in a Latin-1 locale does.
enum class Encoding { kUtf8, kLatin1 };

// Where the program's standard output and standard error go: to two pipes
// that are collected (the terminal is then only reached through /dev/tty),
// to one pipe, in the order written, or to the terminal itself, as from an
// operator's shell.
enum class Output { kPipes, kOnePipe, kTerminal };

struct Launch {
  std::string program;
  std::vector<std::string> args;
  std::string term = "xterm-256color";
  // LANG and LC_ALL; empty leaves both unset.
  std::string locale = "C.UTF-8";
  // Set (or replaced) on top of the cleaned environment.
  std::vector<std::pair<std::string, std::string>> env;
  Output output = Output::kPipes;
};

// The same program started by /bin/sh after setUp (a ulimit, a trap), which
// the shell then replaces by exec, so that the program inherits what setUp set.
Launch ThroughShell(std::string_view setUp, Launch launch);

// A function of this process run in a child on the terminal instead of a
// program: its environment cleaned and set as a Launch's, its locale taken
// from it, its return value the exit code (an exception ends it with 121).
struct ChildFunction {
  std::function<int()> body;
  std::string term = "xterm-256color";
  std::string locale = "C.UTF-8";
  std::vector<std::pair<std::string, std::string>> env;
  Output output = Output::kOnePipe;
  // False: a session with no controlling terminal, standard input /dev/null.
  bool controllingTerminal = true;
};

// The emulator and its pseudo-terminal, playing the operator's terminal and
// shell: it keeps the terminal's slave side open, can write on it as an
// earlier program would have, reads its modes as `stty -g` does, and starts
// each program as a session leader with the terminal as its controlling
// terminal. Output the emulator asks to send (its answers to reports) goes
// back to the program, as a real terminal's does.
class Terminal {
 public:
  explicit Terminal(int rows = 25, int cols = 80);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Empty once the pseudo-terminal is open; otherwise why it is not.
  const std::string& OpenError() const { return openError_; }

  // --- how it behaves ------------------------------------------------------
  // How output read from now on is decoded, and typed text and Alt keys
  // encoded. UTF-8 at first.
  void SetEncoding(Encoding encoding) { encoding_ = encoding; }
  Encoding GetEncoding() const { return encoding_; }
  // Where ESC 7, CSI s and private modes 1048 and 1049 save the cursor, with
  // its pen, the charsets G0..G3 and which is in GL: one slot for each screen
  // (xterm, the default), one for both (a vt100, the linux console), or one
  // for both beside one that 1049 alone uses and that keeps no charsets
  // (tmux). ESC 8 with nothing saved goes to the top-left corner with the
  // default pen and charsets. Set it before the program starts.
  void SetSavedCursors(SavedCursors slots) { cursorModel_.Use(slots); }
  SavedCursors GetSavedCursors() const { return cursorModel_.Slots(); }

  // --- the program ---------------------------------------------------------
  // Starts launch.program with launch.args; one program at a time. The
  // environment is this process's own without TERM, LINES, COLUMNS,
  // NO_COLOR, ESCDELAY, TERMCAP, TERMINFO, the locale variables and the
  // pager's LESS... settings, then TERM, LANG, LC_ALL and launch.env. False,
  // with error saying why, when it could not be started.
  bool Start(const Launch& launch, std::string& error);
  bool Start(const ChildFunction& function, std::string& error);
  bool Running() const;
  pid_t Pid() const { return pid_; }
  // Taken just before the fork.
  Clock::time_point Started() const { return started_; }
  // Waits for the program to end, then reads everything it wrote, to the
  // terminal and to the pipes. False when it has not ended within timeout.
  bool WaitExit(std::chrono::milliseconds timeout = kTimeout);
  // Waits for the program to end reading none of its output, as a terminal
  // that has stopped reading would; what it wrote is read afterwards, by
  // the next wait or Pump.
  bool WaitExitWithoutReading(std::chrono::milliseconds timeout);
  const std::optional<ExitStatus>& Status() const { return status_; }
  // The ended program's resource use, as wait4 gave it.
  const rusage& Usage() const { return usage_; }
  const std::string& Stdout() const { return stdout_; }
  const std::string& Stderr() const { return stderr_; }
  void SendSignal(int signal);

  // --- keys and size ---------------------------------------------------------
  // Bytes as the terminal sends them when keys are pressed, reading the
  // program's output while the terminal is full. 0, or the errno of the
  // failed write (ETIMEDOUT when the program read none for kTimeout).
  int SendKeys(std::string_view bytes);
  // What xterm sends for Alt with key: ESC and the key while its
  // meta-sends-escape mode is on, otherwise the key with the meta bit, as a
  // UTF-8 character (Alt-F is "\xc3\xa6") or, with Latin-1, as that one byte
  // (Alt-F is "\xe6").
  std::string AltKey(char key) const;
  // What the terminal sends when text (UTF-8) is typed: the text itself, or
  // with Latin-1 one byte a character ("ø" is "\xf8"); a character Latin-1
  // has no byte for is sent as '?'.
  std::string Typed(std::string_view text) const;
  // Bytes of keys sent that the program has not read yet: what the shell
  // would get once the program has ended.
  std::size_t KeysUnread() const;
  // The new size on the terminal (TIOCSWINSZ, which makes the kernel send
  // SIGWINCH to the program) and in the emulator.
  void Resize(int rows, int cols);
  // The size the kernel gives the terminal, the emulator's own left as it is
  // (0 x 0: a terminal that reports no size).
  void ReportSize(int rows, int cols);

  // --- the operator's side ---------------------------------------------------
  // Written on the terminal as an earlier program would have; true once the
  // emulator shows it.
  bool WriteAsOperator(std::string_view text);
  // The terminal's modes, in the form of `stty -g`.
  std::string Modes() const;
  // Bytes the program has written that the emulator has not read yet.
  std::size_t OutputUnread() const;

  // --- reading and waiting ---------------------------------------------------
  enum class Wait { kHeld, kEnded, kTimedOut };
  // Reads the program's output until condition holds (kHeld) or timeout runs
  // out; kEnded at once when the program ends without it coming true.
  Wait WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kTimeout);
  // Reads until condition holds and then until no byte has come for quiet:
  // the program has drawn what was awaited and gone back to waiting. False
  // when timeout runs out first or the program ends before the condition.
  bool Settle(const std::function<bool()>& condition, std::chrono::milliseconds quiet,
              std::chrono::milliseconds timeout);
  // Reads whatever output has arrived, without waiting.
  void Pump();
  // From now on the emulator takes the program's output step bytes at a time
  // and watcher runs after each piece, so that a screen which stands only for
  // a moment between two updates can be looked at. The watcher must not read
  // output itself. An empty watcher ends the watching.
  void Watch(std::size_t step, std::function<void()> watcher);
  // Every byte the programs have written to the terminal, as written.
  const std::string& Written() const { return written_; }
  // When the last of them was read.
  Clock::time_point LastOutput() const { return lastOutput_; }

  // --- what the terminal shows ------------------------------------------------
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  TermCell Cell(int row, int col) const;
  // Cells firstCol..lastCol of a row as UTF-8 (lastCol -1: the last column).
  std::string Text(int row, int firstCol = 0, int lastCol = -1) const;
  // The first row whose text holds needle, or -1.
  int FindRow(std::string_view needle) const;
  CursorState Cursor() const;
  CursorShape Shape() const { return shape_; }
  bool AltScreen() const { return altScreen_; }
  // xterm's meta-sends-escape mode (private mode 1036), which libvterm does
  // not know, as the output has set, saved and restored it. It starts off,
  // as in a stock xterm; MetaSendsEscapeAtStart is its state when the last
  // program was started.
  bool MetaSendsEscape() const { return metaSendsEscape_; }
  bool MetaSendsEscapeAtStart() const { return metaAtStart_; }
  // True once a program has switched to the alternate screen.
  bool AltScreenUsed() const { return altScreenUsed_; }
  int Bells() const { return bells_; }
  Snapshot Snap() const;
  // The whole screen as numbered rows, then the cursor, the streams and the
  // exit status: what a failure message shows.
  std::string Picture() const;

 private:
  friend struct VTermCallbacks;

  void Adopt(pid_t pid, const ptyproc::OutputPipes& pipes);
  bool ReadOutput(int waitMs);
  void Feed(const char* data, std::size_t length);
  bool Sync(std::chrono::milliseconds timeout);
  bool ReapChild();
  int WriteToSlave(std::string_view text);
  void TrackModes(const char* data, std::size_t length);
  void NoteSequence(std::string_view sequence);
  void Deliver(std::string_view bytes);
  std::string CursorAndPen() const;
  std::string PenSgr(bool& attributes) const;

  int rows_;
  int cols_;
  std::string openError_;
  int master_ = -1;
  int slave_ = -1;
  std::string slaveName_;
  int outPipe_ = -1;
  int errPipe_ = -1;
  pid_t pid_ = -1;
  Clock::time_point started_{};
  std::optional<ExitStatus> status_;
  rusage usage_{};
  std::string stdout_;
  std::string stderr_;
  std::string written_;
  Clock::time_point lastOutput_{};

  Encoding encoding_ = Encoding::kUtf8;
  ColourFormFix colourFix_;
  SavedCursorModel cursorModel_;
  ErasePenFix erasePenFix_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursorVisible_ = true;
  CursorShape shape_;
  bool altScreen_ = false;
  bool altScreenUsed_ = false;
  int bells_ = 0;
  bool metaSendsEscape_ = false;
  bool metaSaved_ = false;
  bool metaAtStart_ = false;
  std::string modeTail_;  // output that may be the start of a mode change

  std::size_t watchStep_ = 1;
  std::function<void()> watcher_;

  // Output not yet given to the emulator because it may begin a sync marker.
  std::string held_;
  unsigned syncSent_ = 0;
  unsigned syncSeen_ = 0;
};

// What a program run with no terminal at all left behind.
struct DetachedRun {
  ExitStatus status;
  std::string out;
  std::string err;
};

// Runs launch.program with no controlling terminal (a session of its own),
// standard input /dev/null and standard output and error on pipes. False,
// with failure saying why, when it could not be started or did not end
// within timeout (it is then killed).
bool RunWithoutTerminal(const Launch& launch, DetachedRun& result, std::chrono::milliseconds timeout,
                        std::string& failure);

// The bytes of text with control characters made visible ("\n", "\x1b", "\a").
std::string Escaped(std::string_view text);

}  // namespace ptyterm
