// A terminal in an ISO-8859-1 locale: every byte a program writes is one
// character, 0xA0-0xFF the Latin-1 letters and signs (0xE9 is é) and
// 0x80-0x9F the 8-bit controls (0x9B is CSI); what it sends for a typed
// letter is that one byte. The emulator itself reads UTF-8, so the program's
// bytes are rewritten for it here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "pty/utf8.hpp"

namespace ptyterm {

// The program's Latin-1 bytes as the emulator reads them: printable bytes as
// UTF-8, each 8-bit control as its ESC form (0x9B is ESC [).
inline std::string Latin1ForEmulator(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    if (b < 0x80) {
      out += byte;
    } else if (b < 0xA0) {
      out += '\x1b';
      out += static_cast<char>(b - 0x40);
    } else {
      out += ptyproc::Utf8(b);
    }
  }
  return out;
}

// UTF-8 text as Latin-1 bytes, '?' for each character Latin-1 has no byte
// for (and for each byte that does not belong to a UTF-8 character).
inline std::string Latin1FromUtf8(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (lead < 0x80) {
      out += text[at];
    } else if (length == 2 && lead <= 0xC3 && at + 1 < text.size() &&
               (static_cast<unsigned char>(text[at + 1]) & 0xC0) == 0x80) {
      // U+0080..U+00FF: the two-byte forms led by C2 and C3.
      out += static_cast<char>(((lead & 0x03) << 6) | (static_cast<unsigned char>(text[at + 1]) & 0x3F));
    } else {
      out += '?';
    }
    at += length;
  }
  return out;
}

}  // namespace ptyterm
