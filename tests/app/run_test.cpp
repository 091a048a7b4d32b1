// Whole runs on a fake device with temporary logs: the usage text, the open
// failures, a screen that cannot be kept, the two ways out, a signal, short
// logs, and log bytes that reach the screen only as characters.
#include "app/run.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "kit/kit.hpp"
#include "support/fake_device.hpp"
#include "support/kit_print.hpp"
#include "support/screen_picture.hpp"
#include "support/temp_log.hpp"
#include "support/viewer_harness.hpp"
#include "support/viewer_windows.hpp"
#include "view/main_screen.hpp"

namespace {

using testing_support::FakeDevice;
using testing_support::LineText;
using testing_support::NumberedRecords;
using testing_support::NumberedText;
using testing_support::RowText;
using testing_support::ScreenDiff;
using testing_support::TempDir;
using testing_support::TempLog;
namespace keys = kit::keys;

using windows::kViewLeft;
using windows::kViewTop;
// The right edge is inclusive, so the loops run to col <= kViewRight. From kViewLeft that makes 64
// columns: 62 of log text with one blank on either side.
constexpr int kViewRight = windows::kViewport.right;

const std::string kUsage =
    "Korvane v1.2 PCBoard Caller Log Viewer\n"
    "Written by the Korvane developers\n"
    "\n"
    "This program colorizes and displays a PCBoard 14.x CALLER log file\n"
    "in reverse order, so most recent activity is shown first.\n"
    "\n"
    "Run it by typing:   Korvane <filename>\n"
    "\n"
    "Where <filename> is the name of the caller log to display.\n"
    "\n"
    "\n"
    "\n";

// This line comes out ahead of whatever else the run prints, since failing to keep the screen does
// not end the run.
const std::string kSaveFailed = "Unable to save video screen\n";
// What the shutdown leaves on the console: CR LF LF, then the cursor back
// where it stood at start.
const std::string kShutdownConsole = "\r\n\n" + std::string(FakeDevice::kCursorBack);

struct Outcome {
  int code;
  std::string out;
};

// Runs without the fourth argument of Run, so the path form is the default one. The device is
// taken by reference so that a test can look at its frames, console text and counters afterwards.
Outcome RunOn(FakeDevice& device, const std::vector<std::string>& args) {
  korvane::MessageText out;
  int code = korvane::Run(args, device, out);
  return {code, out.str()};
}

// The two lines of an open failure, then the reason on a line of its own.
std::string OpenFailure(const std::string& path, const std::string& reason) {
  // The path goes in byte for byte. A test that expects a visible form of the path has to pass
  // that form in itself.
  return "Unable to open " + path + " file\n\nSHARE.EXE must be loaded to run Korvane on a network!\n" + reason +
         "\n";
}

// The viewport row as the viewer shows a loaded record's text.
std::string ShownRow(const std::string& text) { return " " + LineText(text) + " "; }

// Takes each cell's character back to one byte, so a row can be compared with the log's own bytes,
// those above 0x7F included.
std::string ViewRowBytes(const kit::Screen& screen, int row) {
  std::string bytes;
  for (int col = kViewLeft; col <= kViewRight; ++col) bytes += static_cast<char>(screen.At(kViewTop + row, col).ch);
  return bytes;
}

// The present before the last key read (the shutdown presents once more after it).
const kit::Screen& ScreenBeforeLastKey(const FakeDevice& device) {
  // Needs at least two presents. With a single frame the unsigned index wraps round, and at()
  // throws instead of reading outside the frames.
  return device.frames.at(device.frames.size() - 2).screen;
}

TEST(Run, WithoutAnArgumentShowsTheUsageTextOnACleanedConsole) {
  // Pins the number of line ends in the expected text itself, so a blank line lost while editing
  // kUsage is caught here, whatever the program prints.
  ASSERT_EQ(std::count(kUsage.begin(), kUsage.end(), '\n'), 12);
  struct Case {
    const char* name;
    bool canSave;
    std::string out;
    int restores;
  };
  const Case cases[] = {
      {"screen kept", true, kUsage, 1},
      {"screen not kept", false, kSaveFailed + kUsage, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDevice device;
    device.canSave = c.canSave;
    Outcome run = RunOn(device, {"korvane"});
    EXPECT_EQ(run.code, 10);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(device.console, "\x0c") << "the console is cleared before the usage text";
    // Only a screen that was kept can be put back: one restore when the save worked, none when it
    // failed. Either way nothing may be left saved at the end.
    EXPECT_EQ(device.restores, c.restores);
    EXPECT_FALSE(device.saved);
    // The usage text does not wait for a key.
    EXPECT_EQ(device.keysRead, 0);
  }
}

// --help and --version are answered only as the one argument; every other
// command line is left to the run, which takes it as a log's name.
TEST(AnswerWithoutTerminal, OnlyALoneHelpOrVersionIsAnswered) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // No value means the arguments were not answered and the run has to take them; 0 is an answer,
    // and the program would end with it.
    std::optional<int> code;
    std::string out;
  };
  const Case cases[] = {
      {"--help", {"korvane", "--help"}, 0, kUsage},
      {"--version", {"korvane", "--version"}, 0, "korvane 9.8.7\n"},
      {"no argument", {"korvane"}, std::nullopt, ""},
      {"a log", {"korvane", "CALLER"}, std::nullopt, ""},
      {"--help and more", {"korvane", "--help", "CALLER"}, std::nullopt, ""},
      {"-- --help", {"korvane", "--", "--help"}, std::nullopt, ""},
      {"-h", {"korvane", "-h"}, std::nullopt, ""},
      {"--help=1", {"korvane", "--help=1"}, std::nullopt, ""},
      {"--versions", {"korvane", "--versions"}, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    korvane::MessageText out;
    // The version is handed in by the caller and comes back after the program's name, so "9.8.7"
    // gives "korvane 9.8.7" and a line end.
    EXPECT_EQ(korvane::AnswerWithoutTerminal(c.args, "9.8.7", out), c.code);
    // An unanswered command line must leave the text empty as well, or stray words would come
    // ahead of the run's own messages.
    EXPECT_EQ(out.str(), c.out);
  }
}

TEST(Run, DashDashTakesTheNextArgumentAsTheLogAndAloneIsNoArgument) {
  TempDir dir;
  // The records are numbered 0 to 29 from oldest to newest, so the log opened correctly shows
  // number 29 on the top row.
  const std::string log = dir.WriteFile("CALLER", NumberedRecords(0, 30));
  {
    SCOPED_TRACE("-- and a log");
    FakeDevice device{keys::kEsc};
    EXPECT_EQ(RunOn(device, {"korvane", "--", log}).code, 0);
    EXPECT_EQ(RowText(device.LastFrame().screen, kViewTop, kViewLeft, kViewRight), ShownRow(NumberedText(29)));
  }
  {
    SCOPED_TRACE("-- and a missing --help");
    FakeDevice device;
    // After -- the word --help is an ordinary relative path. The case counts on the working
    // directory holding no file of that name.
    Outcome run = RunOn(device, {"korvane", "--", "--help"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, OpenFailure("--help", "No such file or directory"));
  }
  {
    SCOPED_TRACE("-- alone");
    FakeDevice device;
    Outcome run = RunOn(device, {"korvane", "--"});
    EXPECT_EQ(run.code, 10);
    EXPECT_EQ(run.out, kUsage);
  }
}

TEST(Run, ALogThatCannotBeOpenedGivesBothMessagesWithThePathAsTyped) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string path;
    std::string reason;  // the line after the two messages
  };
  const std::string plain = dir.WriteFile("plain", NumberedRecords(0, 3));
  // A vector and not an array, because one more case may be added below. The names with percent
  // signs check that the path is copied into the message and never read as a format: %s, %d and %n
  // must come out as typed. The FIFO has no writer, so a plain blocking open for reading would
  // hang the test instead of failing it.
  std::vector<Case> cases = {
      {"missing file", dir.PathOf("CALLER"), "No such file or directory"},
      {"directory", dir.MakeDir("logs"), "Is a directory"},
      {"FIFO", dir.MakeFifo("pipe"), "Not a regular file"},
      {"a device", "/dev/null", "Not a regular file"},
      {"a file taken for a directory", plain + "/CALLER", "Not a directory"},
      {"%s and spaces, missing", dir.PathOf("%s %d %n caller log"), "No such file or directory"},
      {"%s and spaces, a directory", dir.MakeDir("%s 100% log"), "Is a directory"},
      {"non-UTF-8 bytes", dir.PathOf("caller\xff\xfe\x80.log"), "No such file or directory"},
      {"relative, missing", "no such dir/CALLER", "No such file or directory"},
  };
  // Root may read a file whatever its mode bits say, so for root the open would succeed and the
  // expected reason would never appear.
  if (::geteuid() != 0) {
    cases.push_back({"unreadable", dir.WriteFile("locked", NumberedRecords(0, 30), 0000), "Permission denied"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDevice device;
    Outcome run = RunOn(device, {"korvane", c.path});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, OpenFailure(c.path, c.reason));
    // The operator's screen was already kept when the open failed, so this way out has to restore
    // it too.
    EXPECT_EQ(device.restores, 1);
    EXPECT_FALSE(device.saved);
    // An open failure neither clears the console, as the usage text does, nor writes the line ends
    // and cursor move of a normal shutdown.
    EXPECT_EQ(device.console, "");
    EXPECT_EQ(device.keysRead, 0);
  }
}

// On a terminal the message shows the path's control bytes visibly; the file
// itself is still looked for, and opened, under the name exactly as typed.
TEST(Run, OnATerminalThePathsControlBytesAreShownButTheFileIsOpenedAsTyped) {
  TempDir dir;
  const std::string name = "log\x1b]0;title\a\x9b\x7f";
  // Control bytes below 0x20 become a caret and the character 0x40 higher: ESC, 0x1B, gives ^[ and
  // BEL, 0x07, gives ^G. DEL, 0x7F, gives ^?. The byte 0x9B is not valid UTF-8 on its own and is
  // written out as the four characters \x9b.
  const std::string shown = "log^[]0;title^G\\x9b^?";
  {
    SCOPED_TRACE("missing: the message names the visible form");
    FakeDevice device;
    korvane::MessageText out;
    // Calls Run directly, because RunOn has no way to pass the path form.
    EXPECT_EQ(korvane::Run({"korvane", dir.PathOf(name)}, device, out, korvane::PathForm::kVisibleUtf8), 1);
    EXPECT_EQ(out.str(), OpenFailure(dir.PathOf(shown), "No such file or directory"));
  }
  {
    SCOPED_TRACE("present: the log under the typed name is shown");
    dir.WriteFile(name, NumberedRecords(0, 30));
    FakeDevice device{keys::kEsc};
    korvane::MessageText out;
    // Code 0 shows that the raw name was opened: only that name was written to the directory, so
    // looking for the visible form would give code 1.
    EXPECT_EQ(korvane::Run({"korvane", dir.PathOf(name)}, device, out, korvane::PathForm::kVisibleUtf8), 0);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(RowText(ScreenBeforeLastKey(device), kViewTop, kViewLeft, kViewRight), ShownRow(NumberedText(29)));
  }
}

TEST(Run, WhenTheScreenCannotBeKeptItSaysSoAndRunsOnWithNothingToRestore) {
  TempLog log(NumberedRecords(0, 30));
  FakeDevice device{keys::kEsc};
  device.canSave = false;
  Outcome run = RunOn(device, {"korvane", log.Path()});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, kSaveFailed);
  // With nothing kept there is nothing to put back, yet the closing console bytes and the visible
  // cursor checked below are the same as in a normal run.
  EXPECT_EQ(device.restores, 0);
  EXPECT_EQ(device.console, kShutdownConsole);
  EXPECT_EQ(RowText(ScreenBeforeLastKey(device), kViewTop, kViewLeft, kViewRight), ShownRow(NumberedText(29)));
  EXPECT_TRUE(device.LastFrame().cursor.visible);
}

