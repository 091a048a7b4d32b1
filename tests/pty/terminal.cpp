// The emulated terminal: programs (or functions) started on a pty, what they
// write kept, fed through the colour-form fix into libvterm and read back
// cell by cell; what libvterm does not do as xterm does (mode 1036, the
// cursor's shape, what a saved cursor holds, what an erased cell takes from
// the pen, Latin-1 output) is followed or done on the way. Nothing here
// knows a test framework or what is drawn.
#include "pty/terminal.hpp"

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "pty/latin1.hpp"
#include "pty/utf8.hpp"

namespace ptyterm {
namespace {

using ptyproc::RemainingMs;

// Written on the slave side after the program's own output: once the
// emulator has read it, everything written before it has been read too.
// It is an APC string, which terminals ignore, and never reaches libvterm.
constexpr std::string_view kSyncPrefix = "\x1b_pty-sync-";
// The string terminator that closes an APC string. Between prefix and terminator stands a decimal
// number, so marker 7 is ESC _pty-sync-7 ESC \.
constexpr std::string_view kSyncEnd = "\x1b\\";

// xterm's meta-sends-escape mode, set (h), reset (l), saved (s) or restored
// (r) on its own.
constexpr std::string_view kMetaMode = "\x1b[?1036";

// An empty term or locale adds no entry at all, rather than an entry with an empty value. The
// caller's variables come last in the list.
ptyproc::Settings SettingsFor(const std::string& term, const std::string& locale,
                              const std::vector<std::pair<std::string, std::string>>& env) {
  ptyproc::Settings settings;
  if (!term.empty()) settings.emplace_back("TERM", term);
  if (!locale.empty()) {
    settings.emplace_back("LANG", locale);
    settings.emplace_back("LC_ALL", locale);
  }
  settings.insert(settings.end(), env.begin(), env.end());
  return settings;
}

// The program and its arguments, then the terminal and locale variables and
// the caller's own on top of the cleaned environment.
ptyproc::ExecPlan PlanFor(const Launch& launch) {
  std::vector<std::string> args{launch.program};
  args.insert(args.end(), launch.args.begin(), launch.args.end());
  return ptyproc::ExecPlan(args, SettingsFor(launch.term, launch.locale, launch.env));
}

ptyproc::Streams StreamsFor(Output output) {
  switch (output) {
    case Output::kPipes: return ptyproc::Streams::kPipes;
    case Output::kOnePipe: return ptyproc::Streams::kOnePipe;
    case Output::kTerminal: break;
  }
  return ptyproc::Streams::kTerminal;
}

using ptyproc::Utf8;

const char* SignalName(int signal) {
  // sigabbrev_np gives the name without its SIG, such as "TERM", and null for a number that is no
  // signal. Describe puts the SIG in front.
  const char* name = sigabbrev_np(signal);
  return name != nullptr ? name : "?";
}

}  // namespace

Launch ThroughShell(std::string_view setUp, Launch launch) {
  // The program's name becomes the script's $0 and its arguments "$@", so spaces and quotes in
  // them reach it unchanged. exec keeps the shell's process id, so signals and the exit status are
  // the program's own. When setUp fails, && ends the shell with that failure and the program is
  // not started. The list is built before launch.program is overwritten, since it holds the old
  // value.
  std::vector<std::string> args{"-c", std::string(setUp) + " && exec \"$0\" \"$@\"", launch.program};
  args.insert(args.end(), launch.args.begin(), launch.args.end());
  launch.program = "/bin/sh";
  launch.args = std::move(args);
  return launch;
}

// --- descriptions ------------------------------------------------------------

std::string Escaped(std::string_view text) { return ptyproc::Escaped(text, ptyproc::EscapeStyle::kNamed); }

std::string Describe(const Colour& colour) {
  switch (colour.kind) {
    case Colour::Kind::kDefault: return "default";
    case Colour::Kind::kIndexed: return "colour " + std::to_string(colour.index);
    case Colour::Kind::kRgb: {
      char text[16];
      std::snprintf(text, sizeof text, "rgb #%06x", static_cast<unsigned>(colour.rgb));
      return text;
    }
  }
  return "?";
}

std::optional<std::uint32_t> RgbOf(const Colour& colour) {
  static constexpr std::uint32_t kVga[16] = {
      0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
      0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
  };
  switch (colour.kind) {
    case Colour::Kind::kDefault: return std::nullopt;
    case Colour::Kind::kRgb: return colour.rgb;
    case Colour::Kind::kIndexed: break;
  }
  const int i = colour.index;
  if (i >= 0 && i < 16) return kVga[i];
  // xterm's 6 x 6 x 6 cube, then its 24 greys.
  auto level = [](int step) { return static_cast<std::uint32_t>(step == 0 ? 0 : 55 + 40 * step); };
  if (i >= 16 && i < 232) {
    // Index 208 gives cube 192: red step 192 / 36 = 5, green step 32 % 6 = 2, blue step 0, so the
    // levels are 255, 135 and 0 and the colour is FF8700.
    const int cube = i - 16;
    return (level(cube / 36) << 16) | (level(cube / 6 % 6) << 8) | level(cube % 6);
  }
  if (i >= 232 && i < 256) {
    // The greys run from 8 (index 232) to 238 (index 255), so pure black and white are not among
    // them.
    const auto grey = static_cast<std::uint32_t>(8 + 10 * (i - 232));
    return (grey << 16) | (grey << 8) | grey;
  }
  // An index outside 0 to 255 has no colour and gives the same answer as the default colour.
  return std::nullopt;
}

std::string Describe(const TermCell& cell) {
  std::string out = "'" + cell.text + "' fg " + Describe(cell.fg) + " bg " + Describe(cell.bg);
  if (cell.bold) out += " bold";
  if (cell.blink) out += " blink";
  if (cell.reverse) out += " reverse";
  if (cell.underline) out += " underline";
  return out;
}

std::string Describe(const CursorState& cursor) {
  std::ostringstream out;
  out << "(" << cursor.row << ", " << cursor.col << ") " << (cursor.visible ? "shown" : "hidden");
  return out.str();
}

std::string Describe(const CursorShape& shape) {
  std::string form = "block";
  if (shape.form == CursorShape::Form::kUnderline) form = "underline";
  if (shape.form == CursorShape::Form::kBar) form = "bar";
  return form + (shape.blink ? ", blinking" : ", steady");
}

std::string CellDiff(Snapshot expected, const Snapshot& actual) {
  // expected is a copy of the caller's snapshot, so giving it the other cursor changes nothing
  // outside. Size, cells and the alternate screen are still compared.
  expected.cursor = actual.cursor;
  return SnapshotDiff(expected, actual);
}

std::string SnapshotDiff(const Snapshot& expected, const Snapshot& actual, int maxCells) {
  std::ostringstream out;
  // Grids of different sizes are not compared cell by cell: the loop below uses expected's size
  // for both, which would reach outside a smaller actual.
  if (expected.rows != actual.rows || expected.cols != actual.cols) {
    out << "size " << expected.rows << " x " << expected.cols << " -> " << actual.rows << " x " << actual.cols;
    return out.str();
  }
  int shown = 0;
  // Each differing cell is counted but at most maxCells are described. With maxCells 10 and 13
  // differences there are ten lines and then "... 3 more cells differ". An empty result means the
  // snapshots agree.
  int differing = 0;
  for (int r = 0; r < expected.rows; ++r) {
    for (int c = 0; c < expected.cols; ++c) {
      if (expected.At(r, c) == actual.At(r, c)) continue;
      ++differing;
      if (shown < maxCells) {
        out << "(" << r << ", " << c << "): " << Describe(expected.At(r, c)) << " -> "
            << Describe(actual.At(r, c)) << "\n";
        ++shown;
      }
    }
  }
  if (differing > shown) out << "... " << differing - shown << " more cells differ\n";
  if (!(expected.cursor == actual.cursor)) {
    out << "cursor " << Describe(expected.cursor) << " -> " << Describe(actual.cursor) << "\n";
  }
  if (expected.altScreen != actual.altScreen) {
    out << "alternate screen " << (expected.altScreen ? "on" : "off") << " -> "
        << (actual.altScreen ? "on" : "off") << "\n";
  }
  return out.str();
}

ExitStatus ExitStatus::FromWait(int waitStatus) {
  // WEXITSTATUS has a meaning only for a process that exited by itself, so a death by signal is
  // looked for first.
  if (WIFSIGNALED(waitStatus)) return Killed(WTERMSIG(waitStatus));
  return Exited(WEXITSTATUS(waitStatus));
}

std::string Describe(const ExitStatus& status) {
  if (status.signal != 0) {
    return "ended by signal " + std::to_string(status.signal) + " (SIG" + SignalName(status.signal) + ")";
  }
  return "exit code " + std::to_string(status.code);
}

// --- libvterm's callbacks --------------------------------------------------------

struct VTermCallbacks {
  // libvterm calls this while it parses input, so these members change in the middle of a
  // vterm_input_write. altScreenUsed_ is set here and not cleared when the program leaves the
  // alternate screen, so a brief visit still shows afterwards.
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* term = static_cast<Terminal*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) term->cursorVisible_ = value->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) {
      term->altScreen_ = value->boolean != 0;
      if (term->altScreen_) term->altScreenUsed_ = true;
    }
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<Terminal*>(user)->bells_;
    return 1;
  }
  // What the emulator answers (cursor position reports and the like) goes
  // back to the program, as a real terminal's answers do.
  static void Output(const char* bytes, std::size_t length, void* user) {
    ptyproc::WriteWhatFits(static_cast<Terminal*>(user)->master_, bytes, length);
  }
};

