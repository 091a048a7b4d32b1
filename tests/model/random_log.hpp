// Random CALLER logs for long runs: records built from the entries a real
// log holds, some with control bytes, high bytes or an early NUL, and the
// line slots a correct load of them gives.
#pragma once

#include <random>
#include <string>
#include <vector>

namespace model {

struct RandomLog {
  std::string bytes;               // the whole file
  std::vector<std::string> slots;  // what each loaded line slot holds, oldest first
};

// A log whose load gives lineCount lines (0 to 650). A log of 650 lines is
// cut from a longer file that starts with a few stray bytes.
RandomLog MakeRandomLog(int lineCount, std::mt19937& rng);

// A random number 0 to n - 1 (n > 0), the same on every platform.
int Pick(std::mt19937& rng, int n);

}  // namespace model
