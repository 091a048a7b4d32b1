// The one way out of a run: the normal cursor, the operator's screen back,
// and what the ending then writes. The shutdown sequence is one of them.
#pragma once

#include "app/viewer.hpp"
#include "kit/kit.hpp"

namespace korvane {

// How a run ends, once the operator's screen is back.
enum class Ending {
  // Esc, Alt-X: "\r\n\n" at the cursor (from the two bottom rows it scrolls
  // the operator's screen, as on the PC), then the cursor back to its place.
  kShutdown,
  // A termination signal: nothing written, the cursor back to its place.
  kSignal,
  // A message follows on the operator's screen; the cursor stays behind it.
  kMessage,
  // The usage text follows, on the operator's screen cleared for it.
  kUsage,
};

// Shows the normal cursor (presented only when the viewer had hidden it:
// before that the device has nothing new to show), gives the operator's
// screen back (where it could not be kept, the viewer's screen stays and
// the display is the console again all the same), then does what the
// ending asks. Every way out of a run passes here once.
void GiveScreenBack(kit::Kit& k, Ending ending);

// The shutdown sequence, exit code 0.
int Shutdown(Viewer& viewer);

}  // namespace korvane
