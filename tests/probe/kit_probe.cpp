// A small program of the kit's for the end-to-end tests: every code-page-437
// character, every attribute, an exploding window with a shadow and a title,
// and the last key's code, on the real terminal device.
#include <clocale>
#include <cstdio>
#include <iostream>
#include <string>

#include "kit/kit.hpp"
#include "term/curses_device.hpp"

namespace {

constexpr kit::Attr kLabelAttr = 0x0F;
constexpr kit::Rect kProbeWindow{19, 40, 23, 69};
constexpr kit::KeyCode kShowCursorKey = 0x2E63;  // 'c'
constexpr kit::KeyCode kHideCursorKey = 0x2368;  // 'h'

void PutText(kit::Screen& screen, int row, int col, const std::string& text, kit::Attr attr) {
  for (char ch : text) {
    if (!kit::Screen::InBounds(row, col)) return;
    screen.At(row, col++) = kit::Cell{static_cast<std::uint8_t>(ch), attr};
  }
}

void ShowKey(kit::Screen& screen, kit::KeyCode key, int count) {
  char code[16];
  std::snprintf(code, sizeof code, "KEY %04X", static_cast<unsigned>(key));
  PutText(screen, 17, 0, code, kLabelAttr);
  PutText(screen, 18, 0, "KEYS " + std::to_string(count), kLabelAttr);
}

void DrawTables(kit::Screen& screen) {
  for (int row = 0; row < 16; ++row) {
    for (int col = 0; col < 16; ++col) {
      auto value = static_cast<std::uint8_t>(row * 16 + col);
      screen.At(row, col) = kit::Cell{value, 0x07};
      screen.At(row, 20 + col) = kit::Cell{'X', value};
    }
  }
}

int RunProbe(kit::Kit& k) {
  if (!k.SaveScreen()) {
    std::cout << "Unable to save video screen\n";
    std::cout.flush();
  }
  k.SetCursorVisible(false);
  k.ClearScreen(0x07);
  DrawTables(k.GetScreen());
  ShowKey(k.GetScreen(), 0, 0);

  k.OpenWindow(kProbeWindow, kit::BorderStyle::kSingle, 0x4E, 0x4F, kit::Opening::kExplode);
  k.AddShadow(0x08);
  k.SetTitle(" Probe ", 0x4F);
  k.SetPos(1, 0);
  k.WriteCentred("Esc quits");

  int count = 0;
  for (;;) {
    kit::KeyCode key = k.WaitKey();
    ++count;
    ShowKey(k.GetScreen(), key, count);
    if (key == kit::keys::kEsc) break;
    if (key == kShowCursorKey) {
      k.SetPos(2, 3);
      k.SetCursorVisible(true);
    } else if (key == kHideCursorKey) {
      k.SetCursorVisible(false);
    }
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
  term::OpenResult opened = term::OpenCursesDevice("Korvane");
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
