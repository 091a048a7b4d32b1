// A terminal that has stopped reading the viewer's output (a frozen link, a
// paused terminal): waiting until the viewer is blocked writing to it, and
// until keys sent have reached the terminal's input queue unread.
#pragma once

#include <cstddef>

#include <gtest/gtest.h>

#include "support/pty_terminal.hpp"

namespace e2e {

// The viewer is blocked writing to a terminal nobody reads: for a while
// nothing more of its output arrives, keys sent wait unread, and (where the
// kernel tells) it sits in write.
testing::AssertionResult WaitForStall(PtyTerminal& term);

// At least count bytes of keys wait unread in the terminal's input queue
// (the kernel hands keys written to the terminal on a moment later).
testing::AssertionResult WaitForKeysUnread(const PtyTerminal& term, std::size_t count);

}  // namespace e2e
