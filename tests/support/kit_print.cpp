// How gtest prints the kit's value types; see kit_print.hpp.
#include "support/kit_print.hpp"

#include <cstdio>

#include "support/hex.hpp"
#include "support/screen_picture.hpp"
#include "codes/cp437.hpp"

namespace kit {

// Gtest finds these overloads by argument-dependent lookup, so they must stand in the namespace of
// the types they print. Byte 0x41 in attribute 0x1F comes out as 'A' (41/1F).
void PrintTo(const Cell& cell, std::ostream* os) {
  *os << '\'' << testing_support::Utf8(codes::Cp437ToUnicode(cell.ch)) << "' (" << testing_support::Hex(cell.ch) << '/'
      << testing_support::Hex(cell.attr) << ')';
}

void PrintTo(const Pos& pos, std::ostream* os) { *os << '(' << pos.row << ", " << pos.col << ')'; }

void PrintTo(const Rect& rect, std::ostream* os) {
  *os << '(' << rect.top << ", " << rect.left << ")-(" << rect.bottom << ", " << rect.right << ')';
}

void PrintTo(const Cursor& cursor, std::ostream* os) {
  // Goes through the Pos overload, giving for instance (3, 8) hidden.
  PrintTo(cursor.pos, os);
  *os << (cursor.visible ? " shown" : " hidden");
}

}  // namespace kit
