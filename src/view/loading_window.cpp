// The Loading window and the load-failure window: both in the Loading window's
// magenta, both over the viewport, neither knowing anything of the log.
#include "view/loading_window.hpp"

namespace korvane {
namespace {

using kit::Attr;
using kit::BorderStyle;
using kit::Rect;

// The Loading window: its one interior row is screen row 12, columns 27 to 52.
constexpr Rect kLoadingRect{11, 26, 13, 53};
constexpr Attr kLoadingBorderAttr = 0x5E;    // yellow on magenta
constexpr Attr kLoadingInteriorAttr = 0x5F;  // white on magenta
constexpr Attr kLoadingTextAttr = 0xDF;      // blinking white on magenta
constexpr Attr kViewportClearAttr = 0x0F;
constexpr BorderStyle kLoadingStyle = BorderStyle::kDoubleTopSingleSide;

// The load-failure window, centred in the viewport (rows 3 to 21, columns 8 to
// 71): 40 columns by 5 rows, its shadow still inside the viewport. The
// Loading window's one row of 26 cells is too short for the message.
constexpr Rect kFailureRect{10, 20, 14, 59};
constexpr char kSeekErrorText[] = "Seek error while loading buffer!!";
constexpr char kReadErrorText[] = "Read error while loading buffer!!";
constexpr char kFailurePrompt[] = "Press any key to exit";

}  // namespace

void OpenLoadingWindow(kit::Kit& k) {
  k.OpenWindow(kLoadingRect, kLoadingStyle, kLoadingBorderAttr, kLoadingInteriorAttr);
  k.AddShadow(kit::kShadowAttr);
  k.SetTextAttr(kLoadingTextAttr);
  k.WriteCentred("L o a d i n g");
  k.Present();
}

void CloseLoadingWindow(kit::Kit& k) {
  k.CloseWindow();
  k.ClearInterior(kViewportClearAttr);
}

const char* LoadFailureText(LoadFailure failure) {
  return failure == LoadFailure::kSeek ? kSeekErrorText : kReadErrorText;
}

void ShowLoadFailure(kit::Kit& k, LoadFailure failure) {
  k.CloseWindow();
  k.OpenWindow(kFailureRect, kLoadingStyle, kLoadingBorderAttr, kLoadingInteriorAttr);
  k.AddShadow(kit::kShadowAttr);
  k.WriteCentred(LoadFailureText(failure));
  k.SetPos(2, 0);
  k.SetTextAttr(kLoadingBorderAttr);
  k.WriteCentred(kFailurePrompt);
  k.WaitKey();
  k.CloseWindow();
}

}  // namespace korvane
