// The line colour classifier: the 31 fragments and their colours, table order
// settling ties, case-sensitive matching anywhere in the 62 characters.
#include "log/classify_line.hpp"

#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "support/temp_log.hpp"

namespace korvane {
namespace {

using testing_support::LineText;

// Checks that ClassifyLine picks a line's colour from the first fragment, in table order, that
// occurs in it, and gives the default colour when none does. Each row of the fragment table
// becomes a test of its own, which tries the fragment alone, inside a padded line and cut short at
// either end. The tests after it cover what single fragments cannot show: lines holding several
// fragments, letter case, and matches touching the first or last of the 62 characters.
struct FragmentCase {
  int index;
  std::string_view fragment;
  int colour;
};

// The table the board's operators know their log by, in its order.
constexpr FragmentCase kFragments[] = {
    {0, "*******", 6},       {1, "* NEW", 13},        {2, "RNET.EXE", 2},    {3, ") (", 11},
    {4, "e Le", 9},          {5, "ge Ki:", 4},        {6, "Attempted", 12},  {7, ") not found", 12},
    {8, "orted using", 12},  {9, "not avail", 12},    {10, "(D)", 14},       {11, "not reg", 12},
    {12, "ss De", 12},       {13, "Keyboard", 9},     {14, "d Failure", 12}, {15, "Comment", 14},
    {16, "Completed", 15},   {17, "aged", 14},        {18, "or CHAT", 10},   {19, "Opened D", 10},
    {20, "uplica", 10},      {21, "orry", 4},         {22, "nsuffic", 4},    {23, "Scheduled", 15},
    {24, "arrier", 12},      {25, "xceeded", 5},      {26, "nld:", 14},      {27, "ence Jo", 2},
    {28, "etin Read", 3},    {29, "tch Upld:", 15},   {30, "borted", 12},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FragmentCase; without it a failing parameter is printed as raw bytes.
void PrintTo(const FragmentCase& c, std::ostream* os) {
  *os << "fragment " << c.index << " \"" << c.fragment << "\" colour " << c.colour;
}

// Carries no state of its own; it only ties the table's row type to the parameterised test below.
class Fragment : public ::testing::TestWithParam<FragmentCase> {};

TEST_P(Fragment, AloneOrAnywhereInAPaddedLineGivesItsColour) {
  const FragmentCase& c = GetParam();
  const std::string fragment(c.fragment);
  EXPECT_EQ(ClassifyLine(fragment), c.colour);
  // In the middle of a record's text, blanks around it as in a real log.
  EXPECT_EQ(ClassifyLine(LineText("   x " + fragment + " x")), c.colour);
  // Cut by one character at either end it no longer decides the colour.
  if (c.fragment.size() > 1) {
    // This works only while no shortened fragment contains another fragment of the table. A new
    // entry that breaks this would fail here even if the classifier were right.
    EXPECT_EQ(ClassifyLine(fragment.substr(1)), kDefaultLineColour);
    EXPECT_EQ(ClassifyLine(fragment.substr(0, fragment.size() - 1)), kDefaultLineColour);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Fragment, ::testing::ValuesIn(kFragments),
                         [](const ::testing::TestParamInfo<FragmentCase>& param) {
                           // Test names may hold only letters and digits and must be unique, which
                           // rules out fragments such as ") (" but suits the index.
                           return "Fragment" + std::to_string(param.param.index);
                         });

TEST(ClassifyLine, FirstFragmentInTableOrderWinsAndCaseMatters) {
  struct Case {
    std::string_view name;
    std::string text;
    int colour;
  };
  // A fragment's place in the table decides, not its place in the line: "Completed  Attempted"
  // holds fragments 16 and 6, and 6 gives colour 12. Matches may overlap: ") (D)" holds fragment 3
  // and fragment 10 around one shared parenthesis, and 3 wins with colour 11.
  const Case cases[] = {
      {"fragment 0 beats fragment 1", "*******  NEW USER *******", 6},
      {"fragment 0 beats 1 within one run of characters", "******* NEW", 6},
      {"fragment 1 on its own", "* NEW USER * ORBEK VALLIS", 13},
      {"fragment 3 beats fragment 10", "(3) QUANDEL) (D) SHOWFR11.ZIP", 11},
      {"fragment 3 beats 10 sharing its parenthesis", ") (D)", 11},
      {"fragment 10 on its own", "      (D) SHOWFR11.ZIP  Completed using Z", 14},
      {"a later fragment before an earlier one in the line still loses", "Completed  Attempted", 12},
      {"an 11-character fragment whole", "(FILE.ZIP) not found on disk!", 12},
      {"an 11-character fragment short by its last character", "(FILE.ZIP) not foun", 7},
      {"the other 11-character fragment whole", "Transfer was sorted using Z", 12},
      {"the other short by its first character", "rted using", 7},
      {"lower-case completed is no fragment", "      (U) NEWGAME.ZIP  completed", 7},
      {"upper-case COMPLETED is no fragment", "      COMPLETED", 7},
      {"Completed as written", "      (U) NEWGAME.ZIP  Completed using Z", 15},
      {"lower-case rnet.exe is no fragment", "rnet.exe", 7},
      {"a line with no fragment", "      => CONNECT 14400/ARQ/V32/LAPM/V42BIS", 7},
      {"a logon line", "09-06-93 (12:32) (3) ZORVA KELTIMUN (14400E) (G) QUANDEL FO", 11},
      {"a door line", "      Opened Door (MAIL) at 12:46", 10},
      {"the separator", std::string(62, '*'), 6},
      {"an empty line", "", 7},
      {"blanks only", std::string(62, ' '), 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ClassifyLine(c.text), c.colour);
  }
}

TEST(ClassifyLine, FragmentsAtTheVeryStartAndEndOfThe62CharactersMatch) {
  struct Case {
    std::string_view name;
    std::string line;  // a line's whole text, as a slot holds it
    int colour;
  };
  // 53 dots and 9 letters make 62 characters, so the match ends on the last one. A search that
  // stops one position early would miss it.
  std::string atEnd = std::string(62 - 9, '.') + "Scheduled";
  // The same with an 11-character fragment, whose last possible start is index 51.
  std::string elevenAtEnd = std::string(62 - 11, '.') + "orted using";
  const Case cases[] = {
      {"at the very start", "Keyboard" + std::string(62 - 8, '.'), 9},
      {"at the very end", atEnd, 15},
      {"an 11-character fragment ending at character 62", elevenAtEnd, 12},
      {"a blank-padded record's text", LineText("      Batch Upld: 2  Bytes: 91234"), 15},
      {"with the LF of a record whose text held a CR", LineText("xx nld:").substr(0, 61) + "\n", 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Checks the table rather than the classifier: a longer text would no longer stand for what a
    // slot can hold.
    ASSERT_LE(c.line.size(), 62u);
    EXPECT_EQ(ClassifyLine(c.line), c.colour);
  }
}

}  // namespace
}  // namespace korvane
