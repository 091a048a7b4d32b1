// The key mix of a long run and the names keys are shown by in failures.
#include "model/random_keys.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "model/random_log.hpp"
#include "support/hex.hpp"

namespace model {

namespace {

namespace keys = kit::keys;

// Codes the key loop must ignore: plain letters (those of the Alt keys
// among them), Enter, Tab, Backspace, the other function keys, cursor keys
// with Ctrl or with Num Lock on, Ctrl-C, Ctrl-Z, other Alt letters and a
// sequence the terminal could not name.
constexpr std::array<kit::KeyCode, 34> kOutsideTable{
    0x1E61, 0x2166, 0x1F73, 0x2368, 0x2D78, 0x1051, 0x0635, 0x3920, keys::kEnter, keys::kTab,
    keys::kBackspace, keys::kF2, 0x3E00, 0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, keys::kF10,
    keys::kF11, keys::kF12, keys::kCtrlUp, keys::kCtrlDown, keys::kCtrlPgUp, keys::kCtrlPgDn,
    keys::kCtrlHome, keys::kCtrlEnd, 0x4838, 0x5032, 0x4939, 0x5133, 0x2E03, 0x2C1A, keys::kUnknown};

// Keys that close Help, About and "Not Found!", Esc most often.
constexpr std::array<kit::KeyCode, 22> kDismiss{
    keys::kEsc, keys::kEsc, keys::kEsc, keys::kEsc, keys::kAltX, keys::kEnter, 0x3920, 0x1071,
    keys::kF1, keys::kAltH, keys::kAltA, keys::kAltF, keys::kAltS, keys::kCtrlL, keys::kF3,
    keys::kUp, keys::kPgDn, keys::kHome, keys::kEnd, keys::kTab, keys::kBackspace, keys::kUnknown};

// Keys the search field ignores: no character, or a control character.
constexpr std::array<kit::KeyCode, 13> kFieldIgnores{
    keys::kUp, keys::kDown, keys::kPgUp, keys::kHome, keys::kF1, keys::kF3, keys::kTab,
    keys::kAltF, keys::kAltX, keys::kCtrlL, keys::kUnknown, 0x1E01, 0x240A};

// Texts that the random logs never hold.
constexpr std::array<std::string_view, 6> kAbsent{
    "zebra crossing", "QQXJ", "Not Here 99", "~~~", "xyzzy plugh", "{}|"};

struct Named {
  kit::KeyCode key;
  std::string_view name;
};

constexpr std::array<Named, 24> kNames{{
    {keys::kEsc, "Esc"}, {keys::kEnter, "Enter"}, {keys::kBackspace, "Backspace"}, {keys::kTab, "Tab"},
    {keys::kAltA, "Alt-A"}, {keys::kAltF, "Alt-F"}, {keys::kAltH, "Alt-H"}, {keys::kAltS, "Alt-S"},
    {keys::kAltX, "Alt-X"}, {keys::kCtrlL, "Ctrl-L"}, {keys::kF1, "F1"}, {keys::kF2, "F2"},
    {keys::kF3, "F3"}, {keys::kF10, "F10"}, {keys::kF11, "F11"}, {keys::kF12, "F12"},
    {keys::kHome, "Home"}, {keys::kUp, "Up"}, {keys::kPgUp, "PgUp"}, {keys::kEnd, "End"},
    {keys::kDown, "Down"}, {keys::kPgDn, "PgDn"}, {keys::kUnknown, "unknown"}, {0x3920, "Space"},
}};

template <std::size_t N>
kit::KeyCode AnyKey(std::mt19937& rng, const std::array<kit::KeyCode, N>& from) {
  return from[static_cast<std::size_t>(Pick(rng, static_cast<int>(N)))];
}

bool Printable(char c) { return c >= 0x20 && c <= 0x7E; }

}  // namespace

kit::KeyCode CharKey(char c) {
  // Each row of a US keyboard: its first scan code, then the unshifted and
  // the shifted characters of its keys.
  struct KeyRow {
    int firstScan;
    std::string_view plain, shifted;
  };
  static constexpr std::array<KeyRow, 5> kKeyboard{{
      {0x02, "1234567890-=", "!@#$%^&*()_+"},
      {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
      {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
      {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
      {0x39, " ", " "},
  }};
  for (const KeyRow& row : kKeyboard) {
    std::size_t at = row.plain.find(c);
    if (at == std::string_view::npos) at = row.shifted.find(c);
    if (at != std::string_view::npos)
      return static_cast<kit::KeyCode>(((row.firstScan + static_cast<int>(at)) << 8) | static_cast<std::uint8_t>(c));
  }
  return static_cast<kit::KeyCode>(static_cast<std::uint8_t>(c));
}

std::string KeyName(kit::KeyCode key) {
  for (const Named& n : kNames)
    if (n.key == key) return std::string(n.name);
  const std::uint8_t ch = kit::KeyChar(key);
  if (ch > 0x20 && ch <= 0x7E && CharKey(static_cast<char>(ch)) == key) return "'" + std::string(1, static_cast<char>(ch)) + "'";
  return "0x" + testing_support::Hex(key, 4);
}

kit::KeyCode KeyPlanner::Next(const ViewportModel& model) {
  switch (model.OpenPopup()) {
    case Popup::kNone:
      return KeyLoopKey(model);
    case Popup::kSearch:
      return FieldKey(model);
    case Popup::kHelp:
    case Popup::kAbout:
    case Popup::kNotFound:
      break;
  }
  return AnyKey(rng_, kDismiss);
}

kit::KeyCode KeyPlanner::KeyLoopKey(const ViewportModel& model) {
  struct Choice {
    int weight;
    kit::KeyCode key;
  };
  static constexpr std::array<Choice, 14> kChoices{{
      {10, keys::kUp}, {12, keys::kDown}, {7, keys::kPgUp}, {8, keys::kPgDn}, {3, keys::kHome},
      {3, keys::kEnd}, {6, keys::kAltF}, {5, keys::kAltS}, {5, keys::kCtrlL}, {4, keys::kF3},
      {2, keys::kF1}, {1, keys::kAltH}, {2, keys::kAltA}, {8, 0},  // 0: a key outside the table
  }};
  int total = 0;
  for (const Choice& c : kChoices) total += c.weight;
  int roll = Pick(rng_, total);
  for (const Choice& c : kChoices) {
    if (roll < c.weight) {
      if (c.key == 0) return AnyKey(rng_, kOutsideTable);
      if (c.key == keys::kAltF || c.key == keys::kAltS) PlanTyping(model);
      return c.key;
    }
    roll -= c.weight;
  }
  return keys::kDown;
}

kit::KeyCode KeyPlanner::FieldKey(const ViewportModel& model) {
  if (typing_.empty()) PlanTyping(model);
  const kit::KeyCode key = typing_.front();
  typing_.pop_front();
  return key;
}

void KeyPlanner::Type(const std::string& text) {
  for (char c : text) {
    if (Pick(rng_, 12) == 0) typing_.push_back(AnyKey(rng_, kFieldIgnores));
    typing_.push_back(CharKey(c));
  }
}

std::string KeyPlanner::TextFromLog(const ViewportModel& model) {
  if (model.LineCount() == 0) return "Caller";
  // A quarter of the texts come from the oldest lines, a quarter from the
  // newest, so that hits near either end, with blank rows, are common.
  const int count = model.LineCount();
  const int near = std::min(count, 12);
  int index = Pick(rng_, count);
  switch (Pick(rng_, 4)) {
    case 0: index = Pick(rng_, near); break;
    case 1: index = count - 1 - Pick(rng_, near); break;
    default: break;
  }
  const std::string& line = model.Line(index);
  std::string text;
  if (!line.empty()) {
    const int start = Pick(rng_, static_cast<int>(line.size()));
    const int length = 1 + Pick(rng_, 20);
    for (char c : line.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length)))
      if (Printable(c)) text += c;
  }
  // Letters in random case: the search folds them.
  for (char& c : text) {
    if (Pick(rng_, 2) == 0) continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text.empty() ? std::string("Caller") : text;
}

void KeyPlanner::PlanTyping(const ViewportModel& model) {
  typing_.clear();
  switch (Pick(rng_, 12)) {
    case 0:  // typed, then abandoned with Esc
      Type(TextFromLog(model).substr(0, static_cast<std::size_t>(Pick(rng_, 8))));
      typing_.push_back(keys::kEsc);
      return;
    case 1:  // Enter on an empty field, perhaps after rubbing out what was typed
    {
      const std::string text = TextFromLog(model).substr(0, static_cast<std::size_t>(Pick(rng_, 6)));
      Type(text);
      for (int k = static_cast<int>(text.size()) + Pick(rng_, 3); k > 0; --k) typing_.push_back(keys::kBackspace);
      typing_.push_back(keys::kEnter);
      return;
    }
    case 2:  // a text the log does not hold
      Type(std::string(kAbsent[static_cast<std::size_t>(Pick(rng_, static_cast<int>(kAbsent.size())))]));
      break;
    case 3:  // spaces only
      Type(std::string(static_cast<std::size_t>(1 + Pick(rng_, 5)), ' '));
      break;
    case 4:  // more than the field takes
      Type(TextFromLog(model) + TextFromLog(model) + "overflowing text");
      break;
    case 5:  // a slip rubbed out and typed again
    {
      const std::string text = TextFromLog(model);
      const std::size_t keep = static_cast<std::size_t>(Pick(rng_, static_cast<int>(text.size()) + 1));
      Type(text.substr(0, keep) + "qz");
      typing_.push_back(keys::kBackspace);
      typing_.push_back(keys::kBackspace);
      Type(text.substr(keep));
      break;
    }
    default:
      Type(TextFromLog(model));
      break;
  }
  typing_.push_back(keys::kEnter);
}

}  // namespace model