namespace {
// Zeroed, then set by name: members a later libvterm adds (0.3.3's
// sb_clear) stay null instead of stopping the build.
VTermScreenCallbacks MakeScreenCallbacks() {
  VTermScreenCallbacks callbacks{};
  callbacks.settermprop = &VTermCallbacks::SetTermProp;
  callbacks.bell = &VTermCallbacks::Bell;
  return callbacks;
}
// libvterm keeps the pointer it is given and not a copy, so the table has to outlive each
// Terminal; hence one constant at namespace scope.
const VTermScreenCallbacks kScreenCallbacks = MakeScreenCallbacks();

VTermPos At(int row, int col) {
  VTermPos pos{};
  pos.row = row;
  pos.col = col;
  return pos;
}

Colour ToColour(const VTermColor& colour, bool foreground) {
  // The default test comes first because a libvterm default colour also carries an ordinary colour
  // value. Tested later, it would be taken for an indexed or RGB colour.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return Colour::Default();
  }
  if (VTERM_COLOR_IS_INDEXED(&colour)) return Colour::Indexed(colour.indexed.idx);
  Colour rgb;
  rgb.kind = Colour::Kind::kRgb;
  rgb.rgb = (std::uint32_t{colour.rgb.red} << 16) | (std::uint32_t{colour.rgb.green} << 8) | colour.rgb.blue;
  return rgb;
}
}  // namespace

