// The key loop over a harness's pieces, put together as start-up does.
#include "support/key_loop_run.hpp"

#include "app/key_loop.hpp"
#include "app/viewer.hpp"

namespace testing_support {

int RunKeyLoop(ViewerHarness& h, bool screenSaved) {
  korvane::Viewer viewer{h.kit, h.viewport, h.search, screenSaved};
  return korvane::KeyLoop(viewer);
}

}  // namespace testing_support
