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

namespace codes {

// Bytes go in with Push, keys come out of Next, one at a time.
//
// What the bytes mean:
//  - ESC alone is Esc (0x011B), but only once the device has called Flush:
//    until then it may be the start of a sequence. ESC ESC is two Escs,
//    unless a CSI or SS3 follows (Alt with a cursor or paging key); so the
//    first ESC of ESC ESC and any other byte is an Esc at once.
//  - ESC and a letter or digit at once is Alt with that key: its scan code,
//    character 0. ESC O and ESC P begin sequences, so Alt-Shift-O and
//    Alt-Shift-P cannot be told from them.
//  - Without UTF-8 input a byte from 0x80 up is a letter of the locale's
//    8-bit character set (Latin-1's ø, æ, è...): one kit::keys::kUnknown,
//    never Alt, so that a typed letter is never a command.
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
  // UTF-8); otherwise each such byte is a character of its own.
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

}  // namespace codes
