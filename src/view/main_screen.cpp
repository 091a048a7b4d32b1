// The main screen: the blue frame with its title and credit, the log window
// with its shadow and hint. What the viewport shows is the Viewport's.
#include "view/main_screen.hpp"

#include <string_view>

namespace korvane {

namespace {

constexpr kit::Rect kMainWindow{0, 0, 24, 79};
constexpr kit::Attr kMainAttr = 0x1F;
constexpr int kTitleOffset = 12;
constexpr kit::Attr kTitleAttr = 0x1E;
constexpr std::string_view kTitle = " -=- Korvane v1.2 PCBoard 14.5A Caller Log Viewer -=- ";
constexpr int kCreditOffset = 20;
constexpr std::string_view kCredit = " Written by the Korvane developers ";

constexpr kit::Rect kLogWindow{2, 7, 22, 72};
constexpr kit::Attr kLogBorderAttr = 0x70;
constexpr int kHintOffset = 23;
constexpr kit::Attr kHintAttr = 0x4E;
constexpr std::string_view kHint = " Alt-H or F1 = HELP ";

}  // namespace

void DrawMainScreen(kit::Kit& k) {
  k.OpenWindow(kMainWindow, kit::BorderStyle::kDouble, kMainAttr, kMainAttr);
  k.WriteCaption(kit::Edge::kTop, kTitleOffset, kTitle, kTitleAttr);
  k.WriteCaption(kit::Edge::kBottom, kCreditOffset, kCredit, kMainAttr);
  k.OpenWindow(kLogWindow, kit::BorderStyle::kDoubleTopSingleSide, kLogBorderAttr, kLogInteriorAttr);
  k.AddShadow(kit::kShadowAttr);
  k.WriteCaption(kit::Edge::kBottom, kHintOffset, kHint, kHintAttr);
}

}  // namespace korvane
