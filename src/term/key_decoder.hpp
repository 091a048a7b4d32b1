// Decodes the bytes a terminal sends into PC key codes (US keyboard scan
// codes). It reads no file descriptor and keeps no clock: the device pushes
// what it read, takes keys out, and says when the Esc delay has run out.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "kit/key_code.hpp"

namespace term {

// Codes the decoder gives besides those of kit::keys. None of them is in a
// key table of the viewer; kAltEsc comes only as ESC with the meta bit.
// Shift with a cursor or paging key, every other modifier combination and
// every function key with a modifier is kUnknown.
namespace keys {
inline constexpr kit::KeyCode kAltEsc = 0x0100;
inline constexpr kit::KeyCode kShiftTab = 0x0F00;
inline constexpr kit::KeyCode kLeft = 0x4B00;
inline constexpr kit::KeyCode kRight = 0x4D00;
inline constexpr kit::KeyCode kInsert = 0x5200;
inline constexpr kit::KeyCode kDelete = 0x5300;
inline constexpr kit::KeyCode kCtrlUp = 0x8D00;
inline constexpr kit::KeyCode kCtrlDown = 0x9100;
inline constexpr kit::KeyCode kCtrlLeft = 0x7300;
inline constexpr kit::KeyCode kCtrlRight = 0x7400;
inline constexpr kit::KeyCode kCtrlHome = 0x7700;
inline constexpr kit::KeyCode kCtrlEnd = 0x7500;
inline constexpr kit::KeyCode kCtrlPgUp = 0x8400;
inline constexpr kit::KeyCode kCtrlPgDn = 0x7600;
inline constexpr kit::KeyCode kCtrlInsert = 0x9200;
inline constexpr kit::KeyCode kCtrlDelete = 0x9300;
inline constexpr kit::KeyCode kAltUp = 0x9800;
inline constexpr kit::KeyCode kAltDown = 0xA000;
inline constexpr kit::KeyCode kAltLeft = 0x9B00;
inline constexpr kit::KeyCode kAltRight = 0x9D00;
inline constexpr kit::KeyCode kAltHome = 0x9700;
inline constexpr kit::KeyCode kAltEnd = 0x9F00;
inline constexpr kit::KeyCode kAltPgUp = 0x9900;
inline constexpr kit::KeyCode kAltPgDn = 0xA100;
inline constexpr kit::KeyCode kAltInsert = 0xA200;
inline constexpr kit::KeyCode kAltDelete = 0xA300;
}  // namespace keys

// Bytes go in with Push, keys come out of Next, one at a time.
//
// What the bytes mean:
//  - ESC alone is Esc (0x011B), but only once the device has called Flush:
//    until then it may be the start of a sequence. ESC ESC is two Escs,
//    unless a CSI or SS3 follows (Alt with a cursor or paging key); so the
//    first ESC of ESC ESC and any other byte is an Esc at once.
//  - ESC and a letter or digit at once, or (without UTF-8 input) the letter
//    or digit with the meta bit, is Alt with that key: its scan code, character 0.
//    ESC O and ESC P begin sequences, so Alt-Shift-O and Alt-Shift-P come only
//    with the meta bit.
//  - CSI and SS3 sequences (ESC [, ESC O), the VT220 "~" forms, the linux
//    console's ESC [ [ A to E and the rxvt forms name the cursor, paging and
//    function keys. A sequence that names no key, a mouse report, a focus
//    report, a pasted-text marker, an OSC, DCS, PM or APC string up to its
//    BEL or ST, ESC with any other byte, and a UTF-8 character are each
//    swallowed whole and given as one kit::keys::kUnknown. Text between the
//    pasted-text markers is decoded as typed keys.
//  - A sequence cut off by Flush is kit::keys::kUnknown, never Esc.
//  - Splitting the bytes over several Push calls changes nothing.
class KeyDecoder {
 public:
  // utf8Input: bytes from 0x80 up start UTF-8 characters (the locale is
  // UTF-8); otherwise such a byte is the byte 0x80 below it with the meta bit.
  explicit KeyDecoder(bool utf8Input = true) : utf8Input_(utf8Input) {}

  void Push(std::string_view bytes);
  // The next key, or nothing while no complete key is held.
  std::optional<kit::KeyCode> Next();
  // True when bytes are held that need more to make a key (a lone ESC, a
  // sequence begun): the device then waits up to 50 ms for more, and calls
  // Flush when none came.
  bool Pending() const;
  // The Esc delay has run out: what is held is decoded as it stands, and
  // Next gives those keys.
  void Flush();

 private:
  struct Step {
    bool complete = false;
    kit::KeyCode key = kit::keys::kUnknown;
    std::size_t length = 0;
  };

  std::string_view Held() const;
  Step Decode(std::string_view in, bool atEnd) const;
  Step DecodeEscape(std::string_view in, bool atEnd) const;
  Step DecodeCsi(std::string_view in, std::size_t start, bool atEnd, bool alt) const;
  Step DecodeSs3(std::string_view in, std::size_t start, bool atEnd, bool alt) const;
  Step DecodeString(std::string_view in, std::size_t start, bool atEnd) const;
  Step DecodeUtf8(std::string_view in, std::size_t start, bool atEnd) const;
  void Consume(std::size_t length);

  bool utf8Input_;
  std::string bytes_;
  std::size_t head_ = 0;
  std::deque<kit::KeyCode> ready_;
};

}  // namespace term
