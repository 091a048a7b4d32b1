// The terminal device on a real pseudo-terminal: a child process takes it as
// its controlling terminal and drives the device; the test reads every byte
// the child sends to the terminal and what it reports on a pipe.
#include "term/tty_device.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "kit/screen.hpp"
#include "pty/terminal.hpp"
#include "support/hex.hpp"
#include "support/kit_refusals.hpp"
#include "support/pty_terminal.hpp"

namespace {

using testing_support::Hex;
using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(20);

struct PtyOptions {
  int rows = 30;
  int cols = 100;
  const char* term = "xterm-256color";
  const char* locale = "C.UTF-8";
  bool controllingTerminal = true;
};

// Control bytes shown in hex, for failure messages.
std::string Escaped(std::string_view bytes) { return ptyproc::Escaped(bytes, ptyproc::EscapeStyle::kHex); }

// Child side: a line for the test on the report pipe (the child's stdout).
void Report(std::string_view text) {
  std::string line(text);
  line += '\n';
  [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, line.data(), line.size());
}

// Child side: bytes on the terminal itself, after whatever the device sent,
// so that the test can cut the terminal's output at known points.
void Mark(std::string_view name) {
  int fd = open("/dev/tty", O_WRONLY | O_NOCTTY);
  std::string mark = "{" + std::string(name) + "}";
  [[maybe_unused]] ssize_t n = write(fd, mark.data(), mark.size());
  close(fd);
}

// A child process that runs body with a new pseudo-terminal as its
// controlling terminal (or with none), on the emulated terminal every
// end-to-end test uses, through its gtest layer: a child that does not
// start, a key that cannot be sent or a wait that runs out fails the test.
// The child's standard output and error are the report.
class PtyChild : public e2e::PtyTerminal {
 public:
  PtyChild(const PtyOptions& options, const std::function<int()>& body)
      : PtyTerminal(options.rows, options.cols), found_(Modes()) {
    if (!OpenError().empty()) return;  // a test failure already
    ptyterm::ChildFunction function;
    function.body = body;
    function.term = options.term;
    function.locale = options.locale;
    function.output = ptyterm::Output::kOnePipe;
    function.controllingTerminal = options.controllingTerminal;
    Start(function);
  }

  // Every byte, in as few writes as the terminal takes (one, for up to a
  // few kilobytes), reading the child's output meanwhile. The kernel tells
  // the terminal's foreground process of a Resize.
  void Send(std::string_view bytes) { SendKeys(bytes); }
  void Signal(int signal) { SendSignal(signal); }

  testing::AssertionResult WaitForOutput(std::string_view text) {
    return WaitFor("\"" + Escaped(text) + "\" sent to the terminal",
                   [&] { return Output().find(text) != std::string::npos; });
  }
  testing::AssertionResult WaitForReport(std::string_view line) {
    std::string wanted = std::string(line) + "\n";
    return WaitFor("the report line \"" + Escaped(line) + "\"",
                   [&] { return Report().find(wanted) != std::string::npos; });
  }
  testing::AssertionResult WaitForReportLines(std::size_t lines) {
    return WaitFor(std::to_string(lines) + " report lines", [&] {
      const std::string report = Report();
      return static_cast<std::size_t>(std::count(report.begin(), report.end(), '\n')) >= lines;
    });
  }

  // How the child ended, once it has (exit code -1: it did not end in time).
  ptyterm::ExitStatus WaitExit() {
    ptyterm::ExitStatus status;
    if (!PtyTerminal::WaitExit(status, kPatience)) {
      ADD_FAILURE() << "the child did not end; it reported:\n" << Report();
      return {};
    }
    return status;
  }

  // The terminal's modes as they were before the child started, in the
  // form of `stty -g` (Modes() gives them now).
  const std::string& Found() const { return found_; }

  // The output between two marks the child made, or from the start.
  std::string Between(std::string_view from, std::string_view to) const {
    const std::string& output = Output();
    std::size_t begin = 0;
    if (!from.empty()) {
      std::string f = "{" + std::string(from) + "}";
      begin = output.find(f);
      if (begin == std::string::npos) return "<no mark " + f + ">";
      begin += f.size();
    }
    std::string t = "{" + std::string(to) + "}";
    std::size_t end = output.find(t, begin);
    if (end == std::string::npos) return "<no mark " + t + ">";
    return output.substr(begin, end - begin);
  }

