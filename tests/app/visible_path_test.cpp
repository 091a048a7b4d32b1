// A path's control bytes as a terminal must be shown them, in UTF-8 and in
// 8-bit locales, and the path untouched where the messages go to a file.
#include "app/visible_path.hpp"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace korvane {
namespace {

struct Case {
  std::string_view name;
  std::string path;
  std::string utf8;       // shown in a UTF-8 locale
  std::string eightBit;   // shown in any other locale
};

TEST(VisiblePath, ControlBytesAreShownAndEverythingElseStays) {
  using namespace std::string_literals;
  const Case cases[] = {
      {"plain ASCII and printf conversions", "/logs/CALLER %s%n", "/logs/CALLER %s%n", "/logs/CALLER %s%n"},
      {"an ESC sequence that would switch screens and hide the cursor", "/x/\x1b[?1049h\x1b[?25l",
       "/x/^[[?1049h^[[?25l", "/x/^[[?1049h^[[?25l"},
      {"an OSC that would retitle the window", "a\x1b]0;owned\a.log", "a^[]0;owned^G.log", "a^[]0;owned^G.log"},
      {"NUL, tab, LF, CR and the unit separator", "a\0b\tc\nd\re\x1f"s, "a^@b^Ic^Jd^Me^_", "a^@b^Ic^Jd^Me^_"},
      {"DEL", "rub\x7fout", "rub^?out", "rub^?out"},
      {"CSI as the UTF-8 character U+009B", "a\xc2\x9b" "31mred", "a\\u009b31mred", "a\xc2\\x9b31mred"},
      {"the first and last C1 characters in UTF-8", "\xc2\x80|\xc2\x9f", "\\u0080|\\u009f", "\xc2\\x80|\xc2\\x9f"},
      {"CSI as a single byte", "a\x9b" "31mred", "a\\x9b31mred", "a\\x9b31mred"},
      {"a no-break space (C2 A0) is text", "a\xc2\xa0z", "a\xc2\xa0z", "a\xc2\xa0z"},
      // U+011B is C4 9B: its second byte is a C1 control only in an 8-bit locale.
      {"UTF-8 letters whose bytes fall in 0x80 to 0x9F", "Z\xc3\xbcrich-\xc4\x9b-\xe2\x80\x94",
       "Z\xc3\xbcrich-\xc4\x9b-\xe2\x80\x94", "Z\xc3\xbcrich-\xc4\\x9b-\xe2\\x80\\x94"},
      {"a four-byte character", "log-\xf0\x9f\x93\x9e", "log-\xf0\x9f\x93\x9e", "log-\xf0\\x9f\\x93\\x9e"},
      {"an overlong form of CSI is no character", "a\xc0\x9b", "a\xc0\\x9b", "a\xc0\\x9b"},
      {"a three-byte overlong form of CSI", "a\xe0\x82\x9b", "a\xe0\\x82\\x9b", "a\xe0\\x82\\x9b"},
      {"a lead byte cut off at the end", "log\xc2", "log\xc2", "log\xc2"},
      {"a lead byte before a control", "\xc2\x1b[m", "\xc2^[[m", "\xc2^[[m"},
      {"bytes that are never UTF-8", "\xff\xfe\xc3(", "\xff\xfe\xc3(", "\xff\xfe\xc3("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VisiblePath(c.path, PathForm::kVisibleUtf8), c.utf8);
    EXPECT_EQ(VisiblePath(c.path, PathForm::kVisible8Bit), c.eightBit);
    EXPECT_EQ(VisiblePath(c.path, PathForm::kAsTyped), c.path);
  }
}

}  // namespace
}  // namespace korvane
