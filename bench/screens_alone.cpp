// korvane_screens_alone FILE: presents the screens of a screen file through
// the terminal backend exactly as the viewer does (the same device, opened
// the same way), then waits for Esc and puts the terminal back. No log is
// read and no viewer runs: timed beside korvane, it shows what presenting
// the screens costs by itself.
#include <clocale>
#include <iostream>
#include <new>

#include "kit/key_code.hpp"
#include "screen_file.hpp"
#include "term/tty_device.hpp"

int main(int argc, char** argv) {
  std::set_new_handler(term::EndForWantOfMemory);
  std::setlocale(LC_CTYPE, "");
  if (argc != 2) {
    std::cerr << "usage: korvane_screens_alone FILE\n";
    return 2;
  }
  const auto screens = bench::ReadScreens(argv[1]);
  if (!screens || screens->empty()) {
    std::cerr << "korvane_screens_alone: " << argv[1] << " holds no screens\n";
    return 2;
  }
  term::OpenResult opened = term::OpenTtyDevice("Korvane");
  if (!opened.device) {
    term::WriteRefusal(opened.message);
    return opened.exitCode;
  }
  kit::Device& device = *opened.device;
  const bool saved = device.SaveScreen();
  try {
    for (const bench::ShownScreen& shown : *screens) device.Present(shown.screen, shown.cursor);
    while (device.WaitKey() != kit::keys::kEsc) {
    }
  } catch (const kit::Stopped& stopped) {
    return 128 + stopped.signal;
  }
  if (saved) device.RestoreScreen();
  device.WriteConsole("\r\n\n");
  device.RestoreCursor();
  return 0;
}
