// Opening the curses device: a series of steps, each making one change to the
// terminal or the process and pushing at once the undo step that takes it
// back, so that a refusal at any step, and every later ending, unwinds
// exactly what was done. Nothing reaches the terminal here but the saving of
// the cursor's place.
#include <fcntl.h>
#include <langinfo.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "term/curses_device.hpp"
#include "term/curses_device_impl.hpp"
#include "term/terminfo.hpp"

namespace term {

namespace {

using Impl = CursesDevice::Impl;

// Why the device could not be opened, as OpenResult gives it.
struct Refusal {
  std::string message;
  int exitCode = kRefusalExit;
};
using Step = std::optional<Refusal>;

Refusal NoTerminal() { return {std::string(kNoTerminalMessage), kRefusalExit}; }
Refusal TooSmall() { return {std::string(kTooSmallMessage), kRefusalExit}; }
Refusal NoMemory() { return {std::string(kNoMemoryMessage), kNoMemoryExit}; }

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
}

bool TooSmallForTheScreen(TermSize size) {
  return size.rows < kit::kScreenRows || size.cols < kit::kScreenCols;
}

// A terminal curses can drive; when terminfo has no entry for TERM, the
// refusal's second line says so.
Step CheckDescription(const TtySession& tty) {
  if (CheckTerminal(tty.Fd())) return std::nullopt;
  const std::string note = MissingEntryNote(tty.Fd());
  Refusal refusal = NoTerminal();
  if (!note.empty()) refusal.message += "\n" + note;
  return refusal;
}

// Curses' own streams on the terminal: it reads and writes through copies
// of its descriptor, closed at the end.
Step OpenStreams(Impl& d) {
  int outFd = dup(d.tty->Fd());
  int inFd = dup(d.tty->Fd());
  d.out = outFd < 0 ? nullptr : fdopen(outFd, "w");
  d.in = inFd < 0 ? nullptr : fdopen(inFd, "r");
  if (d.out == nullptr || d.in == nullptr) {
    if (d.out != nullptr) std::fclose(d.out); else if (outFd >= 0) close(outFd);
    if (d.in != nullptr) std::fclose(d.in); else if (inFd >= 0) close(inFd);
    return NoTerminal();
  }
  std::FILE* out = d.out;
  std::FILE* in = d.in;
  d.tty->PushUndo([out, in] {
    std::fclose(out);
    std::fclose(in);
  });
  return std::nullopt;
}

// The curses screen, at the size the terminal reports. That size wins over
// LINES and COLUMNS left in the environment by an earlier size (eval
// `resize`); they count only when the terminal reports none. Curses reads the
// size again each time it comes back to program mode, so it must be told
// where to look. At the end curses leaves program mode if it ever entered
// it; if it never wrote, what it holds back for the terminal goes nowhere.
Step StartCurses(Impl& d, std::optional<TermSize> reported) {
  if (reported) {
    use_env(FALSE);
    use_tioctl(TRUE);
  }
  errno = 0;
  d.cursesScreen = newterm(nullptr, d.out, d.in);
  if (d.cursesScreen == nullptr) return errno == ENOMEM ? NoMemory() : NoTerminal();
  Impl* impl = &d;
  d.tty->PushUndo([impl] {
    if (!impl->painting) {
      int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
      if (null >= 0) {
        dup2(null, fileno(impl->out));
        close(null);
      }
    } else if (impl->cursesActive) {
      endwin();
    }
    impl->cursesActive = false;
    impl->tty->SetCrashBytes({});
    delscreen(impl->cursesScreen);
  });
  d.size = reported.value_or(TermSize{LINES, COLS});
  if (TooSmallForTheScreen(d.size)) return TooSmall();
  if (d.size.rows != LINES || d.size.cols != COLS) {
    if (!MemoryForScreens(d.size)) return NoMemory();
    if (resize_term(d.size.rows, d.size.cols) == ERR) EndForWantOfMemory();
  }
  return std::nullopt;
}

// Raw keys, no echo, and the screen as curses may update it; endwin, the
// curses screen's own undo, takes them back.
void SetProgramModes() {
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  idlok(stdscr, TRUE);
  scrollok(stdscr, FALSE);
}

// What the terminal description offers: the alternate screen, hiding the
// cursor, clearing, the line-drawing glyphs.
void TakeCapabilities(Impl& d) {
  d.altScreen = HasTermString("smcup") && HasTermString("rmcup");
  d.painter.SetCanHideCursor(HasTermString("civis"));
  d.clearBytes = TermString("clear");
  d.painter.SetUpGlyphs();
}

// A blinking underline (3), as the PC's normal cursor; only where the
// terminal's own shape can be put back (Se), which the end then does.
void TakeCursorShape(Impl& d) {
  if (!HasTermString("Ss") || !HasTermString("Se")) return;
  d.underlineCursor = TermString("Ss", 3, 0);
  d.ownCursorShape = TermString("Se");
  Impl* impl = &d;
  d.tty->PushUndo([impl] {
    if (impl->underlineSet) impl->tty->WriteAll(impl->ownCursorShape);
    impl->underlineSet = false;
  });
}

// Stock xterm sends Alt as the meta bit, which a UTF-8 locale cannot tell
// from a typed letter: it is asked for ESC prefixes from the first present
// on, and its own setting comes back at every ending.
void PlanMetaEscape(Impl& d) {
  Impl* impl = &d;
  d.tty->PushUndo([impl] { impl->SetMetaEscape(false); });
}

// The cursor's place as the operator left it, for the end: saved before
// curses sends anything (it holds its output back until the first present),
// and again by the alternate screen's own switch.
void SaveCursorPlace(Impl& d) {
  if (!HasTermString("sc") || !HasTermString("rc")) return;
  d.restoreCursor = TermString("rc");
  d.tty->WriteAll(TermString("sc"));
}

Step Open(Impl& d) {
  // Handlers go in before curses starts, so that it keeps its own off them.
  d.tty->InstallSignalHandlers();
  if (Step refused = OpenStreams(d)) return refused;
  // The size is checked before curses draws anything, where the kernel knows it.
  std::optional<TermSize> reported = d.tty->Size();
  if (reported && TooSmallForTheScreen(*reported)) return TooSmall();
  tcgetattr(d.tty->Fd(), &d.shellModes);
  if (Step refused = StartCurses(d, reported)) return refused;
  SetProgramModes();
  TakeCapabilities(d);
  TakeCursorShape(d);
  PlanMetaEscape(d);
  SaveCursorPlace(d);
  // Until the first present the terminal keeps the operator's modes, so a
  // message written before it reads as on any console.
  tcsetattr(d.tty->Fd(), TCSADRAIN, &d.shellModes);
  return std::nullopt;
}

OpenResult Refused(Refusal refusal) { return OpenResult{nullptr, refusal.exitCode, std::move(refusal.message)}; }

}  // namespace

OpenResult OpenCursesDevice(std::string_view programName) {
  try {
    std::unique_ptr<TtySession> tty = TtySession::Open();
    if (!tty) return Refused(NoTerminal());
    if (Step refused = CheckDescription(*tty)) return Refused(std::move(*refused));
    auto d = std::make_unique<Impl>(LocaleIsUtf8());
    d->tty = std::move(tty);
    d->programName = programName;
    // A refusal unwinds, as d goes, every step made before it.
    if (Step refused = Open(*d)) return Refused(std::move(*refused));
    return OpenResult{std::make_unique<CursesDevice>(std::move(d)), 0, {}};
  } catch (const std::bad_alloc&) {
    return Refused(NoMemory());
  }
}

}  // namespace term
