// The emulator's one known misreading of what real terminals send: libvterm
// 0.1 takes the ITU form of a direct colour, 38:2::R:G:B (an empty colour
// space field, as xterm-direct's and tmux-direct's entries send it), as
// R being the colour space, so red is lost and green and blue shift. This
// filter rewrites it, inside control sequences only, into 38:2:R:G:B, which
// libvterm reads as xterm does, however the stream is split. Each whole
// control sequence is also shown to an observer, for what the harness reads
// as xterm does and libvterm does not (the cursor's shape).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ptyterm {

class ColourFormFix {
 public:
  using Observer = std::function<void(std::string_view sequence)>;

  // The bytes to give the emulator now; a control sequence not yet ended is
  // held back until its last byte arrives. observer (when set) sees each
  // control sequence that ends here, ESC [ to its final byte, rewritten.
  std::string Take(std::string_view bytes, const Observer& observer = {});

 private:
  enum class State { kText, kEscape, kSequence };
  State state_ = State::kText;
  std::string sequence_;
};

}  // namespace ptyterm
