// The key loop over a harness's pieces, put together as start-up does.
#include "support/key_loop_run.hpp"

#include "app/key_loop.hpp"
#include "app/viewer.hpp"

namespace testing_support {

int RunKeyLoop(ViewerHarness& h, bool screenSaved) {
  // As start-up does: the operator's screen kept when asked, the cursor hidden.
  if (screenSaved) h.kit.SaveScreen();
  h.kit.SetCursorVisible(false);
  korvane::Viewer viewer{h.kit, h.viewport, h.search};
  return korvane::KeyLoop(viewer);
}

}  // namespace testing_support