// --- the terminal ------------------------------------------------------------------

Terminal::Terminal(int rows, int cols) : rows_(rows), cols_(cols) {
  ptyproc::Pty pty;
  // On failure the emulator is not created and openError_ holds the reason. The destructor allows
  // for descriptors and an emulator that were never opened.
  if (!ptyproc::OpenPty(rows, cols, pty)) {
    openError_ = "openpty failed: " + std::string(std::strerror(errno));
    return;
  }
  master_ = pty.master;
  slave_ = pty.slave;
  slaveName_ = pty.slaveName;

  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &VTermCallbacks::Output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  // libvterm keeps no second buffer unless asked, and a program's switch to the alternate screen
  // would then have no effect.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  // Bold stays bold: a bright colour must arrive as a bright colour.
  vterm_state_set_bold_highbright(vterm_obtain_state(vt_), 0);
  // This goes straight to the emulator and not through Feed, so it is not recorded as program
  // output. It has to follow the reset, which sets the character sets anew.
  vterm_input_write(vt_, SavedCursorModel::kStart.data(), SavedCursorModel::kStart.size());
}

Terminal::~Terminal() {
  // A program still running is ended and reaped before its terminal is closed, so no child
  // outlives the object.
  if (Running()) ptyproc::KillAndReap(pid_);
  for (int fd : {master_, slave_, outPipe_, errPipe_}) {
    if (fd >= 0) close(fd);
  }
  if (vt_ != nullptr) vterm_free(vt_);
}

// pid_ stays set after the program has ended; it is status_ that tells an ended program from a
// running one.
bool Terminal::Running() const { return pid_ > 0 && !status_.has_value(); }

bool Terminal::Start(const Launch& launch, std::string& error) {
  if (Running()) {
    error = "a program is already running in this terminal";
    return false;
  }
  ptyproc::ExecPlan plan = PlanFor(launch);
  ptyproc::OutputPipes pipes;
  // The time is taken before the launch, and Adopt uses it as the first value of lastOutput_.
  // Quiet time is thus measured from the start until the program has written something.
  started_ = Clock::now();
  pid_t pid = ptyproc::StartOnTerminal(slaveName_, plan, StreamsFor(launch.output), pipes, error);
  if (pid < 0) return false;
  Adopt(pid, pipes);
  return true;
}

bool Terminal::Start(const ChildFunction& function, std::string& error) {
  if (Running()) {
    error = "a program is already running in this terminal";
    return false;
  }
  const std::string locale = function.locale;
  const std::function<int()> body = function.body;
  // The child keeps no end of this terminal's own: the emulator's side and
  // the pipes of an earlier program are the parent's.
  const int parentEnds[] = {master_, slave_, outPipe_, errPipe_};
  auto run = [&locale, &body, &parentEnds] {
    // The numbers were copied into parentEnds before the child exists, and closing them there
    // leaves the parent's descriptors open.
    for (int fd : parentEnds) {
      if (fd >= 0) close(fd);
    }
    if (!locale.empty()) std::setlocale(LC_ALL, locale.c_str());
    return body();
  };
  ptyproc::OutputPipes pipes;
  started_ = Clock::now();
  pid_t pid = ptyproc::CallOnTerminal(function.controllingTerminal ? slaveName_ : std::string(),
                                      SettingsFor(function.term, function.locale, function.env), run,
                                      StreamsFor(function.output), pipes, error);
  if (pid < 0) return false;
  Adopt(pid, pipes);
  return true;
}

