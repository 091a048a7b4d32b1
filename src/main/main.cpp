// The program's entry: the locale, --help and --version, the terminal device
// (or the kit's refusal), then a whole run of the viewer, whose exit code is
// the process's.
#include <clocale>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/run.hpp"
#include "term/tty_device.hpp"

int main(int argc, char** argv) {
  // Out of memory anywhere, the program ends with 254 and the terminal put
  // back, even where an exception could not be thrown or unwound.
  std::set_new_handler(term::EndForWantOfMemory);
  // Only the character set matters (UTF-8 or not, a glyph's width); taking
  // the other categories too makes every start slower.
  std::setlocale(LC_CTYPE, "");
  korvane::StreamMessages out(stdout);
  int code = 0;
  try {
    std::vector<std::string> args(argv, argv + argc);
    // --help and --version need no terminal: `korvane --help | less` works,
    // and so does a run with no terminal at all.
    if (const std::optional<int> answered = korvane::AnswerWithoutTerminal(args, KORVANE_VERSION, out)) {
      return *answered;
    }
    term::OpenResult opened = term::OpenTtyDevice("Korvane");
    if (!opened.device) {
      term::WriteRefusal(opened.message);
      return opened.exitCode;
    }
    code = korvane::Run(args, *opened.device, out, korvane::PathFormForStandardOutput());
  } catch (const std::bad_alloc&) {
    // An array too long to be had at all, which the new-handler never sees.
    term::WriteRefusal(term::kNoMemoryMessage);
    return kit::kExitNoMemory;
  }
  out.Flush();
  return code;
}
