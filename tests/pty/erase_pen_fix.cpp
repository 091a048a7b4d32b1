// The erase-pen filter: a reader of just enough of the stream to find the
// controls that erase or may scroll, each of which is given to the emulator
// between an SGR that turns the pen's attributes off and one that puts the
// pen back.
#include "pty/erase_pen_fix.hpp"

#include <cstddef>

namespace ptyterm {
namespace {

constexpr char kEsc = '\x1b';
constexpr std::size_t kLongestHeld = 512;
// All but the colours off: bold, italic, underline, blink, reverse, strike
// and the font.
constexpr std::string_view kAttributesOff = "\x1b[22;23;24;25;27;29;10m";

// LF, VT and FF scroll at the bottom margin.
bool MayScroll(char byte) { return byte == '\n' || byte == '\v' || byte == '\f'; }

}  // namespace

void ErasePenFix::Take(std::string_view bytes, const Hooks& hooks) {
  for (char byte : bytes) {
    switch (state_) {
      case State::kText:
        if (byte == kEsc) {
          sequence_.assign(1, kEsc);
          state_ = State::kEscape;
        } else if (MayScroll(byte)) {
          Erase(std::string_view(&byte, 1), hooks);
        } else {
          pending_ += byte;
        }
        break;
      case State::kEscape:
        sequence_ += byte;
        state_ = State::kText;
        if (byte == '[') {
          state_ = State::kCsi;
        } else if (byte == 'D' || byte == 'E' || byte == 'M') {
          // IND, NEL and RI scroll at a margin.
          Erase(sequence_, hooks);
        } else if (byte == kEsc) {
          pending_ += kEsc;
          sequence_.assign(1, kEsc);
          state_ = State::kEscape;
        } else {
          pending_ += sequence_;
        }
        break;
      case State::kCsi: {
        sequence_ += byte;
        const auto b = static_cast<unsigned char>(byte);
        if (b >= 0x40 && b <= 0x7E) {
          state_ = State::kText;
          // ED, EL, ECH, IL, DL, SU, SD, ICH and DCH make blanks; a private
          // ED or EL (DECSED, DECSEL) too.
          const bool erases = std::string_view("JKXLMST@P").find(byte) != std::string_view::npos &&
                              sequence_.find_first_of("!\"$ ") == std::string::npos;
          if (erases) {
            Erase(sequence_, hooks);
          } else {
            pending_ += sequence_;
          }
        } else if (b < 0x20 || b > 0x7E || sequence_.size() > kLongestHeld) {
          // A control inside, or no sequence: it goes on as it came.
          state_ = State::kText;
          pending_ += sequence_;
        }
        break;
      }
    }
  }
  Flush(hooks);
}

void ErasePenFix::Erase(std::string_view control, const Hooks& hooks) {
  Flush(hooks);
  const std::string pen = hooks.penWithAttributes();
  if (pen.empty()) {
    hooks.pass(control);
    return;
  }
  hooks.pass(std::string(kAttributesOff) + std::string(control) + pen);
}

void ErasePenFix::Flush(const Hooks& hooks) {
  if (pending_.empty()) return;
  hooks.pass(pending_);
  pending_.clear();
}

}  // namespace ptyterm