void Terminal::Adopt(pid_t pid, const ptyproc::OutputPipes& pipes) {
  // What belongs to one program starts afresh: its piped output, status and usage. The screen,
  // cursor and modes carry over from the program before, as on a real terminal, which is why
  // metaAtStart_ notes the meta mode this program finds.
  stdout_.clear();
  stderr_.clear();
  status_.reset();
  usage_ = rusage{};
  pid_ = pid;
  lastOutput_ = started_;
  metaAtStart_ = metaSendsEscape_;
  outPipe_ = pipes.out;
  errPipe_ = pipes.err;
}

int Terminal::SendKeys(std::string_view bytes) {
  // The callback reads output during the write. A program blocked on a full output queue would
  // otherwise not get round to reading its keys, and both sides would wait for each other.
  return ptyproc::WriteAll(master_, bytes, Clock::now() + kTimeout, [this] { ReadOutput(10); });
}

std::string Terminal::AltKey(char key) const {
  if (metaSendsEscape_) return std::string("\x1b") + key;
  // Without the escape prefix, meta is the eighth bit: Alt+a turns 0x61 into 0xE1, sent as that
  // one byte in Latin-1 and as C3 A1 in UTF-8.
  const auto withMeta = static_cast<unsigned char>(static_cast<unsigned char>(key) | 0x80u);
  if (encoding_ == Encoding::kLatin1) return std::string(1, static_cast<char>(withMeta));
  return Utf8(withMeta);
}

std::string Terminal::Typed(std::string_view text) const {
  if (encoding_ == Encoding::kLatin1) return Latin1FromUtf8(text);
  return std::string(text);
}

void Terminal::SendSignal(int signal) {
  // A reaped process id may be given to another process, so no signal is sent once the status is
  // known.
  if (Running()) kill(pid_, signal);
}

void Terminal::Resize(int rows, int cols) {
  // Output already written was meant for the old size, so the emulator takes it in before its grid
  // changes.
  Pump();
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
  ptyproc::SetSize(master_, rows, cols);
}

// Only the size the pty reports changes here. The emulator's grid, rows_ and cols_ stay as they
// were, unlike in Resize.
void Terminal::ReportSize(int rows, int cols) { ptyproc::SetSize(master_, rows, cols); }

// True only from the call that finds the program ended. Later calls answer false, because
// Running() no longer holds.
bool Terminal::ReapChild() {
  if (!Running()) return false;
  int waitStatus = 0;
  if (!ptyproc::Reap(pid_, WNOHANG, waitStatus, &usage_)) return false;
  status_ = ExitStatus::FromWait(waitStatus);
  // The program is gone: read the rest of what it wrote, on every stream.
  auto deadline = Clock::now() + kTimeout;
  // The marker is queued behind the program's own output, so once it comes back the terminal side
  // has been read in full. Pipes carry no marker and are read until they close. The deadline was
  // set before the Sync, so a pipe held open by a background process delays this for no longer
  // than the remaining time.
  Sync(kTimeout);
  while ((outPipe_ >= 0 || errPipe_ >= 0) && Clock::now() < deadline) ReadOutput(20);
  return true;
}

bool Terminal::WaitExitWithoutReading(std::chrono::milliseconds timeout) {
  if (!Running()) return status_.has_value();
  auto deadline = Clock::now() + timeout;
  for (;;) {
    int waitStatus = 0;
    if (ptyproc::Reap(pid_, WNOHANG, waitStatus, &usage_)) {
      // Unlike ReapChild this reads nothing, so the last output still waits in the terminal or the
      // pipes. With the status set, ReapChild will not do its final read either; a caller that
      // wants the output has to read it, for instance with Pump.
      status_ = ExitStatus::FromWait(waitStatus);
      return true;
    }
    // The deadline is looked at after the attempt to reap, so a timeout of zero still tries once.
    if (Clock::now() >= deadline) return false;
    // Nothing to poll for: the program's end is not readable anywhere.
    usleep(2000);
  }
}

bool Terminal::WaitExit(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (!status_.has_value()) {
    // No program was ever started here, so there is no end to wait for.
    if (pid_ <= 0) return false;
    if (ReapChild()) break;
    if (Clock::now() >= deadline) return false;
    ReadOutput(std::min(20, RemainingMs(deadline)));
  }
  return true;
}

int Terminal::WriteToSlave(std::string_view text) {
  return ptyproc::WriteAll(slave_, text, Clock::now() + kTimeout, [this] { ReadOutput(10); });
}

// True means the emulator has taken in the text, not just that it was written: Sync returns only
// after a marker sent behind it has been read.
bool Terminal::WriteAsOperator(std::string_view text) { return WriteToSlave(text) == 0 && Sync(kTimeout); }

