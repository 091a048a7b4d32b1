// Chooses a log line's colour: the first of 31 fixed fragments, in table
// order, found anywhere in the line's text decides it. Pure; no state.
#include "log/classify_line.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace korvane {
namespace {

struct Fragment {
  std::string_view text;
  int colour;
};

// Matched as they stand, case-sensitively, with no notion of words; table
// order settles every tie.
constexpr std::array<Fragment, 31> kFragments{{
    {"*******", 6},       // brown
    {"* NEW", 13},        // light magenta
    {"RNET.EXE", 2},      // green
    {") (", 11},          // light cyan
    {"e Le", 9},          // light blue
    {"ge Ki:", 4},        // red
    {"Attempted", 12},    // light red
    {") not found", 12},  // light red
    {"orted using", 12},  // light red
    {"not avail", 12},    // light red
    {"(D)", 14},          // yellow
    {"not reg", 12},      // light red
    {"ss De", 12},        // light red
    {"Keyboard", 9},      // light blue
    {"d Failure", 12},    // light red
    {"Comment", 14},      // yellow
    {"Completed", 15},    // white
    {"aged", 14},         // yellow
    {"or CHAT", 10},      // light green
    {"Opened D", 10},     // light green
    {"uplica", 10},       // light green
    {"orry", 4},          // red
    {"nsuffic", 4},       // red
    {"Scheduled", 15},    // white
    {"arrier", 12},       // light red
    {"xceeded", 5},       // magenta
    {"nld:", 14},         // yellow
    {"ence Jo", 2},       // green
    {"etin Read", 3},     // cyan
    {"tch Upld:", 15},    // white
    {"borted", 12},       // light red
}};

}  // namespace

int ClassifyLine(std::string_view text) {
  for (const Fragment& fragment : kFragments)
    if (text.find(fragment.text) != std::string_view::npos) return fragment.colour;
  return kDefaultLineColour;
}

}  // namespace korvane
