// The terminal's description, read once through ncurses' terminfo library
// and kept for the life of the process: the one source of what the terminal
// can do. Kept apart because the terminfo header defines names that clash
// with C++.
#pragma once

#include <string>

namespace term {

// What reading the description for the terminal on fd came to.
enum class Description {
  kUsable,     // known to terminfo, with cursor addressing: kept in use
  kNoEntry,    // terminfo has no entry for TERM
  kNoDatabase, // no terminfo database at all
  kUnusable,   // hard-copy, generic or without cursor addressing
};

// Reads the description of the TERM in the environment for the terminal on
// fd, and keeps it in use when it can drive the screen. Never prints or exits.
Description LoadDescription(int fd);

// A string capability with its padding taken out, so that the bytes can be
// written straight to the terminal; empty when the terminal has none. With
// parameters, as the capability takes them (cup: row, col; csr: top, bottom).
std::string TermString(const char* name);
std::string TermString(const char* name, int first);
std::string TermString(const char* name, int first, int second);
bool HasTermString(const char* name);
// A string capability as the description holds it, its parameters not filled
// in; empty when the terminal has none.
std::string RawTermString(const char* name);
// capability (a description's string, such as setaf's) with its one
// parameter filled in; no terminal description is needed.
std::string ExpandCapability(const std::string& capability, int first);
// capability (as RawTermString gives it) with its parameters filled in and
// its padding taken out, ready to send; empty for an empty capability.
std::string FillIn(const std::string& capability, int first);
std::string FillIn(const std::string& capability, int first, int second);
// A numeric capability, -1 when the terminal has none.
int TermNumber(const char* name);
// A boolean capability.
bool TermFlag(const char* name);

}  // namespace term
