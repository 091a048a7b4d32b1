// The few terminal-description look-ups the device makes, on the terminal
// description in use (the one set up by CheckTerminal or by the curses screen).
// Kept apart because the terminfo header defines names that clash with C++.
#pragma once

#include <string>

namespace term {

// True when the terminal on fd has a description the device can drive (known
// to terminfo, not hard-copy or generic, with cursor addressing). Leaves no
// description in use and never prints or exits.
bool CheckTerminal(int fd);
// When terminfo has no entry for the TERM value in the environment, a line
// that says so and names it ("No terminfo entry was found for TERM=x."),
// printable ASCII only; otherwise empty.
std::string MissingEntryNote(int fd);

// A string capability with its padding worked out, empty when the terminal
// has none; with parameters, as the capability takes them (cup: row, col;
// csr: top, bottom).
std::string TermString(const char* name);
std::string TermString(const char* name, int first, int second);
bool HasTermString(const char* name);
// A string capability as the description holds it, its parameters not filled
// in; empty when the terminal has none.
std::string RawTermString(const char* name);
// capability (a description's string, such as setaf's) with its one
// parameter filled in; no terminal description is needed.
std::string ExpandCapability(const std::string& capability, int first);
// A numeric capability, -1 when the terminal has none.
int TermNumber(const char* name);

}  // namespace term
