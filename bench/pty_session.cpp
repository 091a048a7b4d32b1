// The bench's program and screen text on the emulated terminal.
#include "pty_session.hpp"

namespace bench {

bool PtySession::Start(const Program& program) {
  if (!OpenError().empty() || program.argv.empty()) return false;
  ptyterm::Launch launch;
  launch.program = program.argv[0];
  launch.args.assign(program.argv.begin() + 1, program.argv.end());
  // Only what the figures set: the terminal and locale come with env.
  launch.term.clear();
  launch.locale.clear();
  launch.env = program.env;
  launch.output = ptyterm::Output::kTerminal;
  std::string error;
  return Terminal::Start(launch, error);
}

std::string PtySession::Text(int row, int firstCol, int lastCol) const {
  std::string out = Terminal::Text(row, firstCol, lastCol);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool PtySession::WaitExit(ptyterm::ExitStatus& status, rusage& usage, std::chrono::milliseconds timeout) {
  if (!Terminal::WaitExit(timeout)) return false;
  status = *Status();
  usage = Usage();
  return true;
}

std::string Escaped(std::string_view text) { return ptyproc::Escaped(text, ptyproc::EscapeStyle::kHex); }

}  // namespace bench
