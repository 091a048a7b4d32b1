// Opening the terminal device: the controlling terminal, its signal
// handlers, its description and size, each checked in turn, so that a
// refusal says why. Nothing reaches the terminal here: the first present
// takes it into the kit's use.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "kit/utf8.hpp"
#include "term/terminfo.hpp"
#include "term/tty_device.hpp"
#include "term/tty_device_impl.hpp"

namespace term {

namespace {

using Impl = TtyDevice::Impl;

// Why the device could not be opened, as OpenResult gives it.
struct Refusal {
  std::string message;
  int exitCode = kit::kExitRefused;
};

Refusal NoTerminal(std::string why = {}) {
  Refusal refusal{std::string(kNoTerminalMessage), kit::kExitRefused};
  if (!why.empty()) refusal.message += "\n" + why;
  return refusal;
}

OpenResult Refused(Refusal refusal) { return OpenResult{nullptr, refusal.exitCode, std::move(refusal.message)}; }

// A descriptor's errno as the reason a terminal could not be used, where it
// is one the operator can do something about.
std::string DescriptorShortage(int error) {
  if (error == EMFILE || error == ENFILE) return std::strerror(error) + std::string(".");
  return {};
}

// The TERM value as it may be shown: printable ASCII, at most 64 characters.
std::string Shown(const char* name) {
  constexpr std::size_t kMostShown = 64;
  std::string shown;
  for (const char* c = name; *c != '\0' && shown.size() < kMostShown; ++c) {
    shown += (*c >= 0x20 && *c < 0x7f) ? *c : '?';
  }
  if (std::strlen(name) > kMostShown) shown += "...";
  return shown;
}

// The Debian package with the entry of a well-known terminal that ncurses'
// own base package does not hold.
std::string_view PackageWithEntry(std::string_view name) {
  struct Entry {
    std::string_view prefix;
    std::string_view package;
  };
  static constexpr Entry kEntries[] = {
      {"xterm-kitty", "kitty-terminfo"}, {"foot", "foot-terminfo"},      {"alacritty", "ncurses-term"},
      {"kitty", "ncurses-term"},         {"st", "ncurses-term"},         {"putty", "ncurses-term"},
      {"konsole", "ncurses-term"},       {"gnome", "ncurses-term"},      {"mlterm", "ncurses-term"},
      {"tmux-direct", "ncurses-term"},   {"xterm-direct", "ncurses-term"}, {"vte", "ncurses-term"},
      {"iterm", "ncurses-term"},         {"terminator", "ncurses-term"},
  };
  for (const Entry& entry : kEntries) {
    const bool whole = name == entry.prefix;
    const bool family = name.size() > entry.prefix.size() && name.substr(0, entry.prefix.size()) == entry.prefix &&
                        name[entry.prefix.size()] == '-';
    if (whole || family) return entry.package;
  }
  return {};
}

// Why the description of the terminal cannot drive the screen, for the
// refusal's second line.
std::string DescriptionProblem(Description found) {
  const char* name = std::getenv("TERM");
  if (name == nullptr || *name == '\0') {
    return "TERM is not set, so the terminal's type is not known (for example TERM=xterm-256color).";
  }
  const std::string shown = Shown(name);
  switch (found) {
    case Description::kNoEntry: {
      std::string note = "No terminfo entry was found for TERM=" + shown + ".";
      if (std::string_view package = PackageWithEntry(name); !package.empty()) {
        note += " On Debian it is in the package " + std::string(package) + ".";
      }
      return note;
    }
    case Description::kNoDatabase:
      return "No terminfo database was found (on Debian, the package ncurses-base holds it).";
    case Description::kUnusable:
      return "TERM=" + shown + " describes a terminal that cannot place its cursor.";
    case Description::kUsable:
      break;
  }
  return {};
}

}  // namespace

OpenResult OpenTtyDevice(std::string_view programName) {
  try {
    errno = 0;
    std::unique_ptr<TtySession> tty = TtySession::Open();
    if (!tty) return Refused(NoTerminal(DescriptorShortage(errno)));
    // The handlers need a pipe, and the description a descriptor of its own
    // for a moment: without them a shortage of descriptors would read as a
    // terminal terminfo does not know.
    if (!tty->InstallSignalHandlers()) return Refused(NoTerminal(DescriptorShortage(errno)));
    if (int spare = dup(tty->Fd()); spare < 0) {
      return Refused(NoTerminal(DescriptorShortage(errno)));
    } else {
      close(spare);
    }
    const Description found = LoadDescription(tty->Fd());
    if (found != Description::kUsable) return Refused(NoTerminal(DescriptionProblem(found)));
    TerminalCaps caps = ReadCaps();
    // The size is checked before anything is drawn, where the kernel knows it.
    std::optional<TermSize> size = TerminalSize(*tty, caps);
    if (!size) return Refused(NoTerminal("The terminal's size is not known."));
    if (TooSmallForTheScreen(*size)) {
      return Refused({std::string(kTooSmallMessage) + "\nThis terminal is " + std::to_string(size->cols) +
                          " columns by " + std::to_string(size->rows) + " rows.",
                      kit::kExitRefused});
    }
    auto d = std::make_unique<Impl>(std::move(tty), std::move(caps), kit::LocaleIsUtf8(), std::getenv("NO_COLOR"));
    d->programName = programName;
    d->size = *size;
    d->state.SetSize(*size);
    // Stock xterm sends Alt as the meta bit, which cannot be told from a
    // typed letter: it is asked for ESC prefixes while the kit's screen is
    // up (xterm's meta-sends-escape mode, its own setting saved and put
    // back); terminals that do not know the mode ignore it.
    d->state.AddMode({"\x1b[?1036s\x1b[?1036h", "\x1b[?1036r"});
    return OpenResult{std::make_unique<TtyDevice>(std::move(d)), 0, {}};
  } catch (const std::bad_alloc&) {
    return Refused({std::string(kNoMemoryMessage), kit::kExitNoMemory});
  }
}

}  // namespace term
