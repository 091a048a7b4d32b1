// Where the viewer's windows stand on its 80 x 25 screen and what Help and
// About say, as the operator sees them: one table for the unit, model, fuzz
// and end-to-end tests, written from the viewer's behaviour, not its code.
// Texts are code-page-437 bytes (0x18 is the up arrow, 0x19 the down arrow).
#pragma once

#include <array>
#include <string_view>

#include "kit/cell.hpp"
#include "kit/geometry.hpp"

namespace windows {

inline constexpr kit::Rect kMainWindow{0, 0, 24, 79};
inline constexpr kit::Rect kLogWindow{2, 7, 22, 72};
// The viewport: the log window's interior, screen rows 3 to 21, columns 8 to 71.
inline constexpr kit::Rect kViewport{3, 8, 21, 71};
inline constexpr int kViewTop = kViewport.top;
inline constexpr int kViewLeft = kViewport.left;
inline constexpr int kViewRows = kViewport.bottom - kViewport.top + 1;
inline constexpr int kViewCols = kViewport.right - kViewport.left + 1;
// Help and About.
inline constexpr kit::Rect kInfoWindow{5, 11, 19, 68};
inline constexpr kit::Rect kSearchWindow{8, 17, 16, 62};
inline constexpr kit::Rect kNotFoundBox{11, 31, 13, 48};
// Shown while the log loads: one interior row, screen row 12, columns 27 to 52.
inline constexpr kit::Rect kLoadingWindow{11, 26, 13, 53};
// In its place when positioning or reading the log fails, centred in the
// viewport with its shadow still inside it.
inline constexpr kit::Rect kLoadFailureWindow{10, 20, 14, 59};

// One line of a window's text: where it starts and its attribute.
struct TextRow {
  int row;
  int col;
  std::string_view text;
  kit::Attr attr;
};

// The main screen's title in its top border and the hint in the log
// window's bottom border.
inline constexpr TextRow kTitle{0, 12, " -=- Korvane v1.2 PCBoard 14.5A Caller Log Viewer -=- ", 0x1E};
inline constexpr TextRow kHint{22, 30, " Alt-H or F1 = HELP ", 0x4E};

// The search window's title in its top border, its prompt, and the empty
// field in its brackets (the field's 20 cells from column 29).
inline constexpr TextRow kSearchTitle{8, 32, " KeyWord Search ", 0x4F};
inline constexpr TextRow kSearchPrompt{10, 20, "Please enter the string to search for:", 0x4F};
inline constexpr TextRow kSearchField{12, 28, "[                    ]", 0x0B};
// The "Not Found!" box's one row, blinking, three blanks before the words.
inline constexpr TextRow kNotFoundText{12, 32, "   Not Found!", 0xAF};

// The Loading window's words, centred and blinking; the rest of its row is
// blank in 5F, its border 5E.
inline constexpr TextRow kLoadingText{12, 33, "L o a d i n g", 0xDF};
// The load-failure window's message on its first interior row (centred, in
// 5F) and its prompt on the last (in the border's 5E).
inline constexpr TextRow kSeekErrorText{11, 23, "Seek error while loading buffer!!", 0x5F};
inline constexpr TextRow kReadErrorText{11, 23, "Read error while loading buffer!!", 0x5F};
inline constexpr TextRow kLoadFailurePrompt{13, 29, "Press any key to exit", 0x5E};

inline constexpr std::array<TextRow, 10> kHelpRows{{
    {6, 31, "-=-  H E L P  -=-", 0x2F},
    {7, 12, " Your arrow up (\x18) and arrow down (\x19) keys will scroll", 0x20},
    {8, 12, " through the log a line at a time, PgUp and PgDn will", 0x20},
    {9, 12, " page through the log, HOME and END keys will take you", 0x20},
    {10, 12, " to the beginning or end of the buffer.", 0x20},
    {12, 17, "Alt-F or Alt-S = find / search for a keyword.", 0x20},
    {13, 18, "Ctl-L or F3 repeats the last find / search.", 0x20},
    {14, 14, "Alt-A will show you information about the program.", 0x20},
    {16, 21, "Alt-X or ESC exits from the program.", 0x20},
    {18, 24, "Press any key to exit from help", 0x2F},
}};
// The last row is the prompt to close the window.
inline constexpr std::string_view kHelpPrompt = kHelpRows.back().text;

inline constexpr std::array<TextRow, 8> kAboutRows{{
    {6, 28, "-=-  About Korvane  -=-", 0x3E},
    {8, 12, "  Korvane v1.2 was written by the Korvane developers.", 0x30},
    {9, 12, "  It has its own window kit for the windowing routines,", 0x30},
    {10, 12, "  drawn on the terminal from its terminfo description.", 0x30},
    {11, 12, "  It is DESQview - aware, and will write to DESQview", 0x30},
    {12, 12, "  screen buffers if DESQview is detected.", 0x30},
    {14, 12, "  Questions: see the README and the korvane(1) manual.", 0x30},
    {16, 20, "Press any key to exit from this screen", 0x3F},
}};
inline constexpr std::string_view kAboutPrompt = kAboutRows.back().text;

}  // namespace windows
