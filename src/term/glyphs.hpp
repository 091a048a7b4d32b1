// What the terminal is sent for each code-page-437 byte: its Unicode
// character in a UTF-8 locale; elsewhere the locale's own character where the
// locale has it, the terminal's line-drawing character, or an ASCII
// look-alike. Never a control character. Worked out once; writes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace term {

struct Glyph {
  std::array<char, 4> bytes{};
  std::uint8_t length = 0;
  // Sent while the line-drawing set is shifted in (smacs).
  bool lineDrawing = false;

  std::string_view Bytes() const { return {bytes.data(), length}; }
};

class GlyphTable {
 public:
  // utf8: the locale is UTF-8. acsc: the terminal's line-drawing map (pairs
  // of a VT100 letter and what to send for it), empty where the terminal
  // has none or cannot shift into it.
  static GlyphTable Build(bool utf8, std::string_view acsc);

  const Glyph& operator[](std::uint8_t byte) const { return glyphs_[byte]; }
  bool UsesLineDrawing() const { return usesLineDrawing_; }

 private:
  std::array<Glyph, 256> glyphs_{};
  bool usesLineDrawing_ = false;
};

}  // namespace term
