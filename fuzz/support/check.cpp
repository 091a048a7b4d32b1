/*
 * Prints the failed rule to stderr, then aborts.
 */
#include "support/check.hpp"

#include <cstdio>
#include <cstdlib>

namespace fuzzing {

void Fail(const char* what) {
  std::fprintf(stderr, "korvane fuzz check failed: %s\n", what);
  // Never returns, as [[noreturn]] requires; no destructors run.
  std::abort();
}

}  // namespace fuzzing
