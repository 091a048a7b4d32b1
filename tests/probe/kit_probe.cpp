// A small program of the kit's for the end-to-end tests: every code-page-437
// character, every attribute, an exploding window with a shadow and a title,
// and the last key's code, on the real terminal device.
#include <clocale>
#include <cstdio>
#include <iostream>
#include <string>

#include "kit/kit.hpp"
#include "term/tty_device.hpp"

namespace {

constexpr kit::Attr kLabelAttr = 0x0F;
constexpr kit::Rect kProbeWindow{19, 40, 23, 69};
constexpr kit::KeyCode kShowCursorKey = 0x2E63;  // 'c'
constexpr kit::KeyCode kHideCursorKey = 0x2368;  // 'h'

// The probe's own content lies on a borderless window over the whole
// screen, under the probe window; text goes there through the kit's writing.
void PutText(kit::Kit& k, int row, int col, const std::string& text, kit::Attr attr) {
  k.SetTextAttr(attr);
  k.SetPos(row, col);
  k.WriteLiteral(text);
}

void ShowKey(kit::Kit& k, kit::KeyCode key, int count) {
  char code[16];
  std::snprintf(code, sizeof code, "KEY %04X", static_cast<unsigned>(key));
  PutText(k, 17, 0, code, kLabelAttr);
  PutText(k, 18, 0, "KEYS " + std::to_string(count), kLabelAttr);
}

// Every character in 07 at the left, the letter X in every attribute beside it.
void DrawTables(kit::Kit& k) {
  for (int row = 0; row < 16; ++row) {
    std::string characters;
    for (int col = 0; col < 16; ++col) characters += static_cast<char>(row * 16 + col);
    PutText(k, row, 0, characters, 0x07);
    for (int col = 0; col < 16; ++col) PutText(k, row, 20 + col, "X", static_cast<kit::Attr>(row * 16 + col));
  }
}

// The probe window over the background; with the cursor asked for, it stands
// at the window's row 2, column 3.
void OpenProbeWindow(kit::Kit& k, kit::Opening opening, bool cursorAsked) {
  k.OpenWindow(kProbeWindow, kit::BorderStyle::kSingle, 0x4E, 0x4F, opening);
  k.AddShadow(0x08);
  k.SetTitle(" Probe ", 0x4F);
  k.SetPos(1, 0);
  k.WriteCentred("Esc quits");
  if (cursorAsked) k.SetPos(2, 3);
}

int RunProbe(kit::Kit& k) {
  if (!k.SaveScreen()) {
    std::cout << "Unable to save video screen\n";
    std::cout.flush();
  }
  k.SetCursorVisible(false);
  k.ClearScreen(0x07);
  k.OpenWindow({0, 0, kit::kScreenRows - 1, kit::kScreenCols - 1}, kit::BorderStyle::kNone, 0x07, 0x07);
  DrawTables(k);
  ShowKey(k, 0, 0);
  OpenProbeWindow(k, kit::Opening::kExplode, false);

  int count = 0;
  bool cursorAsked = false;
  for (;;) {
    kit::KeyCode key = k.WaitKey();
    ++count;
    // The key rows lie under the probe window: it is taken away, the rows
    // written, and it is opened again as it was; only the last picture is
    // presented, so the terminal sees the key rows change and nothing else.
    k.CloseWindow();
    ShowKey(k, key, count);
    if (key == kShowCursorKey) {
      cursorAsked = true;
      k.SetCursorVisible(true);
    } else if (key == kHideCursorKey) {
      cursorAsked = false;
      k.SetCursorVisible(false);
    }
    OpenProbeWindow(k, kit::Opening::kPlain, cursorAsked);
    if (key == kit::keys::kEsc) break;
  }
  k.SetCursorVisible(true);
  k.Present();
  k.RestoreScreen();
  k.GetDevice().WriteConsole("\r\n\n");
  return 0;
}

}  // namespace

int main() {
  std::setlocale(LC_ALL, "");
  term::OpenResult opened = term::OpenTtyDevice("Korvane");
  if (!opened.device) {
    term::WriteRefusal(opened.message);
    return opened.exitCode;
  }
  kit::Kit k(*opened.device);
  int code = 0;
  try {
    code = RunProbe(k);
  } catch (const kit::Stopped& stopped) {
    k.RestoreScreen();
    code = 128 + stopped.signal;
  }
  std::cout.flush();
  return code;
}
