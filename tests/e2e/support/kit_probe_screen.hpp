// The kit probe program as a terminal shows it: where its 80 x 25 screen
// stands, what its key rows say, and key presses that wait until the probe
// has counted them. It knows the probe's layout, not how the kit draws it.
#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "support/programs.hpp"
#include "support/pty_terminal.hpp"

namespace e2e {

inline constexpr int kKitRows = 25;
inline constexpr int kKitCols = 80;

// The kit's screen centred in a terminal of rows x cols: its top-left cell.
struct Origin {
  int row = 0;
  int col = 0;
  friend bool operator==(const Origin&, const Origin&) = default;
};
Origin CentredOrigin(int rows, int cols);

// The probe's rows and window, in kit coordinates.
inline constexpr int kKeyRow = 17;    // "KEY 0000"
inline constexpr int kCountRow = 18;  // "KEYS n"
inline constexpr int kWindowTop = 19;
inline constexpr int kWindowLeft = 40;
inline constexpr int kWindowBottom = 23;
inline constexpr int kWindowRight = 69;

// Reads the probe's screen out of the terminal, in kit coordinates.
class ProbeScreen {
 public:
  explicit ProbeScreen(const PtyTerminal& term) : term_(term) {}

  Origin At() const { return CentredOrigin(term_.Rows(), term_.Cols()); }
  TermCell Cell(int row, int col) const;
  std::string Text(int row, int firstCol, int lastCol) const;
  // The four hex digits after "KEY " on the key row, or what stands there.
  std::string KeyCode() const;
  // The count after "KEYS " on the count row; -1 when there is none.
  int KeyCount() const;
  // The count row and the window's text are shown.
  bool Drawn() const;

 private:
  const PtyTerminal& term_;
};

// The probe on xterm-256color in C.UTF-8. Inline: the program's path is
// known to the test binary only.
inline Launch ProbeLaunch() {
  Launch launch;
  launch.program = KitProbePath();
  return launch;
}

// A test of the probe: skipped where the probe is not part of this build.
// Base is testing::Test, or testing::TestWithParam<P> for a test of cases.
template <typename Base>
class ProbeTestOf : public Base {
 protected:
  void SetUp() override {
    if (KitProbePath().empty()) GTEST_SKIP() << "kit_probe is not built";
  }
};
using ProbeTest = ProbeTestOf<testing::Test>;
template <typename Param>
using ProbeTestWithParam = ProbeTestOf<testing::TestWithParam<Param>>;

// Starts the probe (launch.program is its path) and waits until it is drawn.
testing::AssertionResult StartProbe(PtyTerminal& term, const Launch& launch);
// Sends the bytes of one key and waits until the probe has counted exactly
// one more key and, when code is not empty, shows that code.
testing::AssertionResult PressKey(PtyTerminal& term, std::string_view bytes, std::string_view code = {});
// Everything the probe drew before now has reached the terminal: a harmless
// key ('.') goes through the probe and its count comes back.
testing::AssertionResult Settle(PtyTerminal& term);

}  // namespace e2e