bool Terminal::Sync(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  // Each call has a number of its own, so a late marker cannot satisfy a newer call. If Sync 4
  // timed out and its marker arrives during Sync 5, syncSeen_ becomes 4 and the loop goes on.
  unsigned id = ++syncSent_;
  if (WriteToSlave(std::string(kSyncPrefix) + std::to_string(id) + std::string(kSyncEnd)) != 0) return false;
  while (syncSeen_ < id) {
    if (Clock::now() >= deadline) return false;
    ReadOutput(std::min(20, RemainingMs(deadline)));
  }
  return true;
}

std::string Terminal::Modes() const {
  // The four flag words and then each control character, in hexadecimal with colons between. The
  // string is for comparing: a changed flag or control character changes it.
  termios modes{};
  if (tcgetattr(slave_, &modes) != 0) return "tcgetattr failed: " + std::string(std::strerror(errno));
  char text[512];
  int length = std::snprintf(text, sizeof text, "%x:%x:%x:%x", static_cast<unsigned>(modes.c_iflag),
                             static_cast<unsigned>(modes.c_oflag), static_cast<unsigned>(modes.c_cflag),
                             static_cast<unsigned>(modes.c_lflag));
  std::string out(text, static_cast<std::size_t>(length));
  for (cc_t cc : modes.c_cc) {
    std::snprintf(text, sizeof text, ":%x", static_cast<unsigned>(cc));
    out += text;
  }
  return out;
}

std::size_t Terminal::OutputUnread() const {
  int count = 0;
  // A failed ioctl counts as nothing waiting.
  return ioctl(master_, FIONREAD, &count) == 0 ? static_cast<std::size_t>(count) : 0;
}

std::size_t Terminal::KeysUnread() const {
  int count = 0;
  // Asked on the slave side, this counts what the program could read now. On Linux in canonical
  // mode that covers finished lines, not a line still being typed.
  return ioctl(slave_, FIONREAD, &count) == 0 ? static_cast<std::size_t>(count) : 0;
}

bool Terminal::ReadOutput(int waitMs) {
  if (!ptyproc::WaitReadable({master_, outPipe_, errPipe_}, waitMs)) return false;

  bool any = false;
  std::string bytes;
  // ReadInto can change the descriptor it is given, as the loops waiting for the pipes to drop
  // below 0 rely on. The copy keeps master_ itself unchanged.
  int master = master_;
  any |= ptyproc::ReadInto(master, bytes);
  if (!bytes.empty()) {
    // Output on the pipes does not renew this time, so the quiet that Settle waits for is quiet on
    // the terminal.
    lastOutput_ = Clock::now();
    Feed(bytes.data(), bytes.size());
  }
  any |= ptyproc::ReadInto(outPipe_, stdout_);
  any |= ptyproc::ReadInto(errPipe_, stderr_);
  return any;
}

void Terminal::Pump() {
  // With no waiting time the loop takes what is there now and stops at the first read that brings
  // nothing.
  while (ReadOutput(0)) {
  }
  ReapChild();
}

void Terminal::Watch(std::size_t step, std::function<void()> watcher) {
  // A step of 0 would keep the loop in Deliver from ever advancing, so 1 is the least.
  watchStep_ = std::max<std::size_t>(step, 1);
  watcher_ = std::move(watcher);
}

void Terminal::TrackModes(const char* data, std::size_t length) {
  modeTail_.append(data, length);
  // The last seven bytes, the length of kMetaMode, are kept so that a sequence split between two
  // reads is still found: "ESC [ ? 10" at the end of one and "36h" at the start of the next join
  // up here.
  std::size_t keepFrom = modeTail_.size() > kMetaMode.size() ? modeTail_.size() - kMetaMode.size() : 0;
  for (std::size_t at = 0;;) {
    std::size_t hit = modeTail_.find(kMetaMode, at);
    if (hit == std::string::npos) break;
    std::size_t final = hit + kMetaMode.size();
    if (final == modeTail_.size()) {
      // The sequence is complete but for its last letter, so it is kept whole until the next bytes
      // bring that letter.
      keepFrom = hit;
      break;
    }
    switch (modeTail_[final]) {
      case 'h': metaSendsEscape_ = true; break;
      case 'l': metaSendsEscape_ = false; break;
      // There is one saved value and no stack, so a second save replaces the first.
      case 's': metaSaved_ = metaSendsEscape_; break;
      case 'r': metaSendsEscape_ = metaSaved_; break;
      default: break;
    }
    at = final + 1;
    keepFrom = std::max(keepFrom, at);
  }
  modeTail_.erase(0, std::min(keepFrom, modeTail_.size()));
}

