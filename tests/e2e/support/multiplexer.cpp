// tmux and GNU screen sessions of a test's own, and the processes found on
// their panes' sessions through /proc.
#include "support/multiplexer.hpp"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <utility>
#include <vector>

namespace e2e {

namespace {

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr && *path != '\0' ? path : "/usr/local/bin:/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    std::string candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// A shell prompt that no output of the tests looks like, no file the
// shell reads at start, no home with the multiplexers' own start-up files.
void SetShellEnvironment(Launch& launch, const std::string& home, const std::string& programDir) {
  launch.env = {
      {"HOME", home},
      {"SHELL", "/bin/sh"},
      {"PS1", "$ "},
      {"PS2", "> "},
      {"ENV", ""},
      {"PATH", programDir + ":/usr/local/bin:/usr/bin:/bin"},
      // Not inside another session of either, whatever ran the tests.
      {"TMUX", ""},
      {"STY", ""},
  };
}

// Runs program args with the session's environment, no terminal, and waits.
void RunQuietly(const Launch& base, const std::string& program, std::vector<std::string> args) {
  Launch run = base;
  run.program = program;
  run.args = std::move(args);
  DetachedRun ignored;
  std::string failure;
  ptyterm::RunWithoutTerminal(run, ignored, kTimeout, failure);
}

}  // namespace

void PrintTo(const MuxSetup& setup, std::ostream* os) { *os << setup.name; }

std::string MultiplexerPath(Multiplexer mux) { return FindOnPath(mux == Multiplexer::kTmux ? "tmux" : "screen"); }

MuxSession::MuxSession(const MuxSetup& setup, std::string workDir, std::string programDir)
    : setup_(setup), program_(MultiplexerPath(setup.mux)) {
  launch_.program = program_;
  launch_.term = "xterm-256color";
  launch_.locale = setup.locale;
  launch_.output = Output::kTerminal;
  const std::string home = dir_.MakeDir("home");
  SetShellEnvironment(launch_, home, programDir);
  if (setup.mux == Multiplexer::kTmux) {
    std::ostringstream conf;
    conf << "set -g status off\n"
         << "set -g default-terminal " << setup.innerTerm << "\n"
         << "set -g default-command /bin/sh\n"
         // Esc reaches the pane at once, as on a terminal of its own.
         << "set -g escape-time 0\n"
         << "set -g focus-events off\n"
         << "set -g set-clipboard off\n"
         << "set -g remain-on-exit off\n"
         << "set -g exit-empty on\n";
    const std::string confPath = dir_.WriteFile("tmux.conf", conf.str());
    launch_.args = {"-f", confPath, "-S", dir_.PathOf("tmux.sock"), "new-session", "-c", workDir};
  } else {
    const std::string screenDir = dir_.MakeDir("screens");
    ::chmod(screenDir.c_str(), 0700);  // screen refuses a socket directory others may read
    launch_.env.emplace_back("SCREENDIR", screenDir);
    std::ostringstream conf;
    conf << "startup_message off\n"
         << "altscreen " << (setup.altScreen ? "on" : "off") << "\n"
         << "shell /bin/sh\n"
         << "chdir " << workDir << "\n"
         << "vbell off\n"
         << "defflow off\n"
         << "hardstatus off\n"
         // Esc reaches the window at once, as on a terminal of its own.
         << "maptimeout 0\n";
    const std::string confPath = dir_.WriteFile("screenrc", conf.str());
    launch_.args = {"-c", confPath, "-S", "korvane-test"};
  }
}

MuxSession::~MuxSession() { Quit(); }

void MuxSession::Quit() {
  if (program_.empty()) return;
  if (setup_.mux == Multiplexer::kTmux) {
    RunQuietly(launch_, program_, {"-S", dir_.PathOf("tmux.sock"), "kill-server"});
  } else {
    RunQuietly(launch_, program_, {"-S", "korvane-test", "-X", "quit"});
  }
}

pid_t SessionOf(pid_t pid) {
  std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(statFile, line)) return -1;
  // pid (comm) state ppid pgrp session ...; comm may hold blanks.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(line.substr(close + 1));
  std::string state;
  long ppid = 0, pgrp = 0, session = 0;
  if (!(rest >> state >> ppid >> pgrp >> session)) return -1;
  return static_cast<pid_t>(session);
}

pid_t ProcessInSession(pid_t session, std::string_view name) {
  if (session <= 0) return -1;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return -1;
  pid_t newest = -1;
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0') continue;
    std::ifstream commFile(std::string("/proc/") + entry->d_name + "/comm");
    std::string comm;
    if (!std::getline(commFile, comm) || comm != name) continue;
    if (SessionOf(static_cast<pid_t>(pid)) != session) continue;
    if (pid > newest) newest = static_cast<pid_t>(pid);
  }
  ::closedir(proc);
  return newest;
}

}  // namespace e2e
