// What an erased cell takes from the pen: in xterm (bce) the background
// colour and nothing else, so blanks made by erasing or scrolling while
// reverse, bold, underline or blink is on are plain blanks in that colour;
// libvterm gives them the whole pen. This filter hands each erasing or
// scrolling control to libvterm with those attributes off for its length,
// the pen put back after it, however the stream is split.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ptyterm {

class ErasePenFix {
 public:
  struct Hooks {
    // Bytes for the emulator.
    std::function<void(std::string_view)> pass;
    // The SGR that sets the emulator's pen as it is now, when the pen has an
    // attribute besides its colours; empty when it has none.
    std::function<std::string()> penWithAttributes;
  };

  void Take(std::string_view bytes, const Hooks& hooks);

 private:
  enum class State { kText, kEscape, kCsi };
  void Erase(std::string_view control, const Hooks& hooks);
  void Flush(const Hooks& hooks);

  State state_ = State::kText;
  std::string sequence_;
  std::string pending_;
};

}  // namespace ptyterm
