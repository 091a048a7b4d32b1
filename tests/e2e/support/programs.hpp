// Where the built programs under test are, as the build passes them in; an
// empty path means the program is not part of this build.
#pragma once

#include <string>

namespace e2e {

inline std::string KitProbePath() {
#ifdef KORVANE_KIT_PROBE
  return KORVANE_KIT_PROBE;
#else
  return {};
#endif
}

inline std::string KorvanePath() {
#ifdef KORVANE_PROGRAM
  return KORVANE_PROGRAM;
#else
  return {};
#endif
}

// The tests' own helpers (helpers/): a preload that makes the reads of one
// file fail, and a program that runs another with a signal blocked.
inline std::string FailReadPreloadPath() {
#ifdef KORVANE_FAIL_READ
  return KORVANE_FAIL_READ;
#else
  return {};
#endif
}

inline std::string WithBlockedSignalPath() {
#ifdef KORVANE_WITH_BLOCKED_SIGNAL
  return KORVANE_WITH_BLOCKED_SIGNAL;
#else
  return {};
#endif
}

}  // namespace e2e
