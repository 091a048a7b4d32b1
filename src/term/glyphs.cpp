// The glyph of every byte, by the locale: the character set's own characters
// are asked of the C library (wcrtomb, wcwidth), the line-drawing letters of
// the terminal's map.
#include "term/glyphs.hpp"

#include <algorithm>
#include <climits>
#include <cwchar>

#include "codes/cp437.hpp"
#include "kit/utf8.hpp"

namespace term {

namespace {

Glyph Ascii(char c) {
  Glyph g;
  g.bytes[0] = c;
  g.length = 1;
  return g;
}

// The character as UTF-8, when it takes one cell.
bool Utf8Glyph(char32_t c, Glyph& glyph) {
  if (wcwidth(static_cast<wchar_t>(c)) != 1) return false;
  const std::string bytes = kit::Utf8(c);
  if (bytes.size() > glyph.bytes.size()) return false;
  std::copy(bytes.begin(), bytes.end(), glyph.bytes.begin());
  glyph.length = static_cast<std::uint8_t>(bytes.size());
  return true;
}

// The character in an 8-bit locale, when the locale has it as one byte that
// no terminal takes for a control (0xA0 and up: C1 controls are 0x80 to 0x9F).
bool LocaleGlyph(char32_t c, Glyph& glyph) {
  std::array<char, MB_LEN_MAX> out{};
  std::mbstate_t state{};
  const std::size_t n = std::wcrtomb(out.data(), static_cast<wchar_t>(c), &state);
  if (n != 1 || static_cast<unsigned char>(out[0]) < 0xA0) return false;
  glyph = Ascii(out[0]);
  return true;
}

// What acsc sends for a VT100 line-drawing letter; 0 when it has none.
char LineDrawingFor(std::string_view acsc, char letter) {
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
    if (acsc[i] == letter) return acsc[i + 1];
  }
  return 0;
}

}  // namespace

GlyphTable GlyphTable::Build(bool utf8, std::string_view acsc) {
  GlyphTable table;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const codes::NarrowGlyph narrow = codes::Cp437ToNarrow(byte);
    const char32_t c = codes::Cp437ToUnicode(byte);
    Glyph& glyph = table.glyphs_[byte];
    if (utf8) {
      if (!Utf8Glyph(c, glyph)) glyph = Ascii(narrow.ascii);
      continue;
    }
    if (byte >= 0x20 && byte < 0x7F) {
      glyph = Ascii(static_cast<char>(byte));
      continue;
    }
    if (LocaleGlyph(c, glyph)) continue;
    const char drawn = narrow.lineDrawing != 0 ? LineDrawingFor(acsc, narrow.lineDrawing) : 0;
    if (drawn >= 0x20 && drawn < 0x7F) {
      glyph = Ascii(drawn);
      glyph.lineDrawing = true;
      table.usesLineDrawing_ = true;
      continue;
    }
    glyph = Ascii(narrow.ascii);
  }
  return table;
}

}  // namespace term
