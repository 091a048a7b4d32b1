// A control sequence is held from its ESC [ to its final byte, then passed on
// with every 38:2:: and 48:2:: made 38:2: and 48:2:; everything else passes
// unchanged and at once.
#include "pty/colour_form_fix.hpp"

namespace ptyterm {

namespace {

constexpr char kEsc = '\x1b';
// A sequence longer than this is no colour setting: it goes on unread.
constexpr std::size_t kLongestHeld = 512;

bool IsFinalByte(char byte) { return byte >= 0x40 && byte <= 0x7E; }

std::string Rewritten(std::string sequence) {
  for (std::string_view form : {"38:2::", "48:2::"}) {
    for (std::size_t at = sequence.find(form); at != std::string::npos; at = sequence.find(form, at)) {
      sequence.erase(at + form.size() - 1, 1);
      at += form.size() - 1;
    }
  }
  return sequence;
}

}  // namespace

std::string ColourFormFix::Take(std::string_view bytes, const Observer& observer) {
  std::string out;
  for (char byte : bytes) {
    switch (state_) {
      case State::kText:
        if (byte == kEsc) {
          state_ = State::kEscape;
        } else {
          out += byte;
        }
        break;
      case State::kEscape:
        if (byte == '[') {
          sequence_ = "\x1b[";
          state_ = State::kSequence;
        } else if (byte != kEsc) {
          out += kEsc;
          out += byte;
          state_ = State::kText;
        } else {
          out += kEsc;
        }
        break;
      case State::kSequence:
        if (byte == kEsc) {
          // An ESC cancels the sequence and begins another.
          out += sequence_;
          state_ = State::kEscape;
          break;
        }
        sequence_ += byte;
        if (IsFinalByte(byte)) {
          const std::string rewritten = Rewritten(sequence_);
          if (observer) observer(rewritten);
          out += rewritten;
          state_ = State::kText;
        } else if (sequence_.size() > kLongestHeld) {
          out += sequence_;
          state_ = State::kText;
        }
        break;
    }
  }
  return out;
}

}  // namespace ptyterm
