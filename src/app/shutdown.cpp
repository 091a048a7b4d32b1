// Giving the operator's screen back, the same way on every way out.
#include "app/shutdown.hpp"

namespace korvane {

void GiveScreenBack(kit::Kit& k, Ending ending) {
  if (!k.CursorVisible()) {
    k.SetCursorVisible(true);
    k.Present();
  }
  k.RestoreScreen();
  kit::Device& device = k.GetDevice();
  switch (ending) {
    case Ending::kShutdown:
      device.WriteConsole("\r\n\n");
      device.RestoreCursor();
      break;
    case Ending::kSignal:
      device.RestoreCursor();
      break;
    case Ending::kMessage:
      break;
    case Ending::kUsage:
      device.ClearConsole();
      break;
  }
}

int Shutdown(Viewer& viewer) {
  GiveScreenBack(viewer.ui, Ending::kShutdown);
  return kExitOk;
}

}  // namespace korvane
