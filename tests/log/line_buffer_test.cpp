// The line buffer: what a slot gives back of the bytes stored in it, and the
// line count held to the 650 slots.
#include "log/line_buffer.hpp"

#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace korvane {
namespace {

// Checks that a line buffer keeps text apart by slot and bounds both its indexes and its line
// count. Stored bytes are read back through Text, which ends at the first NUL or after 62
// characters, whichever comes first. The line count is set separately from the stored text, and
// HasLine follows the count alone. Each case of the two tables gets a new buffer, so nothing
// stored by one can show up in another.
TEST(LineBuffer, ASlotGivesBackItsBytesUpToTheFirstNulAndAtMost62) {
  struct Case {
    std::string_view name;
    // Texts with a NUL inside are built with an explicit length, 15 for "plain", the NUL and
    // "Completed"; a bare literal would stop at the NUL and the case would test nothing.
    std::string stored;
    std::string text;
  };
  const Case cases[] = {
      {"a short line", "      Carrier Lost ...", "      Carrier Lost ..."},
      {"62 characters exactly", std::string(61, '.') + "!", std::string(61, '.') + "!"},
      {"the LF at position 62 of a record is not part of the line", std::string(62, 'x') + "\n",
       std::string(62, 'x')},
      {"a NUL ends the line", std::string("plain\0Completed", 15), "plain"},
      {"a NUL first leaves the slot empty", std::string("\0text", 5), ""},
      {"nothing stored", "", ""},
      {"every byte but NUL is kept", "\x01\t\r\x1b[2J\x7f\xff", "\x01\t\r\x1b[2J\x7f\xff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto lines = std::make_unique<LineBuffer>();
    lines->Store(7, c.stored);
    EXPECT_EQ(lines->Text(7), c.text);
    // The neighbouring slots must stay empty, also when 63 bytes are stored in a slot that gives
    // back 62.
    EXPECT_EQ(lines->Text(6), "");
    EXPECT_EQ(lines->Text(8), "");
  }
}

TEST(LineBuffer, AShorterLineStoredOverALongerOneKeepsNothingOfIt) {
  auto lines = std::make_unique<LineBuffer>();
  lines->Store(3, std::string(62, 'A'));
  // Five characters over 62: without an end mark after them the old letters would follow.
  lines->Store(3, "short");
  EXPECT_EQ(lines->Text(3), "short");
  lines->Store(3, std::string("x\0yyyy", 6));
  EXPECT_EQ(lines->Text(3), "x");
}

TEST(LineBuffer, TheFirstAndLastSlotsHoldLinesAndIndexesOutsideAreEmpty) {
  auto lines = std::make_unique<LineBuffer>();
  lines->Store(0, "Scheduled Event ran at 04:00");
  lines->Store(kMaxLines - 1, "Sorry, the Sysop is not currently available for CHAT!");
  // Both indexes lie just outside the slots, and storing there is ignored without an error.
  lines->Store(-1, "never stored");
  lines->Store(kMaxLines, "never stored");
  EXPECT_EQ(lines->Text(0), "Scheduled Event ran at 04:00");
  EXPECT_EQ(lines->Text(kMaxLines - 1), "Sorry, the Sysop is not currently available for CHAT!");
  EXPECT_EQ(lines->Text(-1), "");
  EXPECT_EQ(lines->Text(kMaxLines), "");
  EXPECT_EQ(lines->Text(1), "");
  EXPECT_EQ(lines->Text(kMaxLines - 2), "");
}

TEST(LineBuffer, TheLineCountIsHeldTo0To650AndSaysWhichIndexesHaveALine) {
  struct Case {
    std::string_view name;
    std::int32_t set;
    std::int32_t count;
  };
  const Case cases[] = {
      {"none", 0, 0}, {"one", 1, 1}, {"21", 21, 21}, {"650", 650, 650}, {"651", 651, 650}, {"-5", -5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto lines = std::make_unique<LineBuffer>();
    // Values outside the range are held to its ends: 651 becomes 650 and -5 becomes 0.
    lines->SetLineCount(c.set);
    EXPECT_EQ(lines->LineCount(), c.count);
    EXPECT_FALSE(lines->HasLine(-1));
    EXPECT_EQ(lines->HasLine(0), c.count > 0);
    // With a count of 0 this asks for index -1, which must have no line; with 650 it asks for the
    // last slot, 649. No text was stored, so the answer comes from the count.
    EXPECT_EQ(lines->HasLine(c.count - 1), c.count > 0);
    EXPECT_FALSE(lines->HasLine(c.count));
  }
}

}  // namespace
}  // namespace korvane
