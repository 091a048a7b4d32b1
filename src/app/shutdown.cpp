// The shutdown sequence: the normal cursor shown, the operator's screen
// brought back when it was kept, "\r\n\n" written at the console's cursor.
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
  return kExitOk;
}

}  // namespace korvane
