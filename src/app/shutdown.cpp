// The shutdown sequence: the normal cursor shown, the operator's screen
// brought back when it was kept, "\r\n\n" written at the console's cursor,
// and the cursor then back where it stood at start (a cursor on the bottom
// rows has scrolled the operator's screen by then, as on the PC).
#include "app/shutdown.hpp"

namespace korvane {

int Shutdown(Viewer& viewer) {
  kit::Kit& k = viewer.kit;
  k.SetCursorVisible(true);
  // The visible cursor reaches the device even when no screen was kept and
  // the viewer's last screen stays on show.
  k.Present();
  if (viewer.screenSaved) {
    k.RestoreScreen();
    viewer.screenSaved = false;
  }
  k.GetDevice().WriteConsole("\r\n\n");
  k.GetDevice().RestoreCursor();
  return kExitOk;
}

}  // namespace korvane
