// Whole runs of the viewer: any log and any keys through korvane::Run on a
// device that, at every wait for a key, checks the screen against a small
// model of the viewer kept here: which lines the viewport shows, in which
// colours, where the found line's bar stands, and which pop-up is waiting.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/run.hpp"
#include "kit/key_code.hpp"
#include "kit/screen.hpp"
#include "model/viewport_model.hpp"
#include "support/fuzz_device.hpp"
#include "support/memory_log.hpp"
#include "support/text_mode_model.hpp"

namespace {

using fuzzing::Check;
using kit::KeyCode;
namespace keys = kit::keys;

constexpr int kViewTop = 3;
constexpr int kViewLeft = 8;
constexpr int kRows = 19;
constexpr int kCols = 64;
constexpr int kMiddleRow = 9;
constexpr kit::Attr kFoundAttr = 0x2F;
constexpr std::size_t kMostKeys = 2000;
constexpr int kFieldMax = 20;
constexpr int kFieldRow = 12;
constexpr int kFieldCol = 29;

// --- the input --------------------------------------------------------------

// The 13 codes of the key table that do not end the program.
constexpr std::array<KeyCode, 13> kActingKeys{keys::kF1,   keys::kAltH, keys::kAltA, keys::kAltF, keys::kAltS,
                                              keys::kCtrlL, keys::kF3,  keys::kUp,   keys::kDown, keys::kPgUp,
                                              keys::kPgDn, keys::kHome, keys::kEnd};

// Two input bytes make one key: mostly the codes that matter, in the loop
// and in the search field, and now and then any code at all.
KeyCode KeyOf(std::uint8_t a, std::uint8_t b) {
  const unsigned high = a >> 4;
  switch (a & 0x0F) {
    case 0: case 1: case 2: case 3: case 4: case 5:
      return kActingKeys[b % kActingKeys.size()];
    case 6:
      return (b & 1) != 0 ? keys::kAltX : keys::kEsc;
    case 7: case 8: case 9: case 10:
      // A printable character (the byte itself when it is one) under any of
      // a few scan codes.
      return static_cast<KeyCode>(high << 8 | (b >= 0x20 && b <= 0x7E ? b : 0x20u + b % 95u));
    case 11:
      return keys::kEnter;
    case 12:
      return keys::kBackspace;
    case 13:
      // A control character under any of a few scan codes.
      return static_cast<KeyCode>(high << 8 | (b & 0x1Fu));
    default:
      return static_cast<KeyCode>(unsigned{b} << 8 | (a & 0xF0u));
  }
}

// The log's 62 text bytes of a record, cut or padded with blanks, then CR LF.
std::string RecordOf(std::string_view text) {
  std::string record(text.substr(0, 62));
  record.resize(62, ' ');
  return record + "\r\n";
}

// The log, from the first part of the input. Mode (bits 0-1 of the first
// byte): 0 the bytes as they are; 1 records made of the lines of the bytes,
// repeated; 2 the same, each line numbered so that no two are alike; 3 the
// numbered records followed by the bytes as they are. The record count is
// the number of lines, or 16 + 11 * (first byte >> 2).
std::string LogOf(std::uint8_t mode, std::string_view part) {
  if ((mode & 3) == 0) return std::string(part);
  std::vector<std::string_view> texts;
  for (std::size_t at = 0;;) {
    const std::size_t end = part.find('\n', at);
    texts.push_back(part.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  const std::size_t count = (mode >> 2) == 0 ? texts.size() : 16u + 11u * (mode >> 2);
  const bool numbered = (mode & 3) >= 2;
  std::string log;
  for (std::size_t i = 0; i < count; ++i) {
    std::string text(texts[i % texts.size()]);
    if (numbered) {
      char number[8];
      std::snprintf(number, sizeof number, "%03zu ", i % 1000);
      text = number + text;
    }
    log += RecordOf(text);
  }
  if ((mode & 3) == 3) log += part;
  return log;
}

// --- the model --------------------------------------------------------------

enum class Mode { kLoop, kField, kNotFound, kHelp, kAbout, kLeft, kStopped };

std::string Lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view ScreenText(const kit::Screen& screen, int row, int col, std::size_t length, std::string& buffer) {
  buffer.clear();
  for (std::size_t i = 0; i < length; ++i) buffer += static_cast<char>(screen.At(row, col + static_cast<int>(i)).ch);
  return buffer;
}

// What the viewer must be showing and doing, worked out from the keys alone.
class ViewerModel {
 public:
  ViewerModel(std::vector<std::string> lines, int lineCount) : lines_(std::move(lines)), count_(lineCount) {
    lines_.resize(static_cast<std::size_t>(count_));
    for (const std::string& line : lines_) lowered_.push_back(Lowered(line));
    top_ = count_ - 1;
  }

  Mode GetMode() const { return mode_; }
  void Stop() { mode_ = Mode::kStopped; }

  // The screen at a wait for a key: the one the mode says is waiting.
  void CheckScreen(const kit::Screen& screen, const kit::Cursor& cursor) {
    std::string buffer;
    switch (mode_) {
      case Mode::kLoop:
        Check(!cursor.visible, "the cursor shows in the key loop");
        CheckViewport(screen);
        CheckFrame(screen);
        break;
      case Mode::kField:
        Check(screen.At(kFieldRow, kFieldCol - 1).ch == '[' && screen.At(kFieldRow, kFieldCol + kFieldMax).ch == ']',
              "the search field's brackets are not on show");
        Check(ScreenText(screen, kFieldRow, kFieldCol, field_.size(), buffer) == field_,
              "the search field does not show what was typed");
        for (int col = kFieldCol; col < kFieldCol + static_cast<int>(field_.size()); ++col)
          Check(screen.At(kFieldRow, col).attr == 0x0F, "a typed character is not white on black");
        for (int col = kFieldCol + static_cast<int>(field_.size()); col < kFieldCol + kFieldMax; ++col)
          Check(screen.At(kFieldRow, col).ch == ' ', "the search field shows more than was typed");
        Check(cursor.visible && cursor.pos == kit::Pos{kFieldRow, kFieldCol + static_cast<int>(field_.size())},
              "the cursor is not at the search field's next cell");
        break;
      case Mode::kNotFound:
        Check(ScreenText(screen, 12, 35, 10, buffer) == "Not Found!" && screen.At(12, 35).attr == 0xAF,
              "a search that finds nothing does not show Not Found!");
        Check(!cursor.visible, "the cursor shows over Not Found!");
        break;
      case Mode::kHelp:
        Check(ScreenText(screen, 6, 31, 17, buffer) == "-=-  H E L P  -=-", "the Help window is not on show");
        break;
      case Mode::kAbout:
        Check(ScreenText(screen, 6, 28, 23, buffer) == "-=-  About Korvane  -=-", "the About window is not on show");
        break;
      case Mode::kLeft:
        Fail("a key was awaited after Esc or Alt-X");
      case Mode::kStopped:
        Fail("a key was awaited after the run was stopped");
    }
  }

  void Take(KeyCode key) {
    switch (mode_) {
      case Mode::kLoop: TakeInLoop(key); break;
      case Mode::kField: TakeInField(key); break;
      case Mode::kNotFound:
      case Mode::kHelp:
      case Mode::kAbout: mode_ = Mode::kLoop; break;  // any key closes them and is used up
      case Mode::kLeft:
      case Mode::kStopped: break;
    }
  }

 private:
  [[noreturn]] static void Fail(const char* what) { fuzzing::Fail(what); }

  bool HasLine(int i) const { return i >= 0 && i < count_; }

  // Row r shows line top - r: one blank and its text in its colour, blanks
  // after it on black; the found line's whole row white on green; a row
  // with no line all blanks on black.
  void CheckViewport(const kit::Screen& screen) const {
    for (int r = 0; r < kRows; ++r) {
      const int i = top_ - r;
      const bool bar = r == barRow_;
      if (bar) Check(i == barLine_, "the found line's bar moved away from its line");
      const bool has = HasLine(i);
      const std::string& text = has ? lines_[static_cast<std::size_t>(i)] : empty_;
      const auto colour = static_cast<kit::Attr>(model::LineColour(text));
      for (int c = 0; c < kCols; ++c) {
        const kit::Cell& cell = screen.At(kViewTop + r, kViewLeft + c);
        const bool inText = has && c <= static_cast<int>(text.size());
        const auto ch = static_cast<std::uint8_t>(inText && c > 0 ? text[static_cast<std::size_t>(c - 1)] : ' ');
        Check(cell.ch == ch, "a viewport row does not show the line the top index gives it");
        if (bar) {
          Check(cell.attr == kFoundAttr, "the found line's row is not white on green all along");
        } else if (inText) {
          Check(cell.attr == colour, "a line is not in its line colour");
        } else {
          Check((cell.attr & 0xF0) == 0, "a blank of the viewport is not on black");
        }
      }
    }
  }

  // Every cell outside the viewport stays as the first wait of the loop showed it.
  void CheckFrame(const kit::Screen& screen) {
    if (!frameKept_) {
      frame_ = screen;
      frameKept_ = true;
      return;
    }
    for (int row = 0; row < kit::kScreenRows; ++row)
      for (int col = 0; col < kit::kScreenCols; ++col) {
        const bool inView = row >= kViewTop && row < kViewTop + kRows && col >= kViewLeft && col < kViewLeft + kCols;
        if (!inView) Check(screen.At(row, col) == frame_.At(row, col), "a pop-up left a mark outside the viewport");
      }
  }

  // One-row steps: positive towards newer lines. The bar rides along and is
  // gone for good once it leaves the viewport.
  void Steps(int n) {
    top_ += n;
    if (barRow_ >= 0) {
      barRow_ += n;
      if (barRow_ < 0 || barRow_ >= kRows) barRow_ = -1;
    }
  }

  void Redraw(int top) {
    top_ = top;
    barRow_ = -1;
  }

  std::optional<int> Scan(int start) const {
    for (int i = std::min(start, count_ - 1); i >= 0; --i)
      if (lowered_[static_cast<std::size_t>(i)].find(text_) != std::string::npos) return i;
    return std::nullopt;
  }

  void Searched(std::optional<int> found) {
    if (!found) {
      mode_ = Mode::kNotFound;
      return;
    }
    lastFound_ = *found;
    top_ = *found + kMiddleRow;
    barRow_ = kMiddleRow;
    barLine_ = *found;
  }

  void TakeInLoop(KeyCode key) {
    const int newer = count_ - 1 - top_;
    const int older = top_ - (kRows - 1);
    switch (key) {
      case keys::kEsc:
      case keys::kAltX: mode_ = Mode::kLeft; break;
      case keys::kF1:
      case keys::kAltH: mode_ = Mode::kHelp; break;
      case keys::kAltA: mode_ = Mode::kAbout; break;
      case keys::kAltF:
      case keys::kAltS:
        mode_ = Mode::kField;
        field_.clear();
        break;
      case keys::kCtrlL:
      case keys::kF3:
        // Nothing to repeat before a text was entered; the start may be -1.
        if (text_.empty()) {
          mode_ = Mode::kNotFound;
        } else {
          Searched(Scan(lastFound_ - 1));
        }
        break;
      case keys::kUp: if (newer >= 1) Steps(1); break;
      case keys::kDown: if (older >= 1) Steps(-1); break;
      case keys::kPgUp: if (newer > 0) Steps(std::min(newer, 18)); break;
      case keys::kPgDn: if (older > 0) Steps(older >= 21 ? -18 : -older); break;
      case keys::kHome: Redraw(count_ - 1); break;
      case keys::kEnd: Redraw(std::min(kRows - 1, count_ - 1)); break;
      default: break;
    }
  }

  // The field judges a key by its character byte alone.
  void TakeInField(KeyCode key) {
    const std::uint8_t ch = kit::KeyChar(key);
    if (ch == 0x0D) {
      mode_ = Mode::kLoop;
      // An empty Enter abandons the search like Esc: nothing changes.
      if (field_.empty()) return;
      text_ = Lowered(field_);
      Searched(Scan(count_ - 1));
    } else if (ch == 0x1B) {
      mode_ = Mode::kLoop;
    } else if (ch == 0x08) {
      if (!field_.empty()) field_.pop_back();
    } else if (ch >= 0x20 && ch <= 0x7E && static_cast<int>(field_.size()) < kFieldMax) {
      field_ += static_cast<char>(ch);
    }
  }

  std::vector<std::string> lines_;
  std::vector<std::string> lowered_;  // the lines with A to Z folded, as the search sees them
  const std::string empty_;
  int count_;
  int top_ = 0;
  Mode mode_ = Mode::kLoop;
  int barRow_ = -1;   // the viewport row of the found line's bar, -1 when none
  int barLine_ = -1;
  std::string text_;  // the last search text entered, lower-cased
  int lastFound_ = 0;
  std::string field_;
  kit::Screen frame_;
  bool frameKept_ = false;
};

}  // namespace

// Input: a mode byte, two length bytes (little-endian: the log part's length
// in bits 0-14; bit 15 set when the operator's screen cannot be kept), the
// log part, then two bytes per key.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  static fuzzing::MemoryLog memoryLog;
  const std::size_t logLength = std::min<std::size_t>(data[1] | std::size_t{data[2] & 0x7Fu} << 8, size - 3);
  const bool canSave = (data[2] & 0x80) == 0;
  const std::string log = LogOf(data[0], std::string_view(reinterpret_cast<const char*>(data + 3), logLength));
  memoryLog.Write(log);

  std::vector<KeyCode> script;
  for (std::size_t at = 3 + logLength; at + 1 < size && script.size() < kMostKeys; at += 2)
    script.push_back(KeyOf(data[at], data[at + 1]));

  ViewerModel model(fuzzing::ModelTail(log), fuzzing::ModelLineCount(log.size()));
  std::size_t next = 0;
  fuzzing::FuzzDevice device([&](const kit::Screen& screen, const kit::Cursor& cursor) -> std::optional<KeyCode> {
    model.CheckScreen(screen, cursor);
    if (next == script.size()) {
      model.Stop();
      return std::nullopt;
    }
    const KeyCode key = script[next++];
    model.Take(key);
    return key;
  });
  device.canSave = canSave;

  std::ostringstream out;
  const int code = korvane::Run({"korvane", memoryLog.Path()}, device, out);
  Check(out.str() == (canSave ? "" : "Unable to save video screen\n"), "the run wrote a wrong message");
  Check(device.restores == (canSave ? 1 : 0) && !device.saved, "the operator's screen was not put back once");
  switch (model.GetMode()) {
    case Mode::kLeft:
      Check(code == 0, "Esc or Alt-X did not end the run with 0");
      Check(device.console == "\r\n\n" + std::string(fuzzing::FuzzDevice::kCursorBack),
            "the shutdown did not write CR LF LF and then put the cursor back");
      break;
    case Mode::kStopped:
      Check(code == 128 + fuzzing::kStopSignal, "a stopped run did not end with 128 + the signal");
      Check(device.console == fuzzing::FuzzDevice::kCursorBack, "a stopped run did more than put the cursor back");
      break;
    default:
      fuzzing::Fail("the run ended while keys were still awaited");
  }
  return 0;
}
