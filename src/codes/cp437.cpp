// The code-page-437 tables: Unicode characters for UTF-8 terminals, and
// line-drawing letters or ASCII look-alikes for the others.
#include "codes/cp437.hpp"

#include <string_view>

namespace codes {
namespace {

// Sixteen characters a row; 0x00 and 0xFF are blanks.
constexpr std::u32string_view kUnicode =
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼"
    U"►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    U" !\"#$%&'()*+,-./"
    U"0123456789:;<=>?"
    U"@ABCDEFGHIJKLMNO"
    U"PQRSTUVWXYZ[\\]^_"
    U"`abcdefghijklmno"
    U"pqrstuvwxyz{|}~⌂"
    U"ÇüéâäàåçêëèïîìÄÅ"
    U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    U"áíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
    U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩"
    U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ";
static_assert(kUnicode.size() == 256);

// The VT100 line-drawing letter for each byte; a blank where none fits.
// Double lines are drawn with the single-line set, the shades as the checker
// board and every block as the solid block.
constexpr std::string_view kLineDrawing =
    "    `           "
    "+,      -.+,  -."
    "                "
    "                "
    "                "
    "                "
    "                "
    "                "
    "                "
    "            }   "
    "                "
    "aaaxuuukkuxkjjjk"
    "mvwtqnttmlvwtqnv"
    "vwwmmllnnjl00000"
    "   {            "
    " gzy    f ~     ";
static_assert(kLineDrawing.size() == 256);

// A printable ASCII look-alike for each byte outside 0x20 to 0x7E.
constexpr std::string_view kLowLookAlike =
    " oO****oooomfdd*"
    "><|!PS-|^v><L-^v";
constexpr std::string_view kHighLookAlike =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpEoutOOOd8oen"
    "=+><()/~o..vn2# ";
static_assert(kLowLookAlike.size() == 32 && kHighLookAlike.size() == 128);

char LookAlike(std::uint8_t byte) {
  if (byte < 0x20) return kLowLookAlike[byte];
  if (byte == 0x7F) return '^';
  if (byte >= 0x80) return kHighLookAlike[byte - 0x80];
  return static_cast<char>(byte);
}

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t byte) { return kUnicode[byte]; }

NarrowGlyph Cp437ToNarrow(std::uint8_t byte) {
  char letter = kLineDrawing[byte];
  return NarrowGlyph{letter == ' ' ? '\0' : letter, LookAlike(byte)};
}

}  // namespace codes