  // Every byte the child sent to the terminal.
  const std::string& Output() const { return Written(); }
  // What the child wrote on standard output and error since the start or
  // the last ForgetReport.
  std::string Report() const { return Stdout().substr(reportFrom_); }
  void ForgetReport() { reportFrom_ = Stdout().size(); }

  // Reads the child's output until done holds; a failure that names what
  // after kPatience, or once the child has ended without it.
  testing::AssertionResult WaitFor(std::string_view what, const std::function<bool()>& done) {
    return PtyTerminal::WaitFor(what, done, kPatience);
  }

 private:
  std::string found_;
  std::size_t reportFrom_ = 0;
};

int ExitCode(const ptyterm::ExitStatus& status) { return status.code; }

// xterm's meta-sends-escape mode: its setting saved and the mode set; the
// saved setting put back.
constexpr std::string_view kMetaEscapeSaveAndSet = "\x1b[?1036s\x1b[?1036h";
constexpr std::string_view kMetaEscapeBack = "\x1b[?1036r";


// A screen like the viewer's: a frame, and a different line of text on each
// of rows 3 to 21.
kit::Screen ViewerLikeScreen(int firstLine) {
  kit::Screen screen;
  screen.Fill(kit::Cell{0xB0, 0x17});
  for (int row = 2; row <= 22; ++row) {
    for (int col = 7; col <= 72; ++col) {
      bool edge = row == 2 || row == 22 || col == 7 || col == 72;
      screen.At(row, col) = kit::Cell{static_cast<std::uint8_t>(edge ? 0xB3 : ' '), 0x1F};
    }
  }
  for (int row = 3; row <= 21; ++row) {
    int line = firstLine + row - 3;
    std::string text = " line " + std::to_string(line) + " of the log, a call";
    for (std::size_t i = 0; i < text.size(); ++i) {
      screen.At(row, 8 + static_cast<int>(i)) =
          kit::Cell{static_cast<std::uint8_t>(text[i]), static_cast<kit::Attr>(0x09 + line % 6)};
    }
  }
  return screen;
}

// Every byte 0x00 to 0xFF, 16 to a row, as the probe shows them.
kit::Screen AllCharacters() {
  kit::Screen screen;
  for (int b = 0; b < 256; ++b) screen.At(b / 16, b % 16) = kit::Cell{static_cast<std::uint8_t>(b), 0x07};
  return screen;
}

// Child side: the write calls this process has made so far, as the kernel
// counts them; -1 when it does not say.
long WriteCalls() {
  std::FILE* io = std::fopen("/proc/self/io", "r");
  if (io == nullptr) return -1;
  long calls = -1;
  std::array<char, 128> line{};
  while (std::fgets(line.data(), static_cast<int>(line.size()), io) != nullptr) {
    if (std::sscanf(line.data(), "syscw: %ld", &calls) == 1) break;
  }
  std::fclose(io);
  return calls;
}

int OpenOrRefuse() {
  term::OpenResult opened = term::OpenTtyDevice("Korvane");
  if (!opened.device) {
    term::WriteRefusal(opened.message);
    return opened.exitCode;
  }
  return 0;
}

TEST(TtyDevice, RefusesTerminalsItCannotUseWithTheKitsMessage) {
  const std::string noTerminal(e2e::kNoTerminalRefusal);
  const std::string tooSmall(e2e::kTooSmallRefusal);
  struct Case {
    std::string_view name;
    PtyOptions options;
    int exitCode;
    std::string report;  // on standard error; empty: the device opens
  };
  const Case cases[] = {
      {"no controlling terminal", {30, 100, "xterm-256color", "C.UTF-8", false}, 255, noTerminal},
      {"a terminal type nobody knows: named on the next line", {30, 100, "no-such-terminal", "C.UTF-8", true}, 255,
       noTerminal + "No terminfo entry was found for TERM=no-such-terminal.\n"},
      {"a terminal type with control characters: shown as ?", {30, 100, "no-\x1b[2J-such\a", "C.UTF-8", true}, 255,
       noTerminal + "No terminfo entry was found for TERM=no-?[2J-such?.\n"},
      {"a terminal without cursor addressing", {30, 100, "dumb", "C.UTF-8", true}, 255,
       noTerminal + "TERM=dumb describes a terminal that cannot place its cursor.\n"},
      {"79 columns", {30, 79, "xterm-256color", "C.UTF-8", true}, 255, tooSmall + "This terminal is 79 columns by 30 rows.\n"},
      {"24 rows", {24, 100, "xterm-256color", "C.UTF-8", true}, 255, tooSmall + "This terminal is 100 columns by 24 rows.\n"},
      {"exactly 80 x 25", {25, 80, "xterm-256color", "C.UTF-8", true}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyChild child(c.options, OpenOrRefuse);
    EXPECT_EQ(c.exitCode, ExitCode(child.WaitExit()));
    EXPECT_EQ(c.report, child.Report());
    if (!c.report.empty()) {
      // Nothing of the refusal, and nothing of the output, reaches the terminal.
      EXPECT_EQ("", child.Output());
    }
    EXPECT_EQ(child.Found(), child.Modes());
  }
}

TEST(TtyDevice, EveryWayOutPutsTheTerminalBackAsFound) {
  struct Case {
    std::string_view name;
    std::function<int(term::TtyDevice&)> ending;
  };
  const Case cases[] = {
      {"the shutdown sequence",
       [](term::TtyDevice& device) {
         device.RestoreScreen();
         device.WriteConsole("\r\n\n");
         return 0;
       }},
      {"the device destroyed while showing its screen", [](term::TtyDevice&) { return 0; }},
      {"a termination signal during the wait for a key",
       [](term::TtyDevice& device) {
         raise(SIGTERM);
         try {
           device.WaitKey();
         } catch (const kit::Stopped& stopped) {
           device.RestoreScreen();
           return 128 + stopped.signal;
         }
         return 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyChild child({}, [&] {
      term::OpenResult opened = term::OpenTtyDevice("Korvane");
      if (!opened.device) return 99;
      opened.device->Present(AllCharacters(), kit::Cursor{{5, 5}, false});
      return c.ending(*opened.device);
    });
    int code = ExitCode(child.WaitExit());
    EXPECT_NE(99, code);
    EXPECT_EQ(child.Found(), child.Modes());
    const std::string& out = child.Output();
    std::size_t entered = out.find("\x1b[?1049h");
    std::size_t left = out.rfind("\x1b[?1049l");
    ASSERT_NE(std::string::npos, entered);
    ASSERT_NE(std::string::npos, left);
    EXPECT_LT(out.rfind("\u25A0"), left) << "the screen was not drawn before it was left";
    std::size_t hidden = out.rfind("\x1b[?25l");
    std::size_t shown = out.rfind("\x1b[?25h");
    ASSERT_NE(std::string::npos, hidden);
    ASSERT_NE(std::string::npos, shown);
    EXPECT_GT(shown, hidden) << "the cursor was left hidden";
    // Alt as an ESC prefix only while the screen was up: the terminal's own
    // setting saved before the first drawing and put back after the last.
    std::size_t asked = out.find(kMetaEscapeSaveAndSet);
    std::size_t back = out.rfind(kMetaEscapeBack);
    ASSERT_NE(std::string::npos, asked);
    ASSERT_NE(std::string::npos, back);
    EXPECT_LT(asked, out.find("\u25A0"));
    EXPECT_GT(back, out.rfind("\u25A0"));
    EXPECT_EQ(std::string::npos, out.find("\x1b[?1036h", back));
  }
}

TEST(TtyDevice, AltIsAnEscPrefixOnlyWhileTheKitsScreenIsUp) {
  PtyChild child({}, [] {
    term::OpenResult opened = term::OpenTtyDevice("Korvane");
    if (!opened.device) return 99;
    term::TtyDevice& device = *opened.device;
    device.Present(ViewerLikeScreen(0), kit::Cursor{});
    Mark("drawn");
    device.WriteConsole("operator\r\n");
    Mark("operator");
    device.Present(ViewerLikeScreen(1), kit::Cursor{});
    Mark("again");
    device.RestoreScreen();
    Mark("restored");
    return 0;
  });
  EXPECT_EQ(0, ExitCode(child.WaitExit()));
  std::string first = child.Between("", "drawn");
  EXPECT_LT(first.find(kMetaEscapeSaveAndSet), first.find("line 0 of the log")) << Escaped(first);
  // The operator's text goes out in the terminal's own setting, and coming
  // back to the kit's screen asks again.
  std::string away = child.Between("drawn", "operator");
  EXPECT_LT(away.find(kMetaEscapeBack), away.find("operator")) << Escaped(away);
  std::string again = child.Between("operator", "again");
  EXPECT_LT(again.find(kMetaEscapeSaveAndSet), again.find("line 19 of the log")) << Escaped(again);
  EXPECT_NE(std::string::npos, child.Between("again", "restored").find(kMetaEscapeBack));
  EXPECT_EQ(std::string::npos, child.Output().substr(child.Output().find("{restored}")).find("\x1b[?1036"));
}

TEST(TtyDevice, ShutdownOutputEndsWithTheConsoleText) {
  PtyChild child({}, [] {
    term::OpenResult opened = term::OpenTtyDevice("Korvane");
    if (!opened.device) return 99;
    opened.device->Present(AllCharacters(), kit::Cursor{{5, 5}, true});
    opened.device->RestoreScreen();
    opened.device->WriteConsole("\r\n\n");
    opened.device.reset();
    return 0;
  });
  EXPECT_EQ(0, ExitCode(child.WaitExit()));
  // Destroying the device after the shutdown sequence sends nothing more.
  // The text went out in the terminal's own modes: each LF as CR LF.
  const std::string_view console = "\r\r\n\r\n";
  ASSERT_GE(child.Output().size(), console.size());
  EXPECT_EQ(console, child.Output().substr(child.Output().size() - console.size()));
}

TEST(TtyDevice, ACrashRestoresTheTerminalAndEndsByTheSameSignal) {
  const int signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
  for (int signal : signals) {
    SCOPED_TRACE(strsignal(signal));
    PtyChild child({}, [signal] {
      term::OpenResult opened = term::OpenTtyDevice("Korvane");
      if (!opened.device) return 99;
      opened.device->Present(ViewerLikeScreen(0), kit::Cursor{{3, 9}, false});
      raise(signal);
      return 98;
    });
    ptyterm::ExitStatus status = child.WaitExit();
    ASSERT_NE(0, status.signal) << ptyterm::Describe(status);
    EXPECT_EQ(signal, status.signal);
    EXPECT_EQ(child.Found(), child.Modes());
    // After the last drawing: attributes reset, the whole screen the scroll
    // region, the cursor shown, and last the alternate screen left.
    const std::string& out = child.Output();
    std::size_t drawn = out.rfind("line 18");
    ASSERT_NE(std::string::npos, drawn);
    std::string tail = out.substr(drawn);
    std::size_t reset = tail.find("\x1b[m");
    std::size_t region = tail.find("\x1b[1;30r");
    std::size_t shown = tail.find("\x1b[?25h");
    std::size_t left = tail.find("\x1b[?1049l");
    std::size_t metaBack = tail.find(kMetaEscapeBack);
    ASSERT_NE(std::string::npos, metaBack) << "Alt left as an ESC prefix";
    EXPECT_LT(metaBack, left);
    ASSERT_NE(std::string::npos, left);
    ASSERT_NE(std::string::npos, region);
    ASSERT_NE(std::string::npos, shown);
    EXPECT_LT(reset, region);
    EXPECT_LT(region, shown);
    EXPECT_LT(shown, left) << "the scroll region is set while still on the alternate screen";
    EXPECT_EQ(out.find("\x1b[?1049l", drawn), out.rfind("\x1b[?1049l"));
  }
}

TEST(TtyDevice, TerminationSignalsStopTheWaitInsteadOfEndingTheProcess) {
  const int signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
  for (bool pausing : {false, true}) {
    for (int signal : signals) {
      SCOPED_TRACE(std::string(pausing ? "Pause, " : "WaitKey, ") + strsignal(signal));
      PtyChild child({}, [pausing] {
        term::OpenResult opened = term::OpenTtyDevice("Korvane");
        if (!opened.device) return 99;
        opened.device->Present(ViewerLikeScreen(0), kit::Cursor{});
        Report("waiting");
        try {
          if (pausing) {
            opened.device->Pause(60 * 60 * 1000);
          } else {
            opened.device->WaitKey();
          }
        } catch (const kit::Stopped& stopped) {
          return stopped.signal;
        }
        return 98;
      });
      ASSERT_TRUE(child.WaitForReport("waiting"));
      child.Signal(signal);
      EXPECT_EQ(signal, ExitCode(child.WaitExit()));
    }
  }
}

TEST(TtyDevice, KeysComeRawFromTheTerminalThroughTheDecoder) {
  struct Case {
    std::string_view name;
    std::string_view bytes;
    kit::KeyCode key;
  };
  const Case cases[] = {
      {"a letter", "a", 0x1E61},
      {"Enter as CR, not turned into LF", "\r", 0x1C0D},
      {"Ctrl-C is a key, not a signal", "\x03", 0x2E03},
      {"Ctrl-Z is a key, not a stop", "\x1a", 0x2C1A},
      {"Ctrl-\\ is a key, not a quit", "\x1c", 0x2B1C},
      {"Ctrl-S is a key, not flow control", "\x13", 0x1F13},
      {"Up in CSI form", "\x1b[A", 0x4800},
      {"Esc alone, once nothing follows", "\x1b", 0x011B},
      {"Alt-X", "\x1bx", 0x2D00},
      {"F1 in SS3 form", "\x1bOP", 0x3B00},
  };
  PtyChild child({}, [] {
    term::OpenResult opened = term::OpenTtyDevice("Korvane");
    if (!opened.device) return 99;
    opened.device->Present(ViewerLikeScreen(0), kit::Cursor{});
    Report("ready");
    for (;;) {
      kit::KeyCode key = opened.device->WaitKey();
      Report(Hex(key, 4));
      if (key == 0x2E63) return 0;  // 'c' ends the run
    }
  });
  ASSERT_TRUE(child.WaitForReport("ready"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    child.ForgetReport();
    child.Send(c.bytes);
    EXPECT_TRUE(child.WaitForReport(Hex(c.key, 4))) << "reported: " << child.Report();
  }
  child.Send("c");
  EXPECT_EQ(0, ExitCode(child.WaitExit()));
}

// Child side: every key on a line of its own until 'c'. After Alt-H it is
// busy for 200 ms and after PgDn or PgUp for 5 ms, without reading the
// terminal, as the viewer is while Help grows open or a page rolls.
int ReportKeysBusily() {
  term::OpenResult opened = term::OpenTtyDevice("Korvane");
  if (!opened.device) return 99;
  term::TtyDevice& device = *opened.device;
  device.Present(ViewerLikeScreen(0), kit::Cursor{});
  Report("ready");
  for (;;) {
    kit::KeyCode key = device.WaitKey();
    Report(Hex(key, 4));
    if (key == 0x2E63) return 0;
    if (key == kit::keys::kAltH) device.Pause(200);
    if (key == kit::keys::kPgDn || key == kit::keys::kPgUp) device.Pause(5);
  }
}

std::string Lines(const std::vector<std::string>& keys) {
  std::string out;
  for (const std::string& key : keys) out += key + "\n";
  return out;
}

// Bytes the terminal sent in one go while the program was busy: everything
// already sent is read before an ESC is judged, so a sequence that a read
// cut in two, or that waited behind slow work, is never an Esc.
TEST(TtyDevice, KeysQueuedBehindBusyWorkNeverTurnIntoEsc) {
  struct Case {
    std::string_view name;
    std::string bytes;
    std::vector<std::string> keys;
  };
  std::vector<Case> cases;
  {
    Case c{"Alt-H, then 253 letters and Down: the ESC of Down is byte 256", "\x1bh", {"2300"}};
    c.bytes += std::string(253, 'q') + "\x1b[B";
    c.keys.insert(c.keys.end(), 253, "1071");
    c.keys.push_back("5000");
    cases.push_back(c);
  }
  {
    Case c{"63 pages, each a moment's work, then three letters and Down", "", {}};
    for (int i = 0; i < 63; ++i) {
      c.bytes += i % 2 == 0 ? "\x1b[6~" : "\x1b[5~";
      c.keys.push_back(i % 2 == 0 ? "5100" : "4900");
    }
    c.bytes += "qwe\x1b[B";
    c.keys.insert(c.keys.end(), {"1071", "1177", "1265", "5000"});
    cases.push_back(c);
  }
  {
    Case c{"Alt-H, then 1500 Downs: more than the terminal holds at once", "\x1bh", {"2300"}};
    for (int i = 0; i < 1500; ++i) c.bytes += "\x1b[B";
    c.keys.insert(c.keys.end(), 1500, "5000");
    cases.push_back(c);
  }
  cases.push_back({"Alt-H, then Esc twice: two Escs, not one Alt-Esc", "\x1bh\x1b\x1b", {"2300", "011B", "011B"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyChild child({}, ReportKeysBusily);
    ASSERT_TRUE(child.WaitForReport("ready"));
    child.ForgetReport();
    child.Send(c.bytes);
    EXPECT_TRUE(child.WaitForReportLines(c.keys.size()));
    child.Send("c");
    EXPECT_EQ(0, ExitCode(child.WaitExit()));
    EXPECT_EQ(Lines(c.keys) + "2E63\n", child.Report());
  }
}

// ESC and a letter 30 ms apart are Alt with the letter; 80 ms apart, Esc and
// then the letter. The gap is measured around the writes: a sample that load
// pushed out of its band is taken again, and so is one whose keys differ, in
// case the child was kept from running; five samples in the band that all
// differ fail.
TEST(TtyDevice, AnEscIsAltWithALetterWithinTheDelayAndEscAfterIt) {
  using std::chrono::milliseconds;
  struct Case {
    std::string_view name;
    milliseconds gap;
    milliseconds atLeast;  // the least the gap between the bytes may have been
    milliseconds atMost;   // and the most
    std::string keys;
  };
  const Case cases[] = {
      {"30 ms apart", milliseconds(30), milliseconds(0), milliseconds(45), "2D00\n"},
      {"80 ms apart", milliseconds(80), milliseconds(60), milliseconds(60000), "011B\n2D78\n"},
  };
  PtyChild child({}, ReportKeysBusily);
  ASSERT_TRUE(child.WaitForReport("ready"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int inBand = 0;
    bool seen = false;
    std::string got;
    for (int attempt = 0; attempt < 40 && inBand < 5 && !seen; ++attempt) {
      child.ForgetReport();
      const Clock::time_point beforeEsc = Clock::now();
      child.Send("\x1b");
      const Clock::time_point afterEsc = Clock::now();
      std::this_thread::sleep_until(afterEsc + c.gap);
      const Clock::time_point beforeLetter = Clock::now();
      child.Send("x");
      const Clock::time_point afterLetter = Clock::now();
      // Either way the letter is in the last key reported.
      ASSERT_TRUE(child.WaitFor("the letter's key reported", [&] {
        return child.Report().ends_with("2D00\n") || child.Report().ends_with("2D78\n");
      })) << child.Report();
      if (beforeLetter - afterEsc < c.atLeast || afterLetter - beforeEsc > c.atMost) continue;
      ++inBand;
      got = child.Report();
      seen = got == c.keys;
    }
    if (inBand == 0) GTEST_SKIP() << "the machine is too busy to space two writes " << c.gap.count() << " ms apart";
    EXPECT_TRUE(seen) << "got " << got << " in " << inBand << " samples, want " << c.keys;
  }
  child.Send("c");
  EXPECT_EQ(0, ExitCode(child.WaitExit()));
}

TEST(TtyDevice, PresentSendsOnlyWhatChanged) {
  PtyChild child({}, [] {
    term::OpenResult opened = term::OpenTtyDevice("Korvane");
    if (!opened.device) return 99;
    term::TtyDevice& device = *opened.device;
    kit::Screen screen = ViewerLikeScreen(0);
    device.Present(screen, kit::Cursor{});
    Mark("first");
    device.Present(screen, kit::Cursor{});
    Mark("same");
    screen.At(12, 40) = kit::Cell{'Q', 0x1F};
    device.Present(screen, kit::Cursor{});
    Mark("one cell");
    kit::Screen scrolled = ViewerLikeScreen(1);
    scrolled.At(11, 40) = kit::Cell{'Q', 0x1F};
    device.Present(scrolled, kit::Cursor{});
    Mark("scrolled");
    return 0;
  });
  EXPECT_EQ(0, ExitCode(child.WaitExit()));
  std::string first = child.Between("", "first");
  std::string same = child.Between("first", "same");
  std::string oneCell = child.Between("same", "one cell");
  std::string scrolled = child.Between("one cell", "scrolled");
  EXPECT_GT(first.size(), 2000u);
  EXPECT_EQ("", same);
  EXPECT_NE(std::string::npos, oneCell.find('Q'));
  EXPECT_LT(oneCell.size(), 40u) << oneCell;
  // Nineteen rows moved up by one: a line delete or a scroll, then the new
  // bottom row, not nineteen rows drawn again.
  EXPECT_NE(std::string::npos, scrolled.find("line 19 of the log"));
  EXPECT_EQ(std::string::npos, scrolled.find("line 10 of the log"));
  EXPECT_LT(scrolled.size(), 400u);
}

// A present reaches the terminal in one write, however many places on the
// screen it touches, so that the terminal never shows half of it.
TEST(TtyDevice, EachPresentIsOneWrite) {
  PtyChild child({}, [] {
    term::OpenResult opened = term::OpenTtyDevice("Korvane");
    if (!opened.device) return 99;
    term::TtyDevice& device = *opened.device;
    kit::Screen screen = ViewerLikeScreen(0);
    device.Present(screen, kit::Cursor{});
    struct Case {
      std::string_view name;
      std::function<void(kit::Screen&)> change;
    };
    const Case cases[] = {
        {"scrolled", [](kit::Screen& s) { s = ViewerLikeScreen(1); }},
        {"a cell on every row",
         [](kit::Screen& s) {
           for (int row = 0; row < kit::kScreenRows; ++row) s.At(row, 3 * row) = kit::Cell{'#', 0x4E};
         }},
    };
    std::string counts;
    for (const Case& c : cases) {
      c.change(screen);
      long before = WriteCalls();
      device.Present(screen, kit::Cursor{});
      long after = WriteCalls();
      counts += std::string(c.name) + ": " + std::to_string(before < 0 ? -1 : after - before) + "\n";
    }
    Report(counts);
    return 0;
  });
  EXPECT_EQ(0, ExitCode(child.WaitExit()));
  if (child.Report().find("-1") != std::string::npos) GTEST_SKIP() << "no write count from the kernel";
  EXPECT_EQ("scrolled: 1\na cell on every row: 1\n\n", child.Report());
}

TEST(TtyDevice, NoByteOfTheScreenReachesTheTerminalAsAControlCharacter) {
  struct Case {
    std::string_view name;
    const char* locale;
    bool utf8;
  };
  const Case cases[] = {{"UTF-8 locale", "C.UTF-8", true}, {"C locale", "C", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyOptions options;
    options.locale = c.locale;
    PtyChild child(options, [] {
      term::OpenResult opened = term::OpenTtyDevice("Korvane");
      if (!opened.device) return 99;
      opened.device->Present(AllCharacters(), kit::Cursor{});
      Mark("drawn");
      return 0;
    });
    EXPECT_EQ(0, ExitCode(child.WaitExit()));
    std::string drawn = child.Between("", "drawn");
    // Cursor movement, line feeds, the character-set shifts and escape
    // sequences are the terminal's own; no other control byte may appear.
    const std::string_view allowed("\b\t\n\r\x0e\x0f\x1b", 7);
    for (unsigned char byte : drawn) {
      bool control = byte < 0x20 || byte == 0x7F;
      if (control && allowed.find(static_cast<char>(byte)) == std::string_view::npos) {
        ADD_FAILURE() << "control byte " << Hex(byte, 4) << " sent";
        break;
      }
      if (!c.utf8 && byte >= 0x80) {
        ADD_FAILURE() << "byte " << Hex(byte, 4) << " sent in a locale that is not UTF-8";
        break;
      }
    }
    if (c.utf8) {
      for (std::string_view glyph : {"\u263A", "\u2191", "\u2193", "\u2554", "\u2302", "\u00C7"}) {
        EXPECT_NE(std::string::npos, drawn.find(glyph)) << glyph;
      }
    } else {
      EXPECT_NE(std::string::npos, drawn.find("\x1b(0")) << "no line-drawing set used";
    }
  }
}

TEST(TtyDevice, ATooSmallTerminalShowsANoticeKeepsThePresentsAndDeliversKeys) {
  PtyChild child({}, [] {
    term::OpenResult opened = term::OpenTtyDevice("Korvane");
    if (!opened.device) return 99;
    term::TtyDevice& device = *opened.device;
    kit::Screen screen = ViewerLikeScreen(0);
    device.Present(screen, kit::Cursor{});
    Report("ready");
    kit::KeyCode key = device.WaitKey();
    Report(Hex(key, 4));
    // Presented while the terminal is too small: kept, shown once it fits.
    screen = ViewerLikeScreen(500);
    device.Present(screen, kit::Cursor{});
    Report("presented");
    key = device.WaitKey();
    Report(Hex(key, 4));
    return 0;
  });
  ASSERT_TRUE(child.WaitForReport("ready"));
  child.Resize(20, 70);
  ASSERT_TRUE(child.WaitForOutput("Korvane needs a terminal of at least 80 x 25; this one is 70 x 20."));
  child.Send("k");
  ASSERT_TRUE(child.WaitForReport(Hex(0x256B, 4)));
  ASSERT_TRUE(child.WaitForReport("presented"));
  std::size_t smallFrom = child.Output().size();
  child.Resize(30, 100);
  ASSERT_TRUE(child.WaitForOutput("line 518 of the log"));
  EXPECT_GE(child.Output().find("line 500 of the log"), smallFrom)
      << "a present was shown while the terminal was too small";
  child.Send("z");
  EXPECT_TRUE(child.WaitForReport(Hex(0x2C7A, 4)));
  EXPECT_EQ(0, ExitCode(child.WaitExit()));
}

TEST(TtyDevice, SaveScreenTellsWhetherTheTerminalHasAnAlternateScreen) {
  struct Case {
    std::string_view name;
    const char* term;
    bool saved;
  };
  const Case cases[] = {{"xterm-256color", "xterm-256color", true}, {"linux console", "linux", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyOptions options;
    options.term = c.term;
    PtyChild child(options, [] {
      term::OpenResult opened = term::OpenTtyDevice("Korvane");
      if (!opened.device) return 99;
      return opened.device->SaveScreen() ? 1 : 0;
    });
    EXPECT_EQ(c.saved ? 1 : 0, ExitCode(child.WaitExit()));
  }
}

TEST(TtyDevice, ClearConsoleClearsOnlyWhenStandardOutputIsATerminal) {
  for (bool toTerminal : {false, true}) {
    SCOPED_TRACE(toTerminal ? "standard output the terminal" : "standard output a pipe");
    PtyChild child({}, [toTerminal] {
      term::OpenResult opened = term::OpenTtyDevice("Korvane");
      if (!opened.device) return 99;
      opened.device->Present(ViewerLikeScreen(0), kit::Cursor{});
      opened.device->RestoreScreen();
      Mark("restored");
      if (toTerminal) dup2(STDIN_FILENO, STDOUT_FILENO);
      opened.device->ClearConsole();
      Mark("cleared");
      return 0;
    });
    EXPECT_EQ(0, ExitCode(child.WaitExit()));
    EXPECT_EQ(toTerminal ? "\x1b[H\x1b[2J" : "", child.Between("restored", "cleared"));
  }
}

}  // namespace
