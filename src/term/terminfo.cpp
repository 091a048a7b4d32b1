// Terminal-description look-ups through terminfo, with padding delays taken
// out by tputs so that the bytes can be written straight to the terminal.
#include <ncursesw/curses.h>
// The terminfo header names its terminal structure "term", the name of this
// layer's namespace; the structure is only ever used through pointers here.
#define term terminfo_terminal
#include <ncursesw/term.h>
#undef term

#include "term/terminfo.hpp"

#include <cstdlib>
#include <cstring>

namespace term {

namespace {

std::string* gCapture = nullptr;

int CaptureByte(int byte) {
  gCapture->push_back(static_cast<char>(byte));
  return byte;
}

const char* Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return nullptr;
  return value;
}

std::string Expand(const char* value) {
  std::string bytes;
  if (value == nullptr) return bytes;
  gCapture = &bytes;
  tputs(value, 1, CaptureByte);
  gCapture = nullptr;
  return bytes;
}

}  // namespace

bool CheckTerminal(int fd) {
  int status = 0;
  if (setupterm(nullptr, fd, &status) != OK || status != 1) return false;
  bool usable = Capability("cup") != nullptr;
  del_curterm(cur_term);
  return usable;
}

std::string MissingEntryNote(int fd) {
  const char* name = std::getenv("TERM");
  if (name == nullptr || *name == '\0') return {};
  int status = 1;
  if (setupterm(nullptr, fd, &status) == OK) {
    del_curterm(cur_term);
    return {};
  }
  // 0: no entry (or a generic one, which ncurses does not tell apart);
  // -1 is no terminfo database at all, 1 an entry curses refuses.
  if (status != 0) return {};
  constexpr std::size_t kMostShown = 64;
  std::string shown;
  for (const char* c = name; *c != '\0' && shown.size() < kMostShown; ++c) {
    shown += (*c >= 0x20 && *c < 0x7f) ? *c : '?';
  }
  if (std::strlen(name) > kMostShown) shown += "...";
  return "No terminfo entry was found for TERM=" + shown + ".";
}

std::string TermString(const char* name) { return Expand(Capability(name)); }

std::string TermString(const char* name, int first, int second) {
  const char* value = Capability(name);
  if (value == nullptr) return {};
  return Expand(tiparm(value, first, second));
}

bool HasTermString(const char* name) { return Capability(name) != nullptr; }

std::string RawTermString(const char* name) {
  const char* value = Capability(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string ExpandCapability(const std::string& capability, int first) {
  const char* expanded = tiparm(capability.c_str(), first);
  return expanded == nullptr ? std::string() : std::string(expanded);
}

int TermNumber(const char* name) {
  int value = tigetnum(name);
  return value < 0 ? -1 : value;
}

}  // namespace term
