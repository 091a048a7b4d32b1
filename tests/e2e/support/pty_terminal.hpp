// Runs a built program in a pseudo-terminal and reads back, through libvterm,
// what a terminal of the same size shows: every cell's characters, colours and
// attributes, the cursor, the alternate screen. It knows nothing of what the
// program draws; tests say what they expect to see.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/colour_form_fix.hpp"
#include "support/screen_picture.hpp"

struct VTerm;
struct VTermScreen;

namespace e2e {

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
std::string Describe(const Colour& colour);
// The colour as red, green and blue (0xRRGGBB), nothing for the terminal's
// default. The emulated terminal's palette: colours 0 to 15 are the standard
// VGA colours in terminal order (1 red 0xAA0000, 3 brown 0xAA5500, 4 blue
// 0x0000AA, 8 dark grey 0x555555 ... 15 white), 16 to 255 xterm's.
std::optional<std::uint32_t> RgbOf(const Colour& colour);
void PrintTo(const Colour& colour, std::ostream* os);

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
void PrintTo(const TermCell& cell, std::ostream* os);

struct CursorState {
  int row = 0;
  int col = 0;
  bool visible = true;

  friend bool operator==(const CursorState&, const CursorState&) = default;
};
void PrintTo(const CursorState& cursor, std::ostream* os);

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
void PrintTo(const CursorShape& shape, std::ostream* os);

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
std::string Describe(const ExitStatus& status);
void PrintTo(const ExitStatus& status, std::ostream* os);

// Where the program's standard output and standard error go: to two pipes
// the harness collects (the terminal is then only reached through
// /dev/tty), or to the terminal itself, as from an operator's shell.
enum class Output { kPipes, kTerminal };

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

// A terminal emulator of a given size with a program in it. The harness
// plays the operator's shell: it keeps the terminal's slave side open, can
// write on it as an earlier program would have, reads its modes as
// `stty -g` does, and starts the program as a session leader with the
// terminal as its controlling terminal.
class PtyTerminal {
 public:
  explicit PtyTerminal(int rows = 25, int cols = 80);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // --- the program ---------------------------------------------------------
  // Starts launch.program with launch.args; one program at a time. The
  // environment is the test's own without TERM, LINES, COLUMNS, NO_COLOR,
  // ESCDELAY, TERMCAP, TERMINFO, the locale variables and the pager's LESS...
  // settings, then TERM, LANG, LC_ALL and launch.env.
  void Start(const Launch& launch);
  bool Running() const;
  pid_t Pid() const { return pid_; }
  // Bytes as the terminal sends them when keys are pressed.
  void SendKeys(std::string_view bytes);
  // What xterm in a UTF-8 locale sends for Alt with key: ESC and the key
  // while its meta-sends-escape mode is on, otherwise the key with the meta
  // bit, as a UTF-8 character (Alt-F is "\xc3\xa6").
  std::string AltKey(char key) const;
  // Bytes sent as keys that no program has read yet: what the shell would
  // get once the program has ended.
  std::size_t UnreadInput() const;
  void SendSignal(int signal);
  // The new size on the terminal (TIOCSWINSZ, which makes the kernel send
  // SIGWINCH to the program) and in the emulator.
  void Resize(int rows, int cols);
  // The size the kernel gives the terminal, the emulator's own left as it is
  // (0 x 0: a terminal that reports no size).
  void ReportSize(int rows, int cols);
  // Waits for the program to end, then reads everything it wrote, to the
  // terminal and to the pipes, before returning.
  testing::AssertionResult WaitExit(ExitStatus& status, std::chrono::milliseconds timeout = kTimeout);
  // Waits for the program to end reading none of its output, as a terminal
  // that has stopped reading would; what it wrote is read afterwards, by
  // the next wait or Pump.
  testing::AssertionResult WaitExitWithoutReading(ExitStatus& status, std::chrono::milliseconds timeout);
  const std::optional<ExitStatus>& Status() const { return status_; }
  const std::string& Stdout() const { return stdout_; }
  const std::string& Stderr() const { return stderr_; }

  // --- the operator's side ---------------------------------------------------
  // Written on the terminal as an earlier program would have; on return the
  // emulator shows it.
  void WriteAsOperator(std::string_view text);
  // The terminal's modes, in the form of `stty -g`.
  std::string Modes() const;
  // Bytes the program has written that the emulator has not read yet, and
  // bytes of keys sent that the program has not read yet.
  std::size_t OutputUnread() const;
  std::size_t KeysUnread() const;

  // --- waiting -------------------------------------------------------------
  // Reads the program's output until condition holds or timeout runs out;
  // the failure names what was awaited and shows the whole screen. It fails
  // at once when the program ends without the condition coming true.
  testing::AssertionResult WaitFor(std::string_view what, const std::function<bool()>& condition,
                                   std::chrono::milliseconds timeout = kTimeout);
  // Reads whatever output has arrived, without waiting.
  void Pump();
  // From now on the emulator takes the program's output step bytes at a time
  // and watcher runs after each piece, so that a screen which stands only for
  // a moment between two updates can be looked at. The watcher must not read
  // output itself. An empty watcher ends the watching.
  void Watch(std::size_t step, std::function<void()> watcher);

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
  // True once the program has switched to the alternate screen.
  bool AltScreenUsed() const { return altScreenUsed_; }
  int Bells() const { return bells_; }
  Snapshot Snap() const;
  // The whole screen as numbered rows, then the cursor, the streams and the
  // exit status: what a failure message shows.
  std::string Picture() const;

 private:
  friend struct VTermCallbacks;

  bool ReadOutput(int waitMs);
  void Feed(const char* data, std::size_t length);
  bool Sync(std::chrono::milliseconds timeout);
  bool ReapChild();
  void WriteToSlave(std::string_view text);
  void TrackModes(const char* data, std::size_t length);
  void NoteSequence(std::string_view sequence);

  int rows_;
  int cols_;
  int master_ = -1;
  int slave_ = -1;
  std::string slaveName_;
  int outPipe_ = -1;
  int errPipe_ = -1;
  pid_t pid_ = -1;
  std::optional<ExitStatus> status_;
  std::string stdout_;
  std::string stderr_;

  ColourFormFix colourFix_;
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
// standard input /dev/null and standard output and error on pipes.
testing::AssertionResult RunWithoutTerminal(const Launch& launch, DetachedRun& result,
                                            std::chrono::milliseconds timeout = kTimeout);

// The bytes of text with control characters made visible ("\n", "\x1b", "\a").
std::string Escaped(std::string_view text);
// One code point as UTF-8.
using testing_support::Utf8;

// The operator's terminal as it was before the program started: the
// alternate screen left, every cell as before, the cursor shown, the modes
// that `stty -g` reports unchanged, Alt sent as it was.
void ExpectTerminalAsFound(PtyTerminal& term, const Snapshot& before, const std::string& modes);

}  // namespace e2e
