// Takes the figures printed beside the program's aims: start-up time to the
// first full screen, bytes sent to the terminal per key and peak memory, for
// korvane and for the pager beside it, each the median of several runs in an
// 80 x 25 pseudo-terminal. It measures and prints; it asserts nothing.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "capture_screens.hpp"
#include "fixtures.hpp"
#include "pty_session.hpp"
#include "screen_file.hpp"

namespace bench {
namespace {

using std::chrono::milliseconds;

constexpr int kRows = 25;
constexpr int kCols = 80;
// No byte for this long after the awaited screen: the program is waiting
// for a key again.
constexpr milliseconds kQuiet{250};
constexpr milliseconds kTimeout{20000};

constexpr int kSmallRecords = 1024;  // 64 KiB
constexpr int kPageRecords = 650;
constexpr std::int64_t kSparseSize = std::int64_t{5} << 30;

// Korvane's viewport: screen rows 3 to 21; a line's text from column 9.
constexpr int kViewportTop = 3;
constexpr int kViewportRows = 19;
constexpr int kTextCol = 9;
constexpr int kLoadedMax = 650;
// The pager shows 24 lines above its prompt.
constexpr int kPagerLines = kRows - 1;

struct Options {
  std::string korvane;
  std::string less = "/usr/bin/less";
  std::string screensAlone;  // korvane_screens_alone
  int runs = 15;
  std::string dumpDir;
  bool startUpOnly = false;  // only the start-up tables (a quick look)
  std::string valgrind;      // callgrind counts the instructions; empty: no counts
};

struct Logs {
  std::filesystem::path dir;
  std::string small;   // 1024 records, 64 KiB
  std::string sparse;  // 5 GiB, the same 1024 records at its end
  std::string page;    // 650 records
  std::string screens;  // the screens korvane presents on small before its first key
};

// The terminal and the locale every timed program runs with.
std::vector<std::pair<std::string, std::string>> TerminalEnv() {
  return {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}};
}

Program Korvane(const Options& options, const std::string& log) { return {{options.korvane, log}, TerminalEnv()}; }

// The screens korvane presents at start-up, presented alone.
Program ScreensAlone(const Options& options, const Logs& logs) {
  return {{options.screensAlone, logs.screens}, TerminalEnv()};
}

// The pager as it comes, with no history file written.
Program Less(const Options& options, std::vector<std::string> args) {
  args.insert(args.begin(), options.less);
  auto env = TerminalEnv();
  env.emplace_back("LESSHISTFILE", "-");
  return {std::move(args), std::move(env)};
}

// The viewport shows line top down to top - 18 of the loaded lines.
bool ViewportShows(const PtySession& s, const std::vector<std::string>& loaded, int top) {
  for (int row = 0; row < kViewportRows; ++row) {
    const int index = top - row;
    const bool has = index >= 0 && index < static_cast<int>(loaded.size());
    const std::string& want = has ? loaded[static_cast<std::size_t>(index)] : std::string();
    if (s.Text(kViewportTop + row, kTextCol, kTextCol + kRecordText - 1) != want) return false;
  }
  return true;
}

// The pager's 24 lines show the file's records first onwards.
bool PagerShows(const PtySession& s, int first) {
  for (int row = 0; row < kPagerLines; ++row) {
    if (s.Text(row, 0, kCols - 1) != RecordText(first + row)) return false;
  }
  return true;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  std::size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

struct Series {
  std::vector<double> values;
  double Median() const { return bench::Median(values); }
  double Min() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
  double Max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

// The temporary folder of the logs, taken away on every way out.
std::filesystem::path gLogDir;

[[noreturn]] void Fail(const std::string& what, const PtySession* s = nullptr) {
  std::cerr << "run-figures: " << what << "\n";
  if (!gLogDir.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(gLogDir, ignored);
  }
  if (s != nullptr) {
    std::cerr << "screen:\n";
    for (int row = 0; row < s->Rows(); ++row) std::cerr << "  |" << s->Text(row, 0, s->Cols() - 1) << "\n";
    const std::string& out = s->Output();
    std::cerr << "last output: " << Escaped(out.substr(out.size() > 400 ? out.size() - 400 : 0)) << "\n";
  }
  std::exit(1);
}

void Quit(PtySession& s, std::string_view key, rusage* usage = nullptr) {
  if (!s.Send(key)) Fail("could not send the key that ends the program", &s);
  ptyterm::ExitStatus status;
  rusage ru{};
  if (!s.WaitExit(status, ru, kTimeout)) Fail("the program did not end", &s);
  if (!(status == ptyterm::ExitStatus::Exited(0))) Fail("the program ended with " + ptyterm::Describe(status), &s);
  if (usage != nullptr) *usage = ru;
}

double MsSince(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// --- start-up -----------------------------------------------------------------

// From just before the fork to the last byte of the first screen that shows
// what was awaited, once the program has gone quiet.
double StartUp(const Program& program, const std::function<bool(const PtySession&)>& full, std::string_view quitKey) {
  PtySession s(kRows, kCols);
  if (!s.Start(program)) Fail("could not start " + program.argv[0]);
  if (!s.Settle([&] { return full(s); }, kQuiet, kTimeout)) Fail("no full screen from " + program.argv[0], &s);
  double ms = MsSince(s.Started(), s.LastOutput());
  Quit(s, quitKey);
  return ms;
}

struct StartUpFigures {
  Series small;
  Series sparse;
  Series pager;
  Series screensAlone;
};

StartUpFigures MeasureStartUp(const Options& options, const Logs& logs) {
  const std::vector<std::string> loaded = NewestRecords(kSmallRecords, kLoadedMax);
  const int newest = static_cast<int>(loaded.size()) - 1;
  auto korvaneFull = [&](const PtySession& s) { return ViewportShows(s, loaded, newest); };
  auto pagerFull = [](const PtySession& s) { return PagerShows(s, kSmallRecords - kPagerLines); };
  StartUpFigures f;
  // One run of each first, not counted: the programs and the logs in the
  // page cache, as for an operator who has run them before.
  StartUp(Korvane(options, logs.small), korvaneFull, "\x1b");
  StartUp(Korvane(options, logs.sparse), korvaneFull, "\x1b");
  StartUp(Less(options, {"-n", "+G", logs.small}), pagerFull, "q");
  StartUp(ScreensAlone(options, logs), korvaneFull, "\x1b");
  for (int run = 0; run < options.runs; ++run) {
    f.small.values.push_back(StartUp(Korvane(options, logs.small), korvaneFull, "\x1b"));
    f.sparse.values.push_back(StartUp(Korvane(options, logs.sparse), korvaneFull, "\x1b"));
    f.pager.values.push_back(StartUp(Less(options, {"-n", "+G", logs.small}), pagerFull, "q"));
    f.screensAlone.values.push_back(StartUp(ScreensAlone(options, logs), korvaneFull, "\x1b"));
  }
  return f;
}

// --- bytes per key and memory -------------------------------------------------------

// One key of a session: its name, its bytes, and the screen it leads to.
struct Step {
  std::string name;  // empty: a step that only moves to the next state
  std::string bytes;
  std::function<bool(const PtySession&)> shows;
};

// The bytes from the start to the first screen standing: what a whole screen costs.
const std::string kFirstScreen = "first screen";

struct SessionFigures {
  std::map<std::string, Series> bytes;
  std::map<std::string, std::string> firstBytes;  // what the first run sent, per key
  Series maxRssKiB;
};

void RunSession(const Program& program, const std::function<bool(const PtySession&)>& opened,
                const std::vector<Step>& steps, std::string_view quitKey, SessionFigures& figures,
                const std::string& dumpPrefix) {
  PtySession s(kRows, kCols);
  if (!s.Start(program)) Fail("could not start " + program.argv[0]);
  if (!s.Settle([&] { return opened(s); }, kQuiet, kTimeout)) Fail("no first screen from " + program.argv[0], &s);
  figures.bytes[kFirstScreen].values.push_back(static_cast<double>(s.BytesSeen()));
  for (const Step& step : steps) {
    std::size_t before = s.BytesSeen();
    if (!s.Send(step.bytes)) Fail("could not send " + Escaped(step.bytes), &s);
    if (!s.Settle([&] { return step.shows(s); }, kQuiet, kTimeout)) {
      Fail("the screen after " + (step.name.empty() ? Escaped(step.bytes) : step.name) + " did not come", &s);
    }
    if (step.name.empty()) continue;
    std::size_t sent = s.BytesSeen() - before;
    figures.bytes[step.name].values.push_back(static_cast<double>(sent));
    figures.firstBytes.try_emplace(step.name, s.Output().substr(before));
    if (!dumpPrefix.empty()) {
      std::ofstream(dumpPrefix + step.name + ".txt") << Escaped(s.Output().substr(before)) << "\n";
    }
  }
  rusage usage{};
  Quit(s, quitKey, &usage);
  // Linux gives ru_maxrss in KiB.
  figures.maxRssKiB.values.push_back(static_cast<double>(usage.ru_maxrss));
}

constexpr std::string_view kDown = "\x1b[B";
constexpr std::string_view kUp = "\x1b[A";
constexpr std::string_view kPgDn = "\x1b[6~";
constexpr std::string_view kPgUp = "\x1b[5~";
constexpr std::string_view kHome = "\x1b[H";
constexpr std::string_view kEnd = "\x1b[F";

// Korvane on the 650-line log: PgDn from the newest view, Home from the view
// one page older, End from the newest view, PgUp from the oldest, then up to
// the middle for Down and Up.
SessionFigures MeasureKorvaneKeys(const Options& options, const Logs& logs) {
  static const std::vector<std::string> loaded = NewestRecords(kPageRecords, kLoadedMax);
  const int newest = kPageRecords - 1;
  const int oldest = kViewportRows - 1;
  auto at = [](int top) {
    return [top](const PtySession& s) { return ViewportShows(s, loaded, top); };
  };
  std::vector<Step> steps = {
      {"PgDn", std::string(kPgDn), at(newest - 18)},
      {"Home", std::string(kHome), at(newest)},
      {"End", std::string(kEnd), at(oldest)},
      {"PgUp", std::string(kPgUp), at(oldest + 18)},
  };
  int top = oldest + 18;
  while (top < newest / 2) {
    top += 18;
    steps.push_back({"", std::string(kPgUp), at(top)});
  }
  steps.push_back({"Down", std::string(kDown), at(top - 1)});
  steps.push_back({"Up", std::string(kUp), at(top)});

  SessionFigures figures;
  for (int run = 0; run < options.runs; ++run) {
    std::string dump = run == 0 && !options.dumpDir.empty() ? options.dumpDir + "/korvane-" : "";
    RunSession(Korvane(options, logs.page), at(newest), steps, "\x1b", figures, dump);
  }
  return figures;
}

// The pager on the same file, which it shows oldest first: space from the
// first page, b back from the second, j and k from the middle, G from the
// middle and g from the end.
SessionFigures MeasurePagerKeys(const Options& options, const Logs& logs) {
  auto at = [](int first) {
    return [first](const PtySession& s) { return PagerShows(s, first); };
  };
  const int middle = kPageRecords / 2 - 25;
  const int last = kPageRecords - kPagerLines;
  std::vector<Step> steps = {
      {"space", " ", at(kPagerLines)},
      {"b", "b", at(0)},
      {"", std::to_string(middle + 1) + "g", at(middle)},
      {"j", "j", at(middle + 1)},
      {"k", "k", at(middle)},
      {"G", "G", at(last)},
      {"g", "g", at(0)},
  };
  SessionFigures figures;
  for (int run = 0; run < options.runs; ++run) {
    std::string dump = run == 0 && !options.dumpDir.empty() ? options.dumpDir + "/less-" : "";
    RunSession(Less(options, {"-n", logs.page}), at(0), steps, "q", figures, dump);
  }
  return figures;
}

// --- instructions ---------------------------------------------------------------------

// The instructions of one run under callgrind, which the machine's load does
// not move: exec to exit, with the first screen awaited and the keys sent.
double Instructions(const Options& options, const Program& program, const std::function<bool(const PtySession&)>& full,
                    const std::vector<Step>& steps, std::string_view quitKey) {
  static int count = 0;
  const std::filesystem::path out = gLogDir / ("callgrind." + std::to_string(++count));
  Program counted = program;
  counted.argv.insert(counted.argv.begin(), {options.valgrind, "--tool=callgrind", "--callgrind-out-file=" + out.string()});
  PtySession s(kRows, kCols);
  if (!s.Start(counted)) Fail("could not start " + options.valgrind);
  if (!s.Settle([&] { return full(s); }, kQuiet, kTimeout)) Fail("no full screen under callgrind", &s);
  for (const Step& step : steps) {
    if (!s.Send(step.bytes)) Fail("could not send " + Escaped(step.bytes), &s);
    if (!s.Settle([&] { return step.shows(s); }, kQuiet, kTimeout)) Fail("no screen after a key under callgrind", &s);
  }
  Quit(s, quitKey);
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0) return std::atof(line.c_str() + line.find(':') + 1);
  }
  Fail("no instruction count in " + out.string());
}

struct InstructionFigures {
  double start = 0;       // korvane, 64 KiB log, exec to exit after the first screen
  double withPage = 0;    // the same with a PgDn from the newest view
  double pagerStart = 0;  // less -n +G, the same log
};

InstructionFigures MeasureInstructions(const Options& options, const Logs& logs) {
  const std::vector<std::string> loaded = NewestRecords(kSmallRecords, kLoadedMax);
  const int newest = static_cast<int>(loaded.size()) - 1;
  auto at = [&loaded](int top) { return [&loaded, top](const PtySession& s) { return ViewportShows(s, loaded, top); }; };
  auto pagerFull = [](const PtySession& s) { return PagerShows(s, kSmallRecords - kPagerLines); };
  InstructionFigures f;
  f.start = Instructions(options, Korvane(options, logs.small), at(newest), {}, "\x1b");
  f.withPage = Instructions(options, Korvane(options, logs.small), at(newest),
                            {{"PgDn", "\x1b[6~", at(newest - 18)}}, "\x1b");
  f.pagerStart = Instructions(options, Less(options, {"-n", "+G", logs.small}), pagerFull, {}, "q");
  return f;
}

// --- the tables -------------------------------------------------------------------

std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  // No "-0.0" for a value that rounds to zero.
  std::string out = text;
  if (out.starts_with('-') && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
  return out;
}

std::string Ms(const Series& s) { return Fixed(s.Median(), 1) + " ms"; }
std::string Spread(const Series& s) { return Fixed(s.Min(), 1) + "–" + Fixed(s.Max(), 1); }
std::string Bytes(const Series& s) {
  std::string out = Fixed(s.Median(), 0);
  if (s.Min() != s.Max()) out += " (" + Fixed(s.Min(), 0) + "–" + Fixed(s.Max(), 0) + ")";
  return out;
}
std::string Met(bool met) { return met ? "yes" : "**no**"; }

void PrintStartUp(std::ostream& out, const Options& options, const StartUpFigures& start) {
  const double startRatio = start.small.Median() / start.pager.Median();
  const double sparseRatio = start.sparse.Median() / start.small.Median();
  out << "### Start-up to the first full screen (median of " << options.runs << " runs, 80 x 25)\n\n";
  out << "| Run | Median | Range | Compared with | Ratio | Target | Met |\n";
  out << "|---|---:|---:|---|---:|---|---|\n";
  out << "| korvane, 64 KiB log | " << Ms(start.small) << " | " << Spread(start.small) << " | `less -n +G`, same log: "
      << Ms(start.pager) << " | " << Fixed(startRatio, 2) << " | ≤ 0.95 × less | " << Met(startRatio <= 0.95) << " |\n";
  out << "| korvane, 5 GiB sparse log | " << Ms(start.sparse) << " | " << Spread(start.sparse)
      << " | korvane, 64 KiB log: " << Ms(start.small) << " | " << Fixed(sparseRatio, 2) << " | ≤ 1.15 × 64 KiB | "
      << Met(sparseRatio <= 1.15) << " |\n";
  out << "| `less -n +G`, 64 KiB log | " << Ms(start.pager) << " | " << Spread(start.pager) << " | | | | |\n\n";

  // The same screens presented by the same backend with no log and no
  // viewer: what the screen costs by itself, beside the pager's whole start.
  const double screensRatio = start.screensAlone.Median() / start.pager.Median();
  // Runs of the two come one after the other, so the median of the
  // differences run by run: less shaken by the machine's load than the
  // difference of the medians.
  Series own;
  for (std::size_t i = 0; i < start.small.values.size() && i < start.screensAlone.values.size(); ++i) {
    own.values.push_back(start.small.values[i] - start.screensAlone.values[i]);
  }
  const double viewerOwn = own.Median();
  out << "### What the screen costs by itself (the same runs)\n\n";
  out << "| Run | Median | Range | Compared with | Ratio |\n";
  out << "|---|---:|---:|---|---:|\n";
  out << "| the two start-up screens alone (no log read, no viewer), through the terminal backend | "
      << Ms(start.screensAlone) << " | " << Spread(start.screensAlone) << " | `less -n +G`: " << Ms(start.pager)
      << " | " << Fixed(screensRatio, 2) << " |\n";
  out << "| korvane's own work: each 64 KiB run less the screens-alone run beside it | " << Fixed(viewerOwn, 2)
      << " ms | " << Fixed(own.Min(), 1) << "–" << Fixed(own.Max(), 1) << " | korvane, 64 KiB log: "
      << Ms(start.small) << " | " << Fixed(viewerOwn / start.small.Median(), 2) << " |\n\n";

  out << "### Loader: start to the loaded screen\n\n";
  out << "| 64 KiB log | 5 GiB sparse log | Ratio |\n|---:|---:|---:|\n";
  out << "| " << Ms(start.small) << " | " << Ms(start.sparse) << " | " << Fixed(sparseRatio, 2) << " |\n\n";
}

void PrintKeysAndMemory(std::ostream& out, const Options& options, SessionFigures& mine, SessionFigures& pager) {
  const double down = mine.bytes["Down"].Median();
  const double up = mine.bytes["Up"].Median();
  const double wholeScreen = mine.bytes[kFirstScreen].Median();
  struct Row {
    std::string key, from, pagerKey, pagerFrom, target;
    std::function<bool(double mine, double theirs)> met;
  };
  const std::vector<Row> rows = {
      // A framed row is a whole terminal line (about 165 bytes with its
      // frame, shadow and colours): the region, the move and the park on top.
      {"Down", "middle", "j", "middle", "≤ 175 bytes", [](double m, double) { return m <= 175; }},
      {"Up", "middle", "k", "middle", "≤ 180 bytes", [](double m, double) { return m <= 180; }},
      {"PgDn", "newest view", "space", "first page", "≤ 18 × Down = " + Fixed(18 * down, 0),
       [down](double m, double) { return m <= 18 * down; }},
      // Measured just after End's repaint: no dearer than any other page.
      {"PgUp", "oldest view", "b", "second page", "≤ 18 × Up = " + Fixed(18 * up, 0),
       [up](double m, double) { return m <= 18 * up; }},
      // Home and End repaint the whole terminal, so that they clear away
      // what another program wrote over it: one full screen at most.
      {"Home", "a page older", "g", "end", "≤ the first screen = " + Fixed(wholeScreen, 0),
       [wholeScreen](double m, double) { return m <= wholeScreen; }},
      {"End", "newest view", "G", "middle", "≤ the first screen = " + Fixed(wholeScreen, 0),
       [wholeScreen](double m, double) { return m <= wholeScreen; }},
  };
  out << "### Bytes to the terminal for one key (650-line log, median of " << options.runs << " runs)\n\n";
  out << "| korvane key (from) | Bytes | less key (from) | Bytes | Ratio | Target | Met |\n";
  out << "|---|---:|---|---:|---:|---|---|\n";
  for (const Row& r : rows) {
    const Series& m = mine.bytes[r.key];
    const Series& t = pager.bytes[r.pagerKey];
    out << "| " << r.key << " (" << r.from << ") | " << Bytes(m) << " | " << r.pagerKey << " (" << r.pagerFrom
        << ") | " << Bytes(t) << " | " << Fixed(m.Median() / t.Median(), 2) << " | " << r.target << " | "
        << (r.met ? Met(r.met(m.Median(), t.Median())) : "") << " |\n";
  }
  out << "\n";

  const double rssRatio = mine.maxRssKiB.Median() / pager.maxRssKiB.Median();
  out << "### Peak resident memory (ru_maxrss from wait4, the sessions above)\n\n";
  out << "| korvane | less | Ratio | Target | Met |\n|---:|---:|---:|---|---|\n";
  out << "| " << Fixed(mine.maxRssKiB.Median(), 0) << " KiB | " << Fixed(pager.maxRssKiB.Median(), 0) << " KiB | "
      << Fixed(rssRatio, 2) << " | ≤ 1.0 × less | " << Met(rssRatio <= 1.0) << " |\n\n";

  out << "The bytes of one Down and one j, as the terminal received them:\n\n";
  out << "```\n" << Escaped(mine.firstBytes["Down"]) << "\n" << Escaped(pager.firstBytes["j"]) << "\n```\n\n";

  out << "How the figures are taken:\n\n"
         "- Each program runs on a pseudo-terminal of 80 x 25 (TERM=xterm-256color, LANG=C.UTF-8)\n"
         "  whose output is read back through a terminal emulator (libvterm); medians of "
      << options.runs
      << " runs.\n"
         "- *First full screen*: from just before the fork to the last byte the program writes before\n"
         "  it falls quiet (no byte for "
      << kQuiet.count()
      << " ms) with the screen complete: for korvane all 19 viewport\n"
         "  rows showing the 19 newest records (so the Loading window is gone), for less its 24 rows\n"
         "  showing the last 24 lines of the file. One uncounted run of each comes first, so that the\n"
         "  programs and the logs are in the page cache. The 5 GiB log is a sparse file ending in the\n"
         "  same 1024 records as the 64 KiB log.\n"
         "- *Screens alone*: korvane_screens_alone opens the terminal through korvane's own terminal\n"
         "  backend and presents the Loading screen and the first view that korvane presents on the\n"
         "  64 KiB log before its first key (drawn beforehand by the viewer's code, headless, and kept\n"
         "  in a file), then waits for Esc: the same exec, libraries, terminal set-up and output, with no\n"
         "  log opened and no viewer run. It is timed to the same full screen as korvane.\n"
         "- *Bytes*: everything the terminal receives from the key until the expected screen stands and\n"
         "  no byte has come for "
      << kQuiet.count()
      << " ms, from the state named. Both programs read the same file of 650\n"
         "  records of 64 bytes ending in CR LF (less hides the CR before each LF by itself). Keys are\n"
         "  sent as xterm sends them: Down ESC [ B, Up ESC [ A, PgDn ESC [ 6 ~, PgUp ESC [ 5 ~,\n"
         "  Home ESC [ H, End ESC [ F. Home and End clear the terminal and send every cell again (so\n"
         "  that they take away what another program wrote over the screen); their target is the\n"
         "  bytes of the first screen: everything from the start until the first view stands.\n"
         "- *Memory*: ru_maxrss from wait4 after one session of each: open, the keys above and the\n"
         "  moves between them, quit. The figure also counts the anonymous pages a child has from the\n"
         "  fork, about 1 MiB from this (Release) bench, below both programs' own peaks; a sanitizer\n"
         "  build of the bench inflates it.\n";
}

std::string Millions(double instructions) { return Fixed(instructions / 1e6, 2) + " M"; }

void PrintInstructions(std::ostream& out, const InstructionFigures& f) {
  const double page = f.withPage - f.start;
  out << "### Instructions (callgrind, exec to exit; the machine's load does not move them)\n\n";
  out << "| Run | korvane | less | Ratio | Target | Met |\n|---|---:|---:|---:|---|---|\n";
  out << "| a start to the first full screen and Esc, 64 KiB log | " << Millions(f.start) << " | "
      << Millions(f.pagerStart) << " (`-n +G`, q) | " << Fixed(f.start / f.pagerStart, 2) << " | ≤ less | "
      << Met(f.start <= f.pagerStart) << " |\n";
  out << "| one PgDn from the newest view (18 one-line presents) | " << Millions(page) << " | | | ≤ 2.5 M | "
      << Met(page <= 2.5e6) << " |\n\n";
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Fail("missing value after " + std::string(arg));
      return argv[++i];
    };
    if (arg == "--korvane") {
      options.korvane = value();
    } else if (arg == "--less") {
      options.less = value();
    } else if (arg == "--runs") {
      options.runs = std::max(1, std::atoi(value().c_str()));
    } else if (arg == "--screens-alone") {
      options.screensAlone = value();
    } else if (arg == "--start-up-only") {
      options.startUpOnly = true;
    } else if (arg == "--dump") {
      options.dumpDir = value();
    } else if (arg == "--valgrind") {
      options.valgrind = value();
    } else {
      Fail("usage: korvane_figures --korvane PATH [--screens-alone PATH] [--less PATH] [--runs N] [--dump DIR] "
           "[--start-up-only] [--valgrind PATH]");
    }
  }
  if (options.korvane.empty()) Fail("--korvane PATH is needed");
  // Beside this program, where the build puts it.
  if (options.screensAlone.empty()) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) Fail("cannot find korvane_screens_alone: give --screens-alone PATH");
    options.screensAlone = (self.parent_path() / "korvane_screens_alone").string();
  }
  return options;
}

