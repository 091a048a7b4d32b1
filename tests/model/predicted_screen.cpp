// Draws the predicted screen from the fixed geometry of every window: the
// frame and log window, the viewport rows, the search window with its
// field, "Not Found!", and the frames of Help and About.
#include "model/predicted_screen.hpp"

#include <array>
#include <cstdio>
#include <string_view>

#include "kit/geometry.hpp"
#include "support/screen_picture.hpp"

namespace model {

namespace {

// Corners and lines: top-left, top, top-right, left, right, bottom-left, bottom, bottom-right.
using Frame = std::array<std::uint8_t, 8>;
constexpr Frame kSingle{0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9};
constexpr Frame kDouble{0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC};
constexpr Frame kDoubleTop{0xD5, 0xCD, 0xB8, 0xB3, 0xB3, 0xD4, 0xCD, 0xBE};

constexpr kit::Rect kMainWindow{0, 0, 24, 79};
constexpr kit::Rect kLogWindow{2, 7, 22, 72};
constexpr kit::Rect kInfoWindow{5, 11, 19, 68};
constexpr kit::Rect kSearchWindow{8, 17, 16, 62};
constexpr kit::Rect kNotFoundBox{11, 31, 13, 48};
constexpr int kViewTop = 3;
constexpr int kViewLeft = 8;
constexpr int kCreditRow = 24;
constexpr int kCreditFirst = 20;
constexpr int kCreditLast = 78;
constexpr int kFieldRow = 12;
constexpr int kFieldFirst = 29;

void Put(kit::Screen& screen, int row, int col, std::string_view text, kit::Attr attr) {
  testing_support::PutText(screen, row, col, text, attr);
}

void DrawWindow(kit::Screen& screen, const kit::Rect& r, const Frame& f, kit::Attr border, kit::Attr interior) {
  for (int row = r.top; row <= r.bottom; ++row) {
    for (int col = r.left; col <= r.right; ++col) {
      const bool top = row == r.top, bottom = row == r.bottom;
      const bool left = col == r.left, right = col == r.right;
      std::uint8_t ch = ' ';
      if (top) ch = left ? f[0] : right ? f[2] : f[1];
      else if (bottom) ch = left ? f[5] : right ? f[7] : f[6];
      else if (left) ch = f[3];
      else if (right) ch = f[4];
      const bool edge = top || bottom || left || right;
      screen.At(row, col) = kit::Cell{ch, edge ? border : interior};
    }
  }
}

// The two columns to the right (rows top+1 to bottom) and the row below
// (columns left+2 to right+2) keep their characters in dark grey.
void Shade(kit::Screen& screen, const kit::Rect& r) {
  auto shade = [&](int row, int col) {
    if (!kit::Screen::InBounds(row, col)) return;
    kit::Cell& c = screen.At(row, col);
    c.attr = static_cast<kit::Attr>(kit::kShadowAttr | (c.attr & kit::kBlinkBit));
  };
  for (int row = r.top + 1; row <= r.bottom; ++row) {
    shade(row, r.right + 1);
    shade(row, r.right + 2);
  }
  for (int col = r.left + 2; col <= r.right + 2; ++col) shade(r.bottom + 1, col);
}

void DrawMainScreen(kit::Screen& screen, const kit::Screen& creditFrom) {
  DrawWindow(screen, kMainWindow, kDouble, 0x1F, 0x1F);
  Put(screen, 0, 12, " -=- Korvane v1.2 PCBoard 14.5A Caller Log Viewer -=- ", 0x1E);
  for (int col = kCreditFirst; col <= kCreditLast; ++col)
    screen.At(kCreditRow, col) = kit::Cell{creditFrom.At(kCreditRow, col).ch, 0x1F};
  DrawWindow(screen, kLogWindow, kDoubleTop, 0x70, 0x07);
  Shade(screen, kLogWindow);
  Put(screen, 22, 30, " Alt-H or F1 = HELP ", 0x4E);
}

void DrawSearchWindow(kit::Screen& screen, const ViewportModel& model) {
  DrawWindow(screen, kSearchWindow, kSingle, 0x4E, 0x4F);
  Put(screen, 8, 32, " KeyWord Search ", 0x4F);
  Shade(screen, kSearchWindow);
  Put(screen, 10, 20, "Please enter the string to search for:", 0x4F);
  Put(screen, kFieldRow, 28, "[                    ]", 0x0B);
  // A cell that has held a character is blanked in the echo's attribute.
  for (int i = 0; i < model.FieldCellsUsed(); ++i) screen.At(kFieldRow, kFieldFirst + i) = kit::Cell{' ', 0x0F};
  Put(screen, kFieldRow, kFieldFirst, model.FieldText(), 0x0F);
}

void DrawNotFound(kit::Screen& screen) {
  DrawWindow(screen, kNotFoundBox, kDoubleTop, 0x2E, 0x2F);
  Shade(screen, kNotFoundBox);
  Put(screen, 12, 32, "   Not Found!", 0xAF);
}

void DrawInfoFrame(Prediction& p, kit::Attr border, kit::Attr interior) {
  DrawWindow(p.screen, kInfoWindow, kSingle, border, interior);
  Shade(p.screen, kInfoWindow);
  p.interiorOpen = true;
}

}  // namespace

ScreenPredictor::ScreenPredictor(const kit::Screen& creditFrom) { DrawMainScreen(mainScreen_, creditFrom); }

Prediction ScreenPredictor::Predict(const ViewportModel& model) const {
  Prediction p{mainScreen_, kit::Cursor{}, false};
  for (int r = 0; r < kRows; ++r) model.RowCells(r, &p.screen.At(kViewTop + r, kViewLeft));
  switch (model.OpenPopup()) {
    case Popup::kNone:
      break;
    case Popup::kHelp:
      DrawInfoFrame(p, 0x2E, 0x2F);
      break;
    case Popup::kAbout:
      DrawInfoFrame(p, 0x31, 0x3F);
      break;
    case Popup::kSearch:
      DrawSearchWindow(p.screen, model);
      p.cursor = kit::Cursor{kit::Pos{kFieldRow, kFieldFirst + static_cast<int>(model.FieldText().size())}, true};
      break;
    case Popup::kNotFound:
      DrawNotFound(p.screen);
      break;
  }
  return p;
}

std::string CreditCaptionProblem(const kit::Screen& shown) {
  std::string out;
  for (int col = kCreditFirst; col <= kCreditLast; ++col)
    if (shown.At(kCreditRow, col).attr != 0x1F) out += "credit caption cell " + std::to_string(col) + " is not in 1F\n";
  if (shown.At(kCreditRow, kCreditFirst).ch == 0xCD) out += "no credit caption at column 20\n";
  if (shown.At(kCreditRow, kCreditLast + 1) != kit::Cell{0xBC, 0x1F}) out += "the bottom-right corner is not kept\n";
  return out;
}

std::string PredictionDiff(const Prediction& predicted, const kit::Screen& shown, const kit::Cursor& cursor) {
  kit::Screen expected = predicted.screen;
  if (predicted.interiorOpen)
    for (int row = kInfoWindow.top + 1; row < kInfoWindow.bottom; ++row)
      for (int col = kInfoWindow.left + 1; col < kInfoWindow.right; ++col) expected.At(row, col) = shown.At(row, col);
  std::string out = expected == shown ? std::string() : testing_support::ScreenDiff(expected, shown, 12);
  const bool cursorDiffers = cursor.visible != predicted.cursor.visible ||
                             (cursor.visible && cursor.pos != predicted.cursor.pos);
  if (cursorDiffers) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "cursor: %s at (%d, %d) -> %s at (%d, %d)\n",
                  predicted.cursor.visible ? "shown" : "hidden", predicted.cursor.pos.row, predicted.cursor.pos.col,
                  cursor.visible ? "shown" : "hidden", cursor.pos.row, cursor.pos.col);
    out += buf;
  }
  return out;
}

}  // namespace model