void Terminal::Feed(const char* data, std::size_t length) {
  held_.append(data, length);
  // Last filter before libvterm. The pen is worked out when the filter asks, not when the hooks
  // are made, since it changes while the bytes are taken in.
  const ErasePenFix::Hooks eraseHooks{
      [this](std::string_view bytes) { Deliver(bytes); },
      [this] {
        bool attributes = false;
        std::string pen = PenSgr(attributes);
        return attributes ? pen : std::string();
      },
  };
  // The program's bytes go on through the erase filter, while restores made by the model go
  // straight to libvterm. A watcher is therefore not called halfway through an injected restore.
  const SavedCursorModel::Hooks hooks{
      [this, &eraseHooks](std::string_view bytes) { erasePenFix_.Take(bytes, eraseHooks); },
      [this](std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); },
      [this] { return CursorAndPen(); },
  };
  // Takes one stretch of held_ that has no marker in it. written_ and TrackModes get the program's
  // bytes as they came; decoding and the colour fix come next, then the cursor model. raw is a
  // view into held_, so held_ must not be altered before this returns.
  auto give = [this, &hooks](std::size_t from, std::size_t to) {
    if (to <= from) return;
    const std::string_view raw = std::string_view(held_).substr(from, to - from);
    written_.append(raw);
    TrackModes(raw.data(), raw.size());
    const std::string decoded = encoding_ == Encoding::kLatin1 ? Latin1ForEmulator(raw) : std::string(raw);
    const std::string bytes =
        colourFix_.Take(decoded, [this](std::string_view sequence) { NoteSequence(sequence); });
    cursorModel_.Take(bytes, hooks);
  };
  std::size_t start = 0;
  for (;;) {
    std::size_t at = held_.find(kSyncPrefix, start);
    if (at == std::string::npos) break;
    std::size_t end = held_.find(kSyncEnd, at + kSyncPrefix.size());
    // The marker has begun but not ended. What stands before it goes out now, and held_ then
    // begins with the marker, so the next call finds it again at position 0.
    if (end == std::string::npos) {
      give(start, at);
      held_.erase(0, at);
      return;
    }
    give(start, at);
    std::string id = held_.substr(at + kSyncPrefix.size(), end - at - kSyncPrefix.size());
    // Taking the larger number keeps syncSeen_ from ever going back.
    syncSeen_ = std::max(syncSeen_, static_cast<unsigned>(std::strtoul(id.c_str(), nullptr, 10)));
    start = end + kSyncEnd.size();
  }
  // Keep back a tail that may be the start of a marker still arriving.
  std::size_t keep = 0;
  // The longest match is tried first. For "abc" followed by "ESC _pt" the last four bytes equal
  // the marker's first four, so keep is 4 and only "abc" goes out. Counting from start leaves out
  // bytes of a marker already dealt with.
  for (std::size_t k = std::min(kSyncPrefix.size(), held_.size() - start); k > 0; --k) {
    if (std::string_view(held_).substr(held_.size() - k) == kSyncPrefix.substr(0, k)) {
      keep = k;
      break;
    }
  }
  give(start, held_.size() - keep);
  held_.erase(0, held_.size() - keep);
}

void Terminal::Deliver(std::string_view bytes) {
  if (!watcher_) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    return;
  }
  // With a step of 4, ten bytes go in as 4, 4 and 2, and the watcher runs after each. A cut may
  // fall inside an escape sequence, which is harmless because libvterm's parser keeps its state
  // between calls.
  for (std::size_t at = 0; at < bytes.size(); at += watchStep_) {
    vterm_input_write(vt_, bytes.data() + at, std::min(watchStep_, bytes.size() - at));
    watcher_();
  }
}

// A move to where the cursor is and an SGR that sets the pen as it is: what
// a saved cursor gives back.
std::string Terminal::CursorAndPen() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  bool attributes = false;
  // libvterm counts from 0 and the control sequence from 1, so row 4, column 9 becomes ESC [5;10H.
  return "\x1b[" + std::to_string(pos.row + 1) + ";" + std::to_string(pos.col + 1) + "H" + PenSgr(attributes);
}

