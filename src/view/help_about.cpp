// The Help and About pop-ups: fixed texts in an exploding window over the
// main screen, closed by any key, which is used up. They keep no state and
// know nothing of the viewport they cover.
#include "view/help_about.hpp"

#include <string_view>

namespace korvane {

namespace {

constexpr kit::Rect kInfoWindow{5, 11, 19, 68};

constexpr kit::Attr kHelpBorderAttr = 0x2E;
constexpr kit::Attr kHelpInteriorAttr = 0x2F;
constexpr kit::Attr kHelpBodyAttr = 0x20;

constexpr kit::Attr kAboutBorderAttr = 0x31;
constexpr kit::Attr kAboutInteriorAttr = 0x3F;
constexpr kit::Attr kAboutTitleAttr = 0x3E;
constexpr kit::Attr kAboutBodyAttr = 0x30;

// Rows 1 to 4, written from column 0; 0x18 and 0x19 show as the up and down arrows.
constexpr std::string_view kHelpKeys[] = {
    " Your arrow up (\x18) and arrow down (\x19) keys will scroll\n",
    " through the log a line at a time, PgUp and PgDn will\n",
    " page through the log, HOME and END keys will take you\n",
    " to the beginning or end of the buffer.\n\n",
};

// Rows 6, 7, 8 and 10, each centred.
constexpr std::string_view kHelpCommands[] = {
    "Alt-F or Alt-S = find / search for a keyword.\n",
    "Ctl-L or F3 repeats the last find / search.\n",
    "Alt-A will show you information about the program.\n\n",
    "Alt-X or ESC exits from the program.\n\n",
};

// Rows 2 to 6 and 8, written from column 0.
constexpr std::string_view kAboutBody[] = {
    "  Korvane v1.2 was written by the Korvane developers.\n",
    "  It has its own window kit for the windowing routines,\n",
    "  drawn on the terminal from its terminfo description.\n",
    "  It is DESQview - aware, and will write to DESQview\n",
    "  screen buffers if DESQview is detected.\n\n",
    "  Questions: see the README and the korvane(1) manual.\n\n",
};

void OpenInfoWindow(kit::Kit& k, kit::Attr borderAttr, kit::Attr interiorAttr) {
  k.OpenWindow(kInfoWindow, kit::BorderStyle::kSingle, borderAttr, interiorAttr,
               kit::Opening::kExplode);
  k.AddShadow(kit::kShadowAttr);
}

// Any key closes the window; the key does nothing else.
void WaitAndClose(kit::Kit& k) {
  k.WaitKey();
  k.CloseWindow();
}

}  // namespace

void ShowHelp(kit::Kit& k) {
  OpenInfoWindow(k, kHelpBorderAttr, kHelpInteriorAttr);
  k.SetTextAttr(kHelpInteriorAttr);
  k.SetPos(0, 0);
  k.WriteCentred("-=-  H E L P  -=-");
  k.SetPos(1, 0);
  k.SetTextAttr(kHelpBodyAttr);
  for (std::string_view line : kHelpKeys) k.Write(line);
  for (std::string_view line : kHelpCommands) k.WriteCentred(line);
  k.SetTextAttr(kHelpInteriorAttr);
  k.SetPos(12, 0);
  k.WriteCentred("Press any key to exit from help");
  WaitAndClose(k);
}

void ShowAbout(kit::Kit& k) {
  OpenInfoWindow(k, kAboutBorderAttr, kAboutInteriorAttr);
  k.SetTextAttr(kAboutTitleAttr);
  k.SetPos(0, 0);
  k.WriteCentred("-=-  About Korvane  -=-");
  k.SetPos(2, 0);
  k.SetTextAttr(kAboutBodyAttr);
  for (std::string_view line : kAboutBody) k.Write(line);
  k.SetTextAttr(kAboutInteriorAttr);
  k.SetPos(10, 0);
  k.WriteCentred("Press any key to exit from this screen");
  WaitAndClose(k);
}

}  // namespace korvane
