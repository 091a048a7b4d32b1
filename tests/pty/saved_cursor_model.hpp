// What xterm keeps with a saved cursor and libvterm does not: DECSC / DECRC
// (ESC 7 / ESC 8, CSI s / CSI u, private modes 1048 and 1049) save and
// restore the character sets G0..G3 and which of them is in GL along with the
// cursor's place and pen, in one slot per screen (xterm) or one for both (a
// vt100, the linux console). The program's bytes pass through; the saves and
// restores are done here and given to the emulator as plain moves, pens and
// designations.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ptyterm {

// Where saved cursors are kept: one for each screen (main and alternate, as
// xterm keeps them; 1049h saves into the main screen's), one for both (a
// vt100, the linux console, libvterm), or one for both that ESC 7 uses and
// another that 1049 uses, which keeps the place and pen but not the charsets
// (tmux).
enum class SavedCursors { kOnePerScreen, kOne, kOneBesideAltScreen };

class SavedCursorModel {
 public:
  struct Hooks {
    // The program's own bytes, for the emulator.
    std::function<void(std::string_view)> pass;
    // Bytes made here (a restore), to be taken by the emulator in one go.
    std::function<void(std::string_view)> inject;
    // The bytes that put the emulator's cursor and pen back as they are now.
    std::function<std::string()> cursorAndPen;
  };

  // What the emulator is given once, before any program's output: G1 as
  // ASCII, as xterm starts it (a libvterm may start it as line drawing).
  static constexpr std::string_view kStart = "\x1b)B";

  void Use(SavedCursors slots) { slots_ = slots; }
  SavedCursors Slots() const { return slots_; }

  // Passes bytes on, doing every save and restore among them in order; a
  // sequence not yet ended is held until its last byte arrives.
  void Take(std::string_view bytes, const Hooks& hooks);

 private:
  struct Charsets {
    // The designation of G0..G3 as its escape sequence, e.g. "\x1b)0".
    std::array<std::string, 4> g{"\x1b(B", "\x1b)B", "\x1b*B", "\x1b+B"};
    int gl = 0;  // which of G0..G3 is in GL
  };
  struct Saved {
    std::string cursorAndPen;
    Charsets charsets;
  };
  enum class State { kText, kEscape, kEscapeIntermediate, kCsi };

  void Flush(const Hooks& hooks);
  void EndEscape(const Hooks& hooks);
  void EndCsi(const Hooks& hooks);
  void PrivateModes(std::string_view params, char final, const Hooks& hooks);
  // slot -1: the one ESC 7 saves into now.
  void Save(const Hooks& hooks, int slot = -1);
  void Restore(const Hooks& hooks, int slot = -1);
  int Slot() const { return slots_ == SavedCursors::kOnePerScreen && altScreen_ ? 1 : 0; }
  // Where 1049 saves: the main screen's slot, or (tmux) the third one.
  int AltScreenSlot() const { return slots_ == SavedCursors::kOneBesideAltScreen ? kAltScreenSlot : 0; }
  static constexpr int kAltScreenSlot = 2;

  SavedCursors slots_ = SavedCursors::kOnePerScreen;
  State state_ = State::kText;
  std::string sequence_;  // the escape or control sequence being read
  std::string pending_;   // bytes read and not yet passed on
  Charsets charsets_;
  // The main screen's, the alternate screen's, and the one 1049 alone uses.
  std::array<std::optional<Saved>, 3> saved_;
  bool altScreen_ = false;
};

}  // namespace ptyterm