Logs MakeLogs() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvane-figures-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) Fail("cannot make a temporary folder: " + std::string(std::strerror(errno)));
  Logs logs;
  logs.dir = pattern;
  gLogDir = logs.dir;
  logs.small = (logs.dir / "CALLER64K").string();
  logs.sparse = (logs.dir / "CALLER5G").string();
  logs.page = (logs.dir / "CALLER650").string();
  if (!WriteLog(logs.small, kSmallRecords) || !WriteLog(logs.sparse, kSmallRecords, kSparseSize) ||
      !WriteLog(logs.page, kPageRecords)) {
    Fail("cannot write the logs in " + logs.dir.string() + ": " + std::strerror(errno));
  }
  logs.screens = (logs.dir / "SCREENS").string();
  const std::vector<ShownScreen> screens = ScreensBeforeFirstKey(logs.small);
  if (screens.empty()) Fail("korvane's code presented nothing before its first key on " + logs.small);
  if (!WriteScreens(logs.screens, screens)) Fail("cannot write " + logs.screens + ": " + std::strerror(errno));
  return logs;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  using namespace bench;
  Options options = ParseOptions(argc, argv);
  Logs logs = MakeLogs();
  std::cerr << "start-up...\n";
  StartUpFigures start = MeasureStartUp(options, logs);
  if (options.startUpOnly) {
    std::filesystem::remove_all(logs.dir);
    PrintStartUp(std::cout, options, start);
    return 0;
  }
  std::cerr << "keys and memory...\n";
  SessionFigures mine = MeasureKorvaneKeys(options, logs);
  SessionFigures pager = MeasurePagerKeys(options, logs);
  InstructionFigures counted;
  if (!options.valgrind.empty()) {
    std::cerr << "instructions...\n";
    counted = MeasureInstructions(options, logs);
  }
  std::filesystem::remove_all(logs.dir);
  PrintStartUp(std::cout, options, start);
  if (!options.valgrind.empty()) PrintInstructions(std::cout, counted);
  PrintKeysAndMemory(std::cout, options, mine, pager);
  return 0;
}