// The SGR that sets the pen as it is; attributes says whether it has any
// besides its colours.
std::string Terminal::PenSgr(bool& attributes) const {
  VTermState* state = vterm_obtain_state(vt_);
  // The leading 0 turns everything off, so the sequence gives the same pen whatever was set
  // before. A bold pen with foreground index 1 becomes ESC [0;1;38;5;1m.
  std::string out = "\x1b[0";
  const std::size_t plain = out.size();
  auto attr = [state](VTermAttr which) {
    VTermValue value{};
    vterm_state_get_penattr(state, which, &value);
    return value;
  };
  if (attr(VTERM_ATTR_BOLD).boolean) out += ";1";
  if (attr(VTERM_ATTR_ITALIC).boolean) out += ";3";
  if (attr(VTERM_ATTR_BLINK).boolean) out += ";5";
  if (attr(VTERM_ATTR_REVERSE).boolean) out += ";7";
  if (attr(VTERM_ATTR_STRIKE).boolean) out += ";9";
  // libvterm numbers its underlines 1 single, 2 double and 3 curly; SGR 21 and 4:3 are the double
  // and curly forms.
  switch (attr(VTERM_ATTR_UNDERLINE).number) {
    case 0: break;
    case 2: out += ";21"; break;
    case 3: out += ";4:3"; break;
    default: out += ";4"; break;
  }
  if (int font = attr(VTERM_ATTR_FONT).number; font > 0) out += ";" + std::to_string(10 + font);
  // Compared before the colours are added, so a pen that has only colours counts as having no
  // attributes.
  attributes = out.size() > plain;
  for (bool foreground : {true, false}) {
    const VTermColor colour = attr(foreground ? VTERM_ATTR_FOREGROUND : VTERM_ATTR_BACKGROUND).color;
    // A default colour needs no code of its own, since the leading 0 has already set it.
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) continue;
    out += foreground ? ";38" : ";48";
    if (VTERM_COLOR_IS_INDEXED(&colour)) {
      out += ";5;" + std::to_string(colour.indexed.idx);
    } else {
      out += ";2;" + std::to_string(colour.rgb.red) + ";" + std::to_string(colour.rgb.green) + ";" +
             std::to_string(colour.rgb.blue);
    }
  }
  return out + "m";
}

void Terminal::NoteSequence(std::string_view sequence) {
  // DECSCUSR: ESC [ n SP q, n 0 or 1 a blinking block, 2 a steady one, 3 and
  // 4 an underline, 5 and 6 a bar.
  if (sequence.size() >= 4 && sequence.substr(sequence.size() - 2) == " q") {
    // What lies between ESC [ and the closing " q". For ESC [5 q that is "5", a blinking bar; an
    // empty number counts as 0.
    std::string_view number = sequence.substr(2, sequence.size() - 4);
    int n = number.empty() ? 0 : std::atoi(std::string(number).c_str());
    // Odd numbers blink and even ones are steady, except 0, which blinks like 1.
    shape_.blink = n <= 1 || n % 2 == 1;
    shape_.form = n <= 2 ? CursorShape::Form::kBlock : n <= 4 ? CursorShape::Form::kUnderline : CursorShape::Form::kBar;
    return;
  }
  // Private mode 12 among others: ESC [ ? ... 12 ... h or l.
  if (sequence.size() >= 4 && sequence[2] == '?' && (sequence.back() == 'h' || sequence.back() == 'l')) {
    // The list without ESC [ ? and the final letter: ESC [?12;25h leaves "12;25". Each entry is
    // compared whole, so 1002 or 112 is not taken for 12.
    std::string_view modes = sequence.substr(3, sequence.size() - 4);
    for (std::size_t at = 0; at <= modes.size();) {
      std::size_t end = modes.find(';', at);
      if (end == std::string_view::npos) end = modes.size();
      if (modes.substr(at, end - at) == "12") shape_.blink = sequence.back() == 'h';
      at = end + 1;
    }
  }
}

Terminal::Wait Terminal::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    if (condition()) return Wait::kHeld;
    // The condition is asked once more after the end, because ReapChild has just read the
    // program's last output and that may have fulfilled it. kEnded therefore means it does not
    // hold even with that output.
    if (status_.has_value() || ReapChild()) return condition() ? Wait::kHeld : Wait::kEnded;
    if (Clock::now() >= deadline) return Wait::kTimedOut;
    ReadOutput(std::min(50, RemainingMs(deadline)));
  }
}

bool Terminal::Settle(const std::function<bool()>& condition, std::chrono::milliseconds quiet,
                      std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (!condition()) {
    if (Clock::now() >= deadline) return false;
    // The program's end is looked for only when a read brought nothing, so output that is still
    // flowing is taken in first.
    if (!ReadOutput(std::min(20, RemainingMs(deadline))) && ReapChild()) return condition();
  }
  // The condition holds: the rest of that frame may still be on its way.
  for (;;) {
    // Each read of terminal output moves lastOutput_, and with it this end. With a quiet of 50 ms,
    // output 40 ms in starts the 50 ms again. If output keeps coming until the deadline the answer
    // is false, although the condition held once.
    auto quietEnd = lastOutput_ + quiet;
    if (Clock::now() >= quietEnd) return true;
    if (Clock::now() >= deadline) return false;
    ReadOutput(std::max(1, RemainingMs(std::min(quietEnd, deadline))));
  }
}

