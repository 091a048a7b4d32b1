// Waits on a terminal that has stopped reading: the viewer blocked in a
// write, keys piled up unread. What the kernel says of the process is read
// from /proc.
#include "support/stalled_terminal.hpp"

#include <sys/syscall.h>
#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// What the kernel says the process is doing: the number of the system call it
// is blocked in, or nothing while it runs or when the kernel does not say.
std::optional<long> BlockedIn(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  std::string first;
  if (!(in >> first) || first.empty() || first.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::stol(first);
}

}  // namespace

testing::AssertionResult WaitForStall(PtyTerminal& term) {
  constexpr auto kQuiet = std::chrono::milliseconds(300);
  const auto deadline = Clock::now() + kTimeout;
  std::size_t output = 0;
  std::size_t keys = 0;
  auto since = Clock::now();
  while (Clock::now() < deadline) {
    std::size_t nowOutput = term.OutputUnread();
    std::size_t nowKeys = term.KeysUnread();
    if (nowOutput != output || nowKeys != keys) {
      output = nowOutput;
      keys = nowKeys;
      since = Clock::now();
    } else if (output > 0 && Clock::now() - since >= kQuiet) {
      // The keys may all have been read already: what counts is that the
      // viewer sits in a write the terminal does not take.
      std::optional<long> call = BlockedIn(term.Pid());
      if (!call || *call == SYS_write || *call == SYS_writev) return testing::AssertionSuccess();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return testing::AssertionFailure() << "the output never stalled: " << output << " bytes unread, " << keys
                                     << " bytes of keys unread";
}

testing::AssertionResult WaitForKeysUnread(const PtyTerminal& term, std::size_t count) {
  const auto deadline = Clock::now() + std::chrono::seconds(2);
  while (term.KeysUnread() < count) {
    if (Clock::now() >= deadline) {
      return testing::AssertionFailure() << term.KeysUnread() << " bytes of keys unread, not " << count;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return testing::AssertionSuccess();
}

}  // namespace e2e
