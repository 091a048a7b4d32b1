// A whole run: the kit on the device, the operator's screen kept, the
// argument, the log opened and measured, the main screen, the loaded tail,
// the filled viewport and the key loop. Every way out returns its exit code.
#include "app/run.hpp"

#include <memory>
#include <optional>
#include <string_view>

#include "app/key_loop.hpp"
#include "app/shutdown.hpp"
#include "app/visible_path.hpp"
#include "app/viewer.hpp"
#include "kit/kit.hpp"
#include "log/line_buffer.hpp"
#include "log/load_log_tail.hpp"
#include "log/log_file.hpp"
#include "view/loading_window.hpp"
#include "view/main_screen.hpp"
#include "view/search.hpp"
#include "view/viewport.hpp"

namespace korvane {

namespace {

// Twelve lines on screen: the text and the one line end written after it.
constexpr std::string_view kUsage =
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
    "\n";

// The newest records into lines, behind the Loading window. A failed seek or
// read is shown until a key is pressed; it is then the run's end.
std::optional<LoadFailure> LoadBehindLoadingWindow(kit::Kit& k, LineBuffer& lines, LogFile& log) {
  OpenLoadingWindow(k);
  std::optional<LoadFailure> failure;
  switch (LoadLogTail(lines, log)) {
    case LoadResult::kLoaded:
      CloseLoadingWindow(k);
      return std::nullopt;
    case LoadResult::kSeekFailed:
      failure = LoadFailure::kSeek;
      break;
    case LoadResult::kReadFailed:
      failure = LoadFailure::kRead;
      break;
  }
  ShowLoadFailure(k, *failure);
  return failure;
}

int RunViewer(Viewer& viewer, LineBuffer& lines, const std::vector<std::string>& args,
              Messages& out, PathForm pathForm) {
  kit::Kit& k = viewer.ui;

  if (!k.SaveScreen()) {
    out << "Unable to save video screen\n";
    out.Flush();
  } else {
    k.ClearScreen();
  }

  // "--" ends the options: the argument after it is the log, even one
  // named --help.
  const std::size_t pathAt = args.size() >= 2 && args[1] == "--" ? 2 : 1;
  if (args.size() <= pathAt) {
    GiveScreenBack(k, Ending::kUsage);
    out << kUsage << '\n';
    return kExitUsage;
  }

  // The path is opened as typed; the messages write it as text, never as a
  // format, with its control bytes visible when they reach a terminal.
  const std::string& path = args[pathAt];
  LogFile log;
  if (!log.Open(path)) {
    GiveScreenBack(k, Ending::kMessage);
    out << "Unable to open " << VisiblePath(path, pathForm) << " file\n\n";
    out << "SHARE.EXE must be loaded to run Korvane on a network!\n";
    // The system's reason on a line of its own, written as the path is.
    out << VisiblePath(log.OpenFailure(), pathForm) << '\n';
    return kExitOpenFailed;
  }

  const std::int64_t length = log.Length();
  if (length == -1) {
    GiveScreenBack(k, Ending::kMessage);
    // The line end keeps the shell's prompt off the message's line.
    out << "Unable to determine size of file " << VisiblePath(path, pathForm) << '\n';
    return kExitLengthFailed;
  }
  lines.SetLineCount(LineCountFor(length));

  k.SetCursorVisible(false);
  DrawMainScreen(k);
  // A log read only in part is not shown: the records that failed are the
  // newest, the ones the operator opened it for.
  if (const std::optional<LoadFailure> failure = LoadBehindLoadingWindow(k, lines, log)) {
    GiveScreenBack(k, Ending::kMessage);
    out << LoadFailureText(*failure) << '\n';
    return *failure == LoadFailure::kSeek ? kExitSeekFailed : kExitReadFailed;
  }
  viewer.viewport.InitialFill();
  return KeyLoop(viewer);
}

}  // namespace

std::optional<int> AnswerWithoutTerminal(const std::vector<std::string>& args, std::string_view version,
                                         Messages& out) {
  if (args.size() != 2) return std::nullopt;
  if (args[1] == "--help") {
    out << kUsage << '\n';
  } else if (args[1] == "--version") {
    out << "korvane " << version << '\n';
  } else {
    return std::nullopt;
  }
  out.Flush();
  return kExitOk;
}

int Run(const std::vector<std::string>& args, kit::Device& device, Messages& out, PathForm pathForm) {
  kit::Kit k(device);
  // The line buffer is 41,600 bytes: kept off the stack.
  auto lines = std::make_unique<LineBuffer>();
  Viewport viewport(k, *lines);
  Search search(k, *lines, viewport);
  Viewer viewer{k, viewport, search};
  int code = 0;
  try {
    code = RunViewer(viewer, *lines, args, out, pathForm);
  } catch (const kit::Stopped& stopped) {
    // A termination signal: the terminal as it was found, no message, the
    // cursor where it stood.
    GiveScreenBack(k, Ending::kSignal);
    code = kExitSignalBase + stopped.signal;
  }
  out.Flush();
  return code;
}

}  // namespace korvane
