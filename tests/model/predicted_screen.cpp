// Draws the predicted screen from the fixed geometry of every window: the
// frame and log window, the viewport rows, the search window with its
// field, "Not Found!", and the frames of Help and About.
#include "model/predicted_screen.hpp"

#include <array>
#include <cstdio>
#include <string_view>

#include "kit/geometry.hpp"
#include "support/screen_picture.hpp"
#include "support/viewer_windows.hpp"

namespace model {

namespace {

using testing_support::DrawFrame;
using testing_support::kDoubleFrame;
using testing_support::kDoubleTopFrame;
using testing_support::kSingleFrame;
using testing_support::DrawWindow;
using windows::kInfoWindow;
using windows::kLogWindow;
using windows::kMainWindow;
using windows::kNotFoundBox;
using windows::kSearchWindow;
using windows::kViewLeft;
using windows::kViewTop;

// Both ends are included, so the caption covers 59 cells (20 to 78), and column 79 of the same row
// is left to the frame's corner.
constexpr int kCreditRow = 24;
constexpr int kCreditFirst = 20;
constexpr int kCreditLast = 78;
// The blanked cells, the echoed text and the cursor column are all counted from this cell.
constexpr int kFieldRow = 12;
constexpr int kFieldFirst = 29;

void Put(kit::Screen& screen, int row, int col, std::string_view text, kit::Attr attr) {
  testing_support::PutText(screen, row, col, text, attr);
}

void Put(kit::Screen& screen, const windows::TextRow& text) { Put(screen, text.row, text.col, text.text, text.attr); }

// The caption is written after the frame because it lies on the frame's bottom row. Only its
// characters come from creditFrom; the attribute is fixed at 0x1F, so a wrong colour on that
// screen does not enter the prediction.
void DrawMainScreen(kit::Screen& screen, const kit::Screen& creditFrom) {
  DrawFrame(screen, kMainWindow, kDoubleFrame, 0x1F, 0x1F);
  Put(screen, windows::kTitle);
  for (int col = kCreditFirst; col <= kCreditLast; ++col)
    screen.At(kCreditRow, col) = kit::Cell{creditFrom.At(kCreditRow, col).ch, 0x1F};
  DrawWindow(screen, kLogWindow, kDoubleTopFrame, 0x70, 0x07);
  Put(screen, windows::kHint);
}

void DrawSearchWindow(kit::Screen& screen, const ViewportModel& model) {
  DrawWindow(screen, kSearchWindow, kSingleFrame, 0x4E, 0x4F);
  Put(screen, windows::kSearchTitle);
  Put(screen, windows::kSearchPrompt);
  Put(screen, windows::kSearchField);
  // A cell that has held a character is blanked in the echo's attribute.
  for (int i = 0; i < model.FieldCellsUsed(); ++i) screen.At(kFieldRow, kFieldFirst + i) = kit::Cell{' ', 0x0F};
  // The text goes over the blanks, so cells rubbed out stay blank in 0x0F. With 5 cells used and
  // "abc" left, columns 29 to 31 show the text and 32 and 33 the blanks.
  Put(screen, kFieldRow, kFieldFirst, model.FieldText(), 0x0F);
}

void DrawNotFound(kit::Screen& screen) {
  DrawWindow(screen, kNotFoundBox, kDoubleTopFrame, 0x2E, 0x2F);
  Put(screen, windows::kNotFoundText);
}

// The interior fill only holds the place: interiorOpen makes PredictionDiff accept whatever is
// shown inside the border.
void DrawInfoFrame(Prediction& p, kit::Attr border, kit::Attr interior) {
  DrawWindow(p.screen, kInfoWindow, kSingleFrame, border, interior);
  p.interiorOpen = true;
}

}  // namespace

ScreenPredictor::ScreenPredictor(const kit::Screen& creditFrom) { DrawMainScreen(mainScreen_, creditFrom); }

// Works on a copy of the main screen, so calls do not affect each other. The viewport rows go in
// before the pop-up, which would otherwise be overwritten where the two overlap.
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
      // The cursor stands just after the text: column 29 for an empty field, 32 for "abc".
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
  // 0xCD is the double horizontal line of code page 437; finding it here means the border runs on
  // where the caption should start.
  if (shown.At(kCreditRow, kCreditFirst).ch == 0xCD) out += "no credit caption at column 20\n";
  if (shown.At(kCreditRow, kCreditLast + 1) != kit::Cell{0xBC, 0x1F}) out += "the bottom-right corner is not kept\n";
  return out;
}

std::string PredictionDiff(const Prediction& predicted, const kit::Screen& shown, const kit::Cursor& cursor) {
  kit::Screen expected = predicted.screen;
  // The shown interior is copied into the expected screen. The loops stop short of the border on
  // all four sides, so the frame itself is still compared.
  if (predicted.interiorOpen)
    for (int row = kInfoWindow.top + 1; row < kInfoWindow.bottom; ++row)
      for (int col = kInfoWindow.left + 1; col < kInfoWindow.right; ++col) expected.At(row, col) = shown.At(row, col);
  std::string out = expected == shown ? std::string() : testing_support::ScreenDiff(expected, shown, 12);
  // Two hidden cursors match wherever they are; positions are compared only when both are visible.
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