TermCell Terminal::Cell(int row, int col) const {
  TermCell out;
  VTermScreenCell cell{};
  bool inside = row >= 0 && row < rows_ && col >= 0 && col < cols_;
  // An empty text marks a place outside the screen, where a blank cell inside it gives a space.
  if (!inside || !vterm_screen_get_cell(screen_, At(row, col), &cell)) {
    out.text = "";
    return out;
  }
  if (cell.chars[0] == 0) {
    out.text = " ";
  } else if (cell.chars[0] == static_cast<std::uint32_t>(-1)) {
    out.text = "";  // the right half of a wide character
  } else {
    out.text.clear();
    // A cell holds a base character and its combining marks. The list ends at a zero, or at the
    // array's end when it is full, so both limits are needed.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) out.text += Utf8(cell.chars[i]);
  }
  out.fg = ToColour(cell.fg, true);
  out.bg = ToColour(cell.bg, false);
  out.bold = cell.attrs.bold != 0;
  out.blink = cell.attrs.blink != 0;
  out.reverse = cell.attrs.reverse != 0;
  out.underline = cell.attrs.underline != 0;
  return out;
}

std::string Terminal::Text(int row, int firstCol, int lastCol) const {
  if (lastCol < 0) lastCol = cols_ - 1;
  std::string out;
  // The right half of a wide character adds nothing and a combined character adds several bytes,
  // so a position in this string is not a column number.
  for (int c = firstCol; c <= lastCol; ++c) out += Cell(row, c).text;
  return out;
}

int Terminal::FindRow(std::string_view needle) const {
  for (int r = 0; r < rows_; ++r) {
    // Rows are searched one at a time, from the top, so text that wraps onto the next row is not
    // found.
    if (Text(r).find(needle) != std::string::npos) return r;
  }
  return -1;
}

CursorState Terminal::Cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  // The place is asked of libvterm now; the visibility is the last value SetTermProp was told.
  return {pos.row, pos.col, cursorVisible_};
}

Snapshot Terminal::Snap() const {
  Snapshot snap;
  snap.rows = rows_;
  snap.cols = cols_;
  snap.cells.reserve(static_cast<std::size_t>(rows_ * cols_));
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < cols_; ++c) snap.cells.push_back(Cell(r, c));
  }
  snap.cursor = Cursor();
  snap.altScreen = altScreen_;
  return snap;
}

std::string Terminal::Picture() const {
  std::ostringstream out;
  CursorState cursor = Cursor();
  out << "terminal " << rows_ << " x " << cols_ << ", cursor (" << cursor.row << ", " << cursor.col << ") "
      << (cursor.visible ? "shown" : "hidden") << ", alternate screen " << (altScreen_ ? "on" : "off") << "\n";
  for (int r = 0; r < rows_; ++r) {
    std::string text = Text(r);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    char number[16];
    std::snprintf(number, sizeof number, "%3d|", r);
    out << number << text << "\n";
  }
  out << "stdout: \"" << Escaped(stdout_) << "\"\n";
  out << "stderr: \"" << Escaped(stderr_) << "\"\n";
  if (status_.has_value()) {
    out << "program: " << Describe(*status_) << "\n";
  } else if (pid_ > 0) {
    out << "program: running\n";
  }
  return out.str();
}

// --- no terminal at all ------------------------------------------------------------

bool RunWithoutTerminal(const Launch& launch, DetachedRun& result, std::chrono::milliseconds timeout,
                        std::string& failure) {
  ptyproc::ExecPlan plan = PlanFor(launch);
  ptyproc::OutputPipes pipes;
  pid_t pid = ptyproc::StartWithoutTerminal(plan, pipes, failure);
  if (pid < 0) return false;
  int outFd = pipes.out;
  int errFd = pipes.err;
  result = {};
  auto deadline = Clock::now() + timeout;
  bool ended = false;
  while (Clock::now() < deadline) {
    int waitStatus = 0;
    // Once reaped the process id may belong to another process, so it is not waited for again.
    if (!ended && ptyproc::Reap(pid, WNOHANG, waitStatus)) {
      ended = true;
      result.status = ExitStatus::FromWait(waitStatus);
    }
    // The end of the program is not enough: its last output may still be in the pipes, so the loop
    // goes on until both have closed.
    if (ended && outFd < 0 && errFd < 0) break;
    ptyproc::WaitReadable({outFd, errFd}, std::min(20, RemainingMs(deadline)));
    ptyproc::ReadInto(outFd, result.out);
    ptyproc::ReadInto(errFd, result.err);
  }
  for (int fd : {outFd, errFd}) {
    if (fd >= 0) close(fd);
  }
  // A program that ended while some other process still holds its pipes open is not a failure; the
  // result then has what was read before the deadline. Only a program still running is killed and
  // reported.
  if (!ended) {
    ptyproc::KillAndReap(pid);
    failure = "the program did not end within " + std::to_string(timeout.count()) + " ms; stdout \"" +
              Escaped(result.out) + "\", stderr \"" + Escaped(result.err) + "\"";
    return false;
  }
  return true;
}

}  // namespace ptyterm
