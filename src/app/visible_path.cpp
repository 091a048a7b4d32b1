// Control bytes of a path made visible for a terminal. C1 controls are found
// by the locale's rules: in UTF-8 they are the characters U+0080 to U+009F
// (and a stray byte 0x80 to 0x9F, which some terminals still obey); in other
// locales every byte 0x80 to 0x9F is one.
#include "app/visible_path.hpp"

#include "kit/utf8.hpp"

#include <unistd.h>

#include <array>
#include <cstdio>

namespace korvane {
namespace {

// The length of the valid UTF-8 character starting at text[at], 0 when none
// does (a stray continuation byte, an overlong form, a surrogate, a cut-off
// sequence, a code point past U+10FFFF).
std::size_t Utf8Length(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  const std::size_t length = kit::Utf8SequenceLength(lead);
  if (length <= 1) return length;
  // The second byte's range rules out overlong forms, surrogates and code
  // points past U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

void AppendHex(std::string& out, const char* prefix, unsigned value) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "%s%02x", prefix, value);
  out += text.data();
}

}  // namespace

PathForm PathFormForStandardOutput() {
  if (isatty(STDOUT_FILENO) == 0) return PathForm::kAsTyped;
  return kit::LocaleIsUtf8() ? PathForm::kVisibleUtf8 : PathForm::kVisible8Bit;
}

std::string VisiblePath(std::string_view path, PathForm form) {
  if (form == PathForm::kAsTyped) return std::string(path);
  std::string out;
  out.reserve(path.size());
  std::size_t at = 0;
  while (at < path.size()) {
    const auto byte = static_cast<unsigned char>(path[at]);
    if (byte < 0x20 || byte == 0x7F) {
      out += '^';
      out += static_cast<char>(byte ^ 0x40);
      ++at;
      continue;
    }
    if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++at;
      continue;
    }
    if (form == PathForm::kVisible8Bit) {
      if (byte <= 0x9F) {
        AppendHex(out, "\\x", byte);
      } else {
        out += static_cast<char>(byte);
      }
      ++at;
      continue;
    }
    const std::size_t length = Utf8Length(path, at);
    if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(path[at + 1]) <= 0x9F) {
      AppendHex(out, "\\u00", static_cast<unsigned char>(path[at + 1]));
    } else if (length > 0) {
      out.append(path, at, length);
    } else if (byte <= 0x9F) {
      AppendHex(out, "\\x", byte);
    } else {
      out += static_cast<char>(byte);
    }
    at += length > 0 ? length : 1;
  }
  return out;
}

}  // namespace korvane
