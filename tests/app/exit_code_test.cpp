// The README's table of exit codes lists exactly the program's exit codes,
// in the order of the one list, so that neither can drift from the other.
#include "kit/exit_code.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// The first column of every row of the table that follows "Exit codes".
std::vector<std::string> ReadmeCodes() {
  std::ifstream readme(KORVANE_README);
  std::vector<std::string> codes;
  std::string line;
  bool inSection = false;
  while (std::getline(readme, line)) {
    if (line.rfind("Exit codes", 0) == 0) inSection = true;
    if (!inSection) continue;
    if (line.rfind("| ", 0) != 0) {
      if (!codes.empty()) break;
      continue;
    }
    const std::string first = line.substr(2, line.find(" |", 2) - 2);
    if (first != "code" && first.find("---") == std::string::npos) codes.push_back(first);
  }
  return codes;
}

TEST(ExitCodes, TheReadmesTableListsEveryCodeOfTheOneList) {
  std::vector<std::string> expected;
  for (int code : kit::kExitCodes) {
    expected.push_back(code == kit::kExitSignalBase ? std::to_string(code) + " + n" : std::to_string(code));
  }
  EXPECT_EQ(ReadmeCodes(), expected);
}

}  // namespace
