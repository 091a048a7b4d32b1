// Terminal-description look-ups through terminfo, with padding delays taken
// out by tputs so that the bytes can be written straight to the terminal.
//
// The terminfo header names its terminal structure "term", the name of this
// layer's namespace; the structure is only ever used through pointers here.
#define term terminfo_terminal
#include <term.h>
#undef term

#include "term/terminfo.hpp"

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

Description LoadDescription(int fd) {
  // A description read before is let go: only the one read now is in use.
  if (cur_term != nullptr) del_curterm(cur_term);
  int status = 0;
  if (setupterm(nullptr, fd, &status) != 0) {
    // 0: no entry (or a generic one, which ncurses does not tell apart);
    // -1: no terminfo database at all; 1 with an error: hard-copy.
    if (status == 0) return Description::kNoEntry;
    if (status == -1) return Description::kNoDatabase;
    return Description::kUnusable;
  }
  if (Capability("cup") == nullptr || tigetflag("hc") > 0 || tigetflag("gn") > 0) {
    del_curterm(cur_term);
    return Description::kUnusable;
  }
  return Description::kUsable;
}

std::string TermString(const char* name) { return Expand(Capability(name)); }

std::string TermString(const char* name, int first) {
  const char* value = Capability(name);
  if (value == nullptr) return {};
  return Expand(tiparm(value, first));
}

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

std::string FillIn(const std::string& capability, int first) {
  if (capability.empty()) return {};
  return Expand(tiparm(capability.c_str(), first));
}

std::string FillIn(const std::string& capability, int first, int second) {
  if (capability.empty()) return {};
  return Expand(tiparm(capability.c_str(), first, second));
}

int TermNumber(const char* name) {
  int value = tigetnum(name);
  return value < 0 ? -1 : value;
}

bool TermFlag(const char* name) { return tigetflag(name) > 0; }

}  // namespace term
