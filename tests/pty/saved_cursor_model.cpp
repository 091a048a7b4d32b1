// The saved-cursor model: a small reader of escape and control sequences that
// keeps the character-set state a save takes, answers ESC 7 / ESC 8 and their
// kin itself, and passes everything else on in order.
#include "pty/saved_cursor_model.hpp"

#include <cstddef>

namespace ptyterm {
namespace {

constexpr char kEsc = '\x1b';
constexpr char kShiftOut = '\x0e';  // G1 into GL
constexpr char kShiftIn = '\x0f';   // G0 into GL
// A control sequence longer than this is passed on unread.
constexpr std::size_t kLongestHeld = 512;

bool IsControl(char byte) { return static_cast<unsigned char>(byte) < 0x20; }
bool IsIntermediate(char byte) { return byte >= 0x20 && byte <= 0x2F; }

// The bytes that make charsets the emulator's: the four designations, then
// the locking shift that puts the right one in GL.
std::string Designations(const std::array<std::string, 4>& g, int gl) {
  static constexpr std::string_view kShifts[] = {"\x0f", "\x0e", "\x1bn", "\x1bo"};
  std::string out;
  for (const std::string& designation : g) out += designation;
  out += kShifts[gl];
  return out;
}

}  // namespace

void SavedCursorModel::Take(std::string_view bytes, const Hooks& hooks) {
  for (char byte : bytes) {
    switch (state_) {
      case State::kText:
        if (byte == kEsc) {
          sequence_.assign(1, kEsc);
          state_ = State::kEscape;
          break;
        }
        if (byte == kShiftOut) charsets_.gl = 1;
        if (byte == kShiftIn) charsets_.gl = 0;
        pending_ += byte;
        break;
      case State::kEscape:
      case State::kEscapeIntermediate:
      case State::kCsi:
        if (byte == kEsc) {
          // An ESC cancels what was begun and begins another sequence.
          pending_ += sequence_;
          sequence_.assign(1, kEsc);
          state_ = State::kEscape;
          break;
        }
        if (IsControl(byte)) {
          // A control inside a sequence acts at once; the sequence goes on.
          if (byte == kShiftOut) charsets_.gl = 1;
          if (byte == kShiftIn) charsets_.gl = 0;
          pending_ += byte;
          break;
        }
        sequence_ += byte;
        if (state_ == State::kEscape && byte == '[') {
          state_ = State::kCsi;
        } else if (state_ != State::kCsi && IsIntermediate(byte)) {
          state_ = State::kEscapeIntermediate;
        } else if (state_ != State::kCsi && byte >= 0x30 && byte <= 0x7E) {
          EndEscape(hooks);
        } else if (state_ == State::kCsi && byte >= 0x40 && byte <= 0x7E) {
          EndCsi(hooks);
        } else if ((state_ != State::kCsi || byte < 0x20 || byte > 0x3F) || sequence_.size() > kLongestHeld) {
          // Not a sequence this model reads: it goes on as it came.
          pending_ += sequence_;
          state_ = State::kText;
        }
        break;
    }
  }
  Flush(hooks);
}

void SavedCursorModel::Flush(const Hooks& hooks) {
  if (pending_.empty()) return;
  hooks.pass(pending_);
  pending_.clear();
}

void SavedCursorModel::EndEscape(const Hooks& hooks) {
  state_ = State::kText;
  const std::string& seq = sequence_;
  if (seq == "\x1b" "7") return Save(hooks);
  if (seq == "\x1b" "8") return Restore(hooks);
  pending_ += seq;
  if (seq == "\x1b" "c") {
    // A full reset: everything saved is gone, the charsets are as at start.
    Flush(hooks);
    hooks.inject(kStart);
    charsets_ = {};
    saved_ = {};
    altScreen_ = false;
  } else if (seq == "\x1bn") {
    charsets_.gl = 2;
  } else if (seq == "\x1bo") {
    charsets_.gl = 3;
  } else if (seq.size() >= 3) {
    // ESC ( ) * + designate a 94-character set as G0..G3, ESC - . / a
    // 96-character set as G1..G3.
    static constexpr std::string_view kDesignators = "()*+-./";
    const std::size_t which = kDesignators.find(seq[1]);
    if (which != std::string_view::npos) charsets_.g[which < 4 ? which : which - 3] = seq;
  }
}

void SavedCursorModel::EndCsi(const Hooks& hooks) {
  state_ = State::kText;
  const std::string_view params = std::string_view(sequence_).substr(2, sequence_.size() - 3);
  const char final = sequence_.back();
  // CSI s and CSI u: xterm's other names for a save and a restore.
  if (params.empty() && final == 's') return Save(hooks);
  if (params.empty() && final == 'u') return Restore(hooks);
  if (!params.empty() && params[0] == '?' && (final == 'h' || final == 'l')) {
    return PrivateModes(params.substr(1), final, hooks);
  }
  pending_ += sequence_;
  if (params == "!" && final == 'p') {
    // A soft reset puts the charsets back as at start.
    charsets_ = {};
    Flush(hooks);
    hooks.inject(Designations(charsets_.g, charsets_.gl));
  }
}

void SavedCursorModel::PrivateModes(std::string_view params, char final, const Hooks& hooks) {
  const bool set = final == 'h';
  std::string others;  // the modes of the sequence that the emulator sets itself
  auto passOthers = [&] {
    if (!others.empty()) pending_ += "\x1b[?" + others + final;
    others.clear();
  };
  for (std::size_t at = 0; at <= params.size();) {
    std::size_t end = params.find(';', at);
    if (end == std::string_view::npos) end = params.size();
    const std::string_view mode = params.substr(at, end - at);
    at = end + 1;
    if (mode == "1048") {
      passOthers();
      if (set) {
        Save(hooks);
      } else {
        Restore(hooks);
      }
    } else if (mode == "1049") {
      // The main screen's cursor saved, then the alternate screen (which
      // the emulator clears on the way in); back, then that cursor restored.
      passOthers();
      if (set) {
        Save(hooks, AltScreenSlot());
        pending_ += "\x1b[?1047h";
        altScreen_ = true;
      } else {
        pending_ += "\x1b[?1047l";
        altScreen_ = false;
        Restore(hooks, AltScreenSlot());
      }
    } else {
      if (mode == "47" || mode == "1047") altScreen_ = set;
      if (!others.empty()) others += ';';
      // libvterm knows the alternate screen only as 1047 (and 1049); xterm's
      // older 47 (in the smcup of xterm-r6, rxvt, konsole...) is the same
      // switch.
      others += mode == "47" ? std::string_view("1047") : mode;
    }
  }
  passOthers();
}

void SavedCursorModel::Save(const Hooks& hooks, int slot) {
  Flush(hooks);
  if (slot < 0) slot = Slot();
  saved_[static_cast<std::size_t>(slot)] = Saved{hooks.cursorAndPen(), charsets_};
}

void SavedCursorModel::Restore(const Hooks& hooks, int slot) {
  Flush(hooks);
  if (slot < 0) slot = Slot();
  const std::optional<Saved>& saved = saved_[static_cast<std::size_t>(slot)];
  if (slot == kAltScreenSlot) {
    // The alternate screen's own save keeps no charsets; with nothing saved
    // the cursor stays.
    if (saved) hooks.inject(saved->cursorAndPen);
    return;
  }
  // Nothing saved: the top-left corner, the default pen and charsets.
  charsets_ = saved ? saved->charsets : Charsets{};
  hooks.inject((saved ? saved->cursorAndPen : std::string("\x1b[H\x1b[m")) + Designations(charsets_.g, charsets_.gl));
}

}  // namespace ptyterm
