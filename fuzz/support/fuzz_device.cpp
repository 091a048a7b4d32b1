// The fuzz targets' device: keeps the last presented screen, asks the key
// source at every wait, and counts what the kit asked of it.
#include "support/fuzz_device.hpp"

#include <cstdio>
#include <cstdlib>

namespace fuzzing {

void Fail(const char* what) {
  std::fprintf(stderr, "korvane fuzz check failed: %s\n", what);
  std::abort();
}

void FuzzDevice::Present(const kit::Screen& screen, const kit::Cursor& cursor) {
  shown_ = screen;
  cursor_ = cursor;
  ++presents;
}

kit::KeyCode FuzzDevice::WaitKey() {
  ++waits;
  Check(static_cast<bool>(source_), "a key was awaited where none should be");
  std::optional<kit::KeyCode> key = source_(shown_, cursor_);
  if (!key) throw kit::Stopped{kStopSignal};
  return *key;
}

void FuzzDevice::Pause(int milliseconds) {
  Check(milliseconds >= 0 && milliseconds <= 1000, "a pause of a strange length");
}

bool FuzzDevice::SaveScreen() {
  saved = canSave;
  return canSave;
}

void FuzzDevice::RestoreScreen() {
  Check(saved, "the operator's screen was put back without being kept");
  saved = false;
  ++restores;
}

}  // namespace fuzzing
