// The key loop: waits for one key at a time and hands each of the 15 codes of
// the key table to the viewport, the search, the pop-ups or the shutdown;
// every other code is ignored.
#include "app/key_loop.hpp"

#include "app/shutdown.hpp"
#include "view/help_about.hpp"

namespace korvane {

int KeyLoop(Viewer& viewer) {
  Viewport& viewport = viewer.viewport;
  for (;;) {
    switch (viewer.ui.WaitKey()) {
      case kit::keys::kEsc:
      case kit::keys::kAltX:
        return Shutdown(viewer);
      case kit::keys::kF1:
      case kit::keys::kAltH:
        ShowHelp(viewer.ui);
        break;
      case kit::keys::kAltA:
        ShowAbout(viewer.ui);
        break;
      case kit::keys::kAltF:
      case kit::keys::kAltS:
        viewer.search.SearchKeyword();
        break;
      case kit::keys::kCtrlL:
      case kit::keys::kF3:
        viewer.search.RepeatSearch();
        break;
      case kit::keys::kUp:
        viewport.LineUp();
        break;
      case kit::keys::kDown:
        viewport.LineDown();
        break;
      case kit::keys::kPgUp:
        viewport.PageUp();
        break;
      case kit::keys::kPgDn:
        viewport.PageDown();
        break;
      case kit::keys::kHome:
        viewport.ShowNewest();
        break;
      case kit::keys::kEnd:
        viewport.ShowOldest();
        break;
      default:
        break;
    }
  }
}

}  // namespace korvane
