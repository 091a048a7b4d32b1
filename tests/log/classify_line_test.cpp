// The line colour classifier: the 31 fragments and their colours, table order
// settling ties, case-sensitive matching anywhere in the 62 characters.
#include "log/classify_line.hpp"

#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "app/viewer.hpp"
#include "kit/kit.hpp"
#include "support/fake_device.hpp"
#include "support/temp_log.hpp"

namespace korvane {
namespace {

using testing_support::LineText;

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

void PrintTo(const FragmentCase& c, std::ostream* os) {
  *os << "fragment " << c.index << " \"" << c.fragment << "\" colour " << c.colour;
}

class Fragment : public ::testing::TestWithParam<FragmentCase> {};

TEST_P(Fragment, AloneOrAnywhereInAPaddedLineGivesItsColour) {
  const FragmentCase& c = GetParam();
  const std::string fragment(c.fragment);
  EXPECT_EQ(ClassifyText(fragment.c_str()), c.colour);
  // In the middle of a record's text, blanks around it as in a real log.
  EXPECT_EQ(ClassifyText(LineText("   x " + fragment + " x").c_str()), c.colour);
  // Cut by one character at either end it no longer decides the colour.
  if (c.fragment.size() > 1) {
    EXPECT_EQ(ClassifyText(fragment.substr(1).c_str()), kDefaultLineColour);
    EXPECT_EQ(ClassifyText(fragment.substr(0, fragment.size() - 1).c_str()), kDefaultLineColour);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Fragment, ::testing::ValuesIn(kFragments),
                         [](const ::testing::TestParamInfo<FragmentCase>& param) {
                           return "Fragment" + std::to_string(param.param.index);
                         });

TEST(ClassifyText, FirstFragmentInTableOrderWinsAndCaseMatters) {
  struct Case {
    std::string_view name;
    std::string text;
    int colour;
  };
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
    EXPECT_EQ(ClassifyText(c.text.c_str()), c.colour);
  }
}

TEST(ClassifyText, NoTextIsLightGrey) { EXPECT_EQ(ClassifyText(nullptr), kDefaultLineColour); }

class ClassifyLineTest : public ::testing::Test {
 protected:
  // Puts bytes into slot k, the rest of the slot NUL.
  void Fill(int k, std::string_view bytes) {
    LineSlot& slot = viewer.lines[static_cast<std::size_t>(k)];
    slot.fill('\0');
    std::memcpy(slot.data(), bytes.data(), bytes.size());
  }

  testing_support::FakeDevice device;
  kit::Kit kit{device};
  Viewer viewer{kit};
};

TEST_F(ClassifyLineTest, FragmentsAtTheVeryStartAndEndOfThe62CharactersMatch) {
  struct Case {
    std::string_view name;
    std::string line;  // exactly as it lies in the slot
    int colour;
  };
  std::string atEnd = std::string(62 - 9, '.') + "Scheduled";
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
    ASSERT_LE(c.line.size(), 62u);
    Fill(17, c.line);
    EXPECT_EQ(ClassifyLine(viewer, 17), c.colour);
  }
}

TEST_F(ClassifyLineTest, ReadsOnlyItsOwnSlotUpToItsEnd) {
  Fill(3, "      Carrier Lost ...");
  Fill(4, "      (D) SHOWFR11.ZIP");
  EXPECT_EQ(ClassifyLine(viewer, 3), 12);
  EXPECT_EQ(ClassifyLine(viewer, 4), 14);
  EXPECT_EQ(ClassifyLine(viewer, 5), kDefaultLineColour);  // never filled
  // Text after the NUL is not part of the line.
  Fill(6, std::string("plain\0Completed", 15));
  EXPECT_EQ(ClassifyLine(viewer, 6), kDefaultLineColour);
  // A slot without a NUL in it is still read no further than 62 characters.
  LineSlot& slot = viewer.lines[7];
  slot.fill('.');
  std::memcpy(slot.data() + 60, "(D)!", 4);
  EXPECT_EQ(ClassifyLine(viewer, 7), kDefaultLineColour);
  std::memcpy(slot.data() + 59, "(D)", 3);
  EXPECT_EQ(ClassifyLine(viewer, 7), 14);
}

TEST_F(ClassifyLineTest, TheFirstAndLastSlotsAreClassifiedAndIndexesOutsideAreLightGrey) {
  Fill(0, "Scheduled Event ran at 04:00");
  Fill(kMaxLines - 1, "Sorry, the Sysop is not currently available for CHAT!");
  EXPECT_EQ(ClassifyLine(viewer, 0), 15);
  EXPECT_EQ(ClassifyLine(viewer, kMaxLines - 1), 10);  // "or CHAT" comes before "orry"
  EXPECT_EQ(ClassifyLine(viewer, -1), kDefaultLineColour);
  EXPECT_EQ(ClassifyLine(viewer, kMaxLines), kDefaultLineColour);
}

}  // namespace
}  // namespace korvane
