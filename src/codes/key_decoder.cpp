// Turns terminal input bytes into PC key codes: single bytes through the US
// keyboard's scan codes, escape sequences through the key they name. Knows
// nothing of file descriptors, time or the terminal's description.
#include "codes/key_decoder.hpp"

#include "kit/utf8.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace codes {
namespace {

using kit::KeyCode;
namespace kk = kit::keys;

constexpr std::uint8_t kEscByte = 0x1B;
constexpr std::size_t kCompactAt = 4096;

// The US keyboard scan code of each printable byte 0x20 to 0x7E.
constexpr std::array<std::uint8_t, 95> kPrintableScan = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

constexpr KeyCode Code(unsigned scan, unsigned ch) { return static_cast<KeyCode>(scan << 8 | ch); }

bool IsLetter(std::uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
std::uint8_t ScanOf(std::uint8_t printable) { return kPrintableScan[printable - 0x20]; }

// A byte below 0x80 typed on its own.
KeyCode SingleByteKey(std::uint8_t b) {
  switch (b) {
    case 0x0D:
    case 0x0A: return kk::kEnter;
    case 0x08:
    case 0x7F: return kk::kBackspace;
    case 0x09: return kk::kTab;
    case 0x00: return Code(0x03, 0x00);  // Ctrl-@, on the 2 key
    case 0x1C: return Code(0x2B, 0x1C);  // Ctrl-Backslash
    case 0x1D: return Code(0x1B, 0x1D);  // Ctrl-]
    case 0x1E: return Code(0x07, 0x1E);  // Ctrl-^
    case 0x1F: return Code(0x0C, 0x1F);  // Ctrl-_
    default: break;
  }
  if (b <= 0x1A) return Code(ScanOf(static_cast<std::uint8_t>('a' + b - 1)), b);
  if (b >= 0x20 && b <= 0x7E) return Code(ScanOf(b), b);
  return kk::kUnknown;
}

// A byte below 0x80 with Alt held: letters and digits have codes of their own.
KeyCode AltKey(std::uint8_t c) {
  if (IsLetter(c)) return Code(ScanOf(c), 0);
  if (c == '0') return Code(0x81, 0);
  if (IsDigit(c)) return Code(0x78u + (c - '1'), 0);
  if (c == kEscByte) return kk::kAltEsc;
  return kk::kUnknown;
}

// The cursor and paging keys, with their codes plain, with Ctrl, with Alt.
enum class Named { kNone, kUp, kDown, kRight, kLeft, kHome, kEnd, kPgUp, kPgDn, kInsert, kDelete,
                   kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12 };

struct NamedCodes {
  KeyCode plain, ctrl, alt;
};

NamedCodes CodesOf(Named key) {
  switch (key) {
    case Named::kUp: return {kk::kUp, kk::kCtrlUp, kk::kAltUp};
    case Named::kDown: return {kk::kDown, kk::kCtrlDown, kk::kAltDown};
    case Named::kRight: return {kk::kRight, kk::kCtrlRight, kk::kAltRight};
    case Named::kLeft: return {kk::kLeft, kk::kCtrlLeft, kk::kAltLeft};
    case Named::kHome: return {kk::kHome, kk::kCtrlHome, kk::kAltHome};
    case Named::kEnd: return {kk::kEnd, kk::kCtrlEnd, kk::kAltEnd};
    case Named::kPgUp: return {kk::kPgUp, kk::kCtrlPgUp, kk::kAltPgUp};
    case Named::kPgDn: return {kk::kPgDn, kk::kCtrlPgDn, kk::kAltPgDn};
    case Named::kInsert: return {kk::kInsert, kk::kCtrlInsert, kk::kAltInsert};
    case Named::kDelete: return {kk::kDelete, kk::kCtrlDelete, kk::kAltDelete};
    case Named::kF11: return {kk::kF11, kk::kUnknown, kk::kUnknown};
    case Named::kF12: return {kk::kF12, kk::kUnknown, kk::kUnknown};
    case Named::kNone: return {kk::kUnknown, kk::kUnknown, kk::kUnknown};
    default: break;
  }
  // F1 to F10; with a modifier they are in no table and stay unknown.
  int n = static_cast<int>(key) - static_cast<int>(Named::kF1);
  return {static_cast<KeyCode>(kk::kF1 + n * 0x100), kk::kUnknown, kk::kUnknown};
}

// xterm modifier bits: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta.
constexpr int kAltBit = 2, kCtrlBit = 4;

// modifiers: the xterm bits (the parameter minus 1); any combination but
// Alt alone or Ctrl alone is unknown.
KeyCode WithModifiers(Named key, int modifiers) {
  NamedCodes codes = CodesOf(key);
  if (modifiers == 0) return codes.plain;
  if (modifiers == kAltBit) return codes.alt;
  if (modifiers == kCtrlBit) return codes.ctrl;
  return kk::kUnknown;
}

// The final letter of CSI or SS3 forms: A B C D H F and P Q R S.
Named LetterKey(std::uint8_t final) {
  switch (final) {
    case 'A': return Named::kUp;
    case 'B': return Named::kDown;
    case 'C': return Named::kRight;
    case 'D': return Named::kLeft;
    case 'H': return Named::kHome;
    case 'F': return Named::kEnd;
    case 'P': return Named::kF1;
    case 'Q': return Named::kF2;
    case 'R': return Named::kF3;
    case 'S': return Named::kF4;
    default: return Named::kNone;
  }
}

// The number of the VT220 and rxvt "~" forms.
Named TildeKey(int number) {
  switch (number) {
    case 1: case 7: return Named::kHome;
    case 2: return Named::kInsert;
    case 3: return Named::kDelete;
    case 4: case 8: return Named::kEnd;
    case 5: return Named::kPgUp;
    case 6: return Named::kPgDn;
    case 11: return Named::kF1;
    case 12: return Named::kF2;
    case 13: return Named::kF3;
    case 14: return Named::kF4;
    case 15: return Named::kF5;
    case 17: return Named::kF6;
    case 18: return Named::kF7;
    case 19: return Named::kF8;
    case 20: return Named::kF9;
    case 21: return Named::kF10;
    case 23: return Named::kF11;
    case 24: return Named::kF12;
    default: return Named::kNone;
  }
}

constexpr int kMissing = -1;
constexpr int kBadParameter = -2;

// Parameters "n;m;..." as numbers; an empty one is kMissing. Nothing at all
// is an empty list; a private marker or a sub-parameter makes it kBadParameter.
std::vector<int> ParseParameters(std::string_view text) {
  std::vector<int> out;
  if (text.empty()) return out;
  int value = kMissing;
  for (char c : text) {
    if (c == ';') {
      out.push_back(value);
      value = kMissing;
    } else if (c >= '0' && c <= '9') {
      if (value < 0) value = 0;
      if (value < 100000) value = value * 10 + (c - '0');
    } else {
      return {kBadParameter};
    }
  }
  out.push_back(value);
  return out;
}

// The modifier bits of an xterm parameter (1 plain, 2 Shift, 3 Alt, 5 Ctrl...),
// or -1 for a value no terminal sends.
int ModifierBits(int parameter) {
  if (parameter == kMissing) return 0;
  if (parameter < 1 || parameter > 16) return -1;
  return parameter - 1;
}

int AddAlt(int modifiers, bool alt) {
  if (!alt || modifiers < 0) return modifiers;
  return modifiers == 0 ? kAltBit : -1;
}

KeyCode KeyOrUnknown(Named key, int modifiers) {
  if (key == Named::kNone || modifiers < 0) return kk::kUnknown;
  return WithModifiers(key, modifiers);
}

// What a complete CSI sequence names.
KeyCode CsiKey(std::string_view parameters, bool intermediates, std::uint8_t final, bool alt) {
  if (intermediates) return kk::kUnknown;
  std::vector<int> p = ParseParameters(parameters);
  if (!p.empty() && p[0] == kBadParameter) return kk::kUnknown;
  if (final == 'Z') return p.empty() && !alt ? kk::kShiftTab : kk::kUnknown;
  if (final == '~' || final == '^') {
    if (p.empty() || p.size() > 2 || p[0] < 0) return kk::kUnknown;
    int modifiers = p.size() == 2 ? ModifierBits(p[1]) : 0;
    if (final == '^') modifiers = p.size() == 1 ? kCtrlBit : -1;  // rxvt's Ctrl forms
    return KeyOrUnknown(TildeKey(p[0]), AddAlt(modifiers, alt));
  }
  Named key = LetterKey(final);
  int modifiers = 0;
  if (p.size() == 2 && (p[0] == 1 || p[0] == kMissing)) {
    modifiers = ModifierBits(p[1]);
  } else if (!p.empty()) {
    modifiers = -1;
  }
  return KeyOrUnknown(key, AddAlt(modifiers, alt));
}

// What a complete SS3 sequence names: cursor and F1 to F4 keys (an old form
// puts the modifier before the letter), rxvt's Ctrl cursor keys, and the
// keypad in application mode.
KeyCode Ss3Key(std::string_view parameters, std::uint8_t final, bool alt) {
  std::vector<int> p = ParseParameters(parameters);
  if (p.size() > 1 || (!p.empty() && p[0] < 0)) return kk::kUnknown;
  int modifiers = p.empty() ? 0 : ModifierBits(p[0]);
  switch (final) {
    case 'a': return KeyOrUnknown(Named::kUp, p.empty() ? AddAlt(kCtrlBit, alt) : -1);
    case 'b': return KeyOrUnknown(Named::kDown, p.empty() ? AddAlt(kCtrlBit, alt) : -1);
    case 'c': return KeyOrUnknown(Named::kRight, p.empty() ? AddAlt(kCtrlBit, alt) : -1);
    case 'd': return KeyOrUnknown(Named::kLeft, p.empty() ? AddAlt(kCtrlBit, alt) : -1);
    default: break;
  }
  constexpr std::string_view kKeypadFinals = "jklmnopqrstuvwxyXM";
  constexpr std::string_view kKeypadBytes = "*+,-./0123456789=\r";
  std::size_t at = kKeypadFinals.find(static_cast<char>(final));
  if (at != std::string_view::npos) {
    if (alt || !p.empty()) return kk::kUnknown;
    return SingleByteKey(static_cast<std::uint8_t>(kKeypadBytes[at]));
  }
  return KeyOrUnknown(LetterKey(final), AddAlt(modifiers, alt));
}

bool IsParameterOrIntermediate(std::uint8_t b) { return b >= 0x20 && b <= 0x3F; }
bool IsFinal(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }

}  // namespace

void KeyDecoder::Push(std::string_view bytes) { bytes_.append(bytes); }

std::string_view KeyDecoder::Held() const {
  return std::string_view(bytes_).substr(head_);
}

std::optional<kit::KeyCode> KeyDecoder::Next() {
  if (!ready_.empty()) {
    kit::KeyCode key = ready_.front();
    ready_.pop_front();
    return key;
  }
  std::string_view held = Held();
  if (held.empty()) return std::nullopt;
  Step step = Decode(held, false);
  if (!step.complete) return std::nullopt;
  Consume(step.length);
  return step.key;
}

bool KeyDecoder::Pending() const {
  if (!ready_.empty()) return false;
  std::string_view held = Held();
  return !held.empty() && !Decode(held, false).complete;
}

void KeyDecoder::Flush() {
  for (std::string_view held = Held(); !held.empty(); held = Held()) {
    Step step = Decode(held, true);
    ready_.push_back(step.key);
    Consume(step.length);
  }
}

void KeyDecoder::Consume(std::size_t length) {
  head_ += length;
  if (head_ == bytes_.size()) {
    bytes_.clear();
    head_ = 0;
  } else if (head_ >= kCompactAt) {
    // A long paste is taken out key by key; drop what is used now and then,
    // not at every key.
    bytes_.erase(0, head_);
    head_ = 0;
  }
}

// One key from the front of in. With atEnd the bytes end here (the Esc delay
// ran out), so the result is always complete; otherwise a key that may go on
// is incomplete until the bytes that settle it have come.
KeyDecoder::Step KeyDecoder::Decode(std::string_view in, bool atEnd) const {
  auto b = static_cast<std::uint8_t>(in[0]);
  if (b == kEscByte) return DecodeEscape(in, atEnd);
  if (b < 0x80) return {true, SingleByteKey(b), 1};
  if (utf8Input_) return DecodeUtf8(in, 0, atEnd);
  // A letter of an 8-bit locale (ø, æ, è in Latin-1), never Alt: Alt
  // arrives as an ESC prefix, which the device asks xterm for.
  return {true, kk::kUnknown, 1};
}

KeyDecoder::Step KeyDecoder::DecodeEscape(std::string_view in, bool atEnd) const {
  if (in.size() < 2) return {atEnd, kk::kEsc, 1};
  auto c = static_cast<std::uint8_t>(in[1]);
  switch (c) {
    case '[': return DecodeCsi(in, 2, atEnd, false);
    case 'O': return DecodeSs3(in, 2, atEnd, false);
    case ']':  // OSC
    case 'P':  // DCS
    case '^':  // PM
    case '_':  // APC
      return DecodeString(in, 2, atEnd);
    case kEscByte:
      // ESC ESC begins Alt with a cursor or paging key when a CSI or SS3
      // follows; otherwise the first ESC is an Esc of its own (an operator
      // who presses Esc twice means it twice), and the second is decoded afresh.
      if (in.size() < 3) return {atEnd, kk::kEsc, 1};
      if (in[2] == '[') return DecodeCsi(in, 3, atEnd, true);
      if (in[2] == 'O') return DecodeSs3(in, 3, atEnd, true);
      return {true, kk::kEsc, 1};
    default: break;
  }
  if (c < 0x80) return {true, AltKey(c), 2};
  if (utf8Input_) return DecodeUtf8(in, 1, atEnd);
  return {true, kk::kUnknown, 2};
}

// From start on: parameter and intermediate bytes, then one final byte. Any
// other byte ends the sequence as unknown before it, and is decoded afresh.
KeyDecoder::Step KeyDecoder::DecodeCsi(std::string_view in, std::size_t start, bool atEnd,
                                       bool alt) const {
  const std::size_t n = in.size();
  if (start < n && in[start] == '[') {
    // The linux console's F1 to F5: ESC [ [ A to E.
    if (start + 1 == n) return {atEnd, kk::kUnknown, n};
    auto f = static_cast<std::uint8_t>(in[start + 1]);
    if (f >= 'A' && f <= 'E' && !alt) return {true, static_cast<KeyCode>(kk::kF1 + (f - 'A') * 0x100), start + 2};
    if (IsParameterOrIntermediate(f) || IsFinal(f)) return {true, kk::kUnknown, start + 2};
    return {true, kk::kUnknown, start + 1};
  }
  if (start < n && in[start] == 'M') {
    // An X10 mouse report: three raw bytes follow, whatever their values.
    if (n < start + 4) return {atEnd, kk::kUnknown, n};
    return {true, kk::kUnknown, start + 4};
  }
  std::size_t i = start;
  while (i < n && static_cast<std::uint8_t>(in[i]) >= 0x30 && static_cast<std::uint8_t>(in[i]) <= 0x3F) ++i;
  std::string_view parameters = in.substr(start, i - start);
  bool digitsOnly = !parameters.empty() && parameters.find_first_not_of("0123456789") == std::string_view::npos;
  if (i < n && in[i] == '$' && digitsOnly) {
    // rxvt ends its Shift forms with '$', which is otherwise an intermediate byte.
    return {true, kk::kUnknown, i + 1};
  }
  bool intermediates = false;
  while (i < n && IsParameterOrIntermediate(static_cast<std::uint8_t>(in[i]))) {
    intermediates = true;
    ++i;
  }
  if (i == n) return {atEnd, kk::kUnknown, n};
  auto final = static_cast<std::uint8_t>(in[i]);
  if (!IsFinal(final)) return {true, kk::kUnknown, i};
  return {true, CsiKey(parameters, intermediates, final, alt), i + 1};
}

KeyDecoder::Step KeyDecoder::DecodeSs3(std::string_view in, std::size_t start, bool atEnd,
                                       bool alt) const {
  const std::size_t n = in.size();
  std::size_t i = start;
  while (i < n && static_cast<std::uint8_t>(in[i]) >= 0x30 && static_cast<std::uint8_t>(in[i]) <= 0x3F) ++i;
  if (i == n) return {atEnd, kk::kUnknown, n};
  auto final = static_cast<std::uint8_t>(in[i]);
  if (!IsFinal(final)) return {true, kk::kUnknown, i};
  return {true, Ss3Key(in.substr(start, i - start), final, alt), i + 1};
}

// A control string (OSC, DCS, PM, APC) runs to BEL or ST (ESC \, or the byte
// 0x9C where input is not UTF-8); an ESC that starts anything else ends it.
KeyDecoder::Step KeyDecoder::DecodeString(std::string_view in, std::size_t start,
                                          bool atEnd) const {
  const std::size_t n = in.size();
  for (std::size_t i = start; i < n; ++i) {
    auto b = static_cast<std::uint8_t>(in[i]);
    if (b == 0x07) return {true, kk::kUnknown, i + 1};
    if (b == 0x9C && !utf8Input_) return {true, kk::kUnknown, i + 1};
    if (b == kEscByte) {
      if (i + 1 == n) return {atEnd, kk::kUnknown, n};
      if (in[i + 1] == '\\') return {true, kk::kUnknown, i + 2};
      return {true, kk::kUnknown, i};
    }
  }
  return {atEnd, kk::kUnknown, n};
}

// One UTF-8 character from start on, as a single unknown key. A byte that
// cannot continue it ends it and is decoded afresh.
KeyDecoder::Step KeyDecoder::DecodeUtf8(std::string_view in, std::size_t start, bool atEnd) const {
  const std::size_t n = in.size();
  const std::size_t length = kit::Utf8SequenceLength(static_cast<std::uint8_t>(in[start]));
  const std::size_t continuations = length > 1 ? length - 1 : 0;
  for (std::size_t k = 1; k <= continuations; ++k) {
    std::size_t at = start + k;
    if (at == n) return {atEnd, kk::kUnknown, n};
    auto b = static_cast<std::uint8_t>(in[at]);
    if (b < 0x80 || b > 0xBF) return {true, kk::kUnknown, at};
  }
  return {true, kk::kUnknown, start + continuations + 1};
}

}  // namespace codes