TEST(Run, EscAndAltXBringTheOperatorsScreenBackAndLeaveTheLogAsItWas) {
  struct Case {
    const char* name;
    kit::KeyCode exitKey;
    std::vector<std::string> extraArgs;
  };
  const Case cases[] = {
      {"Esc", keys::kEsc, {}},
      {"Alt-X", keys::kAltX, {}},
      {"Esc, further arguments ignored", keys::kEsc, {"second", "--third"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempLog log(NumberedRecords(0, 700));
    // An old time with a nanosecond part is set so that even a write of identical bytes would show
    // as a changed time.
    log.SetModTime(1'000'000'000, 123'456'789);
    const timespec oldTime = log.ModTime();
    // Checks that the time was really set; without it the comparison at the end could pass while
    // proving little.
    ASSERT_EQ(oldTime.tv_sec, 1'000'000'000);
    const std::string bytes = log.Contents();

    FakeDevice device{keys::kDown, c.exitKey};
    std::vector<std::string> args = {"korvane", log.Path()};
    args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
    Outcome run = RunOn(device, args);

    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, "");
    // Both keys must have been used: a loop that ended on the Down would leave the exit key
    // behind.
    EXPECT_EQ(device.KeysLeft(), 0u);
    EXPECT_EQ(device.restores, 1);
    EXPECT_FALSE(device.saved);
    EXPECT_EQ(device.console, kShutdownConsole);
    EXPECT_TRUE(device.LastFrame().cursor.visible);

    // Before the Down: the newest 19 of the 650 loaded; before the exit key, one line older.
    const kit::Screen& first = device.frames.at(device.frames.size() - 3).screen;
    const kit::Screen& second = ScreenBeforeLastKey(device);
    // The last three frames are the view before the Down, the view before the exit key and the
    // shutdown. The cursor is hidden while the log is shown and visible again only at the end.
    EXPECT_FALSE(device.frames.at(device.frames.size() - 3).cursor.visible);
    // Row 0 is the newest line in view and each row below is one older. The first view runs from
    // 699 down to 681, the second from 698 down to 680.
    for (int r = 0; r < 19; ++r) {
      SCOPED_TRACE("row " + std::to_string(r));
      EXPECT_EQ(RowText(first, kViewTop + r, kViewLeft, kViewRight), ShownRow(NumberedText(699 - r)));
      EXPECT_EQ(RowText(second, kViewTop + r, kViewLeft, kViewRight), ShownRow(NumberedText(698 - r)));
    }

    EXPECT_EQ(log.Contents(), bytes);
    const timespec after = log.ModTime();
    EXPECT_EQ(after.tv_sec, oldTime.tv_sec);
    EXPECT_EQ(after.tv_nsec, oldTime.tv_nsec);
  }
}

TEST(Run, ASignalRestoresTheTerminalAndEndsWith128PlusItsNumber) {
  struct Case {
    const char* name;
    // The plain signal number, from which the expected code follows: 128 + 15 = 143, 128 + 2 = 130
    // and 128 + 1 = 129.
    int signal;
    bool canSave;
    int code;
    int restores;
  };
  const Case cases[] = {
      {"SIGTERM", 15, true, 143, 1},
      {"SIGINT", 2, true, 130, 1},
      {"SIGHUP, screen not kept", 1, false, 129, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempLog log(NumberedRecords(0, 40));
    FakeDevice device{keys::kDown, keys::kPgDn};
    device.canSave = c.canSave;
    // No exit key is queued. Once the Down and the PgDn are read, the stop is the only thing that
    // can end the loop, and keysRead == 2 below confirms that both were taken first.
    device.StopWhenKeysRunOut(c.signal);
    Outcome run = RunOn(device, {"korvane", log.Path()});
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.out, c.canSave ? "" : kSaveFailed);
    EXPECT_EQ(device.keysRead, 2);
    EXPECT_EQ(device.restores, c.restores);
    EXPECT_FALSE(device.saved);
    EXPECT_TRUE(device.LastFrame().cursor.visible);
    // No CR LF LF, but the cursor goes back where it stood all the same.
    EXPECT_EQ(device.console, FakeDevice::kCursorBack);
  }
}

// A device that cuts the log short at its first present: the Loading window
// is shown before the seek, so the seek then falls before the file's start.
class ShrinkingLogDevice : public FakeDevice {
 public:
  // Only a reference to the log is kept, so the log has to outlive the device; the test declares
  // it first for that reason.
  explicit ShrinkingLogDevice(const TempLog& log) : log_(log) {}
  void Present(const kit::Screen& screen, const kit::Cursor& cursor) override {
    // The test for an empty list must come before the base call, which records the frame. The 64
    // bytes left are one record: 62 of text, then CR and LF.
    if (frames.empty()) log_.Truncate(64);
    FakeDevice::Present(screen, cursor);
  }

 private:
  const TempLog& log_;
};

TEST(Run, AFailedSeekShowsItsMessageAndEndsWithCode3) {
  TempLog log(NumberedRecords(0, 100));
  ShrinkingLogDevice device(log);
  // The run stops on the message until a key comes, so one key is queued to let it go on to its
  // end.
  device.PushKey(keys::kEnter);
  Outcome run = RunOn(device, {"korvane", log.Path()});
  EXPECT_EQ(run.code, 3);
  // The text shown in the window is also given as a message, so it can still be read after the
  // screen has been restored.
  EXPECT_EQ(run.out, std::string(windows::kSeekErrorText.text) + "\n");
  EXPECT_EQ(device.keysRead, 1) << "the message waits for a key";
  EXPECT_EQ(device.restores, 1);
  EXPECT_FALSE(device.saved);
  EXPECT_TRUE(device.LastFrame().cursor.visible);
  // This way out leaves out the closing line ends and the cursor move that Esc and Alt-X produce.
  EXPECT_EQ(device.console, "");
}

TEST(Run, ShortLogsAreShownAndTheKeyLoopWaitsForEsc) {
  struct Case {
    const char* name;
    std::string bytes;
    int lines;
  };
  // A record is 64 bytes, so 63 bytes do not make one and show no line at all. Eighteen and twenty
  // lie on either side of the 19 rows of the view.
  const Case cases[] = {
      {"empty", "", 0},
      {"63 bytes", std::string(63, 'x'), 0},
      {"one record", NumberedRecords(0, 1), 1},
      {"five records", NumberedRecords(0, 5), 5},
      {"eighteen records", NumberedRecords(0, 18), 18},
      {"twenty records", NumberedRecords(0, 20), 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempLog log(c.bytes);
    FakeDevice device{keys::kPgDn, keys::kEsc};
    Outcome run = RunOn(device, {"korvane", log.Path()});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(device.KeysLeft(), 0u);
    EXPECT_EQ(device.console, kShutdownConsole);
    const kit::Screen& shown = ScreenBeforeLastKey(device);
    // A PgDn of a log up to 19 lines leaves the view as it was; of 20 it moves one.
    const int top = c.lines == 20 ? 18 : c.lines - 1;
    for (int r = 0; r < 19; ++r) {
      SCOPED_TRACE("row " + std::to_string(r));
      const int line = top - r;
      EXPECT_EQ(RowText(shown, kViewTop + r, kViewLeft, kViewRight),
                line >= 0 ? ShownRow(NumberedText(line)) : std::string(64, ' '));
    }
  }
}

TEST(Run, EveryByteOfARecordReachesTheScreenAsItsCharacterInItsOwnRow) {
  // 0x01 to 0xFF but CR and Ctrl-Z, which the reading rules take away.
  std::string all;
  // The counter is an int because an unsigned char could never exceed 0xFF and the loop would not
  // end.
  for (int b = 0x01; b <= 0xFF; ++b)
    if (b != 0x0D && b != 0x1A) all += static_cast<char>(b);
  std::vector<std::string> texts;
  std::string records;
  // There are 253 bytes left, which is four full texts of 62 and one of 5. LineText brings the
  // short one to the full width, so that each record stays 64 bytes long.
  for (std::size_t at = 0; at < all.size(); at += 62) {
    texts.push_back(LineText(all.substr(at, 62)));
    records += texts.back() + "\r\n";
  }
  ASSERT_EQ(texts.size(), 5u);
  TempLog log(records);
  FakeDevice device{keys::kEsc};
  Outcome run = RunOn(device, {"korvane", log.Path()});
  ASSERT_EQ(run.code, 0);
  // The log holds the byte 0x07, which must be drawn as a character and not ring the bell.
  EXPECT_EQ(device.bells, 0);

  const kit::Screen& shown = ScreenBeforeLastKey(device);
  for (int row = 0; row < 5; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    // The newest record is on top, so the order is reversed: row 0 shows texts[4] and row 4 shows
    // texts[0].
    EXPECT_EQ(ViewRowBytes(shown, row), " " + texts[static_cast<std::size_t>(4 - row)] + " ");
  }
  for (int row = 5; row < 19; ++row) EXPECT_EQ(ViewRowBytes(shown, row), std::string(64, ' ')) << "row " << row;

  // Outside the viewport the screen is the main screen untouched.
  FakeDevice cleanDevice;
  kit::Kit cleanKit(cleanDevice);
  korvane::DrawMainScreen(cleanKit);
  // A copy, since its viewport is overwritten next. Taking those cells from the shown screen
  // leaves only differences outside the viewport for ScreenDiff to report.
  kit::Screen expected = cleanKit.GetScreen();
  for (int row = 0; row < 19; ++row)
    for (int col = kViewLeft; col <= kViewRight; ++col) expected.At(kViewTop + row, col) = shown.At(kViewTop + row, col);
  EXPECT_EQ(ScreenDiff(expected, shown), "");
}

}  // namespace
