// The one owner of what Korvane changes on the operator's terminal besides
// its cells: the saved cursor place, the alternate screen, the line-drawing
// set, modes such as Alt as an ESC prefix, the cursor's visibility and
// shape, the scroll region and the attributes. It gives each back, in
// order, on every ending, and the bytes an ending that cannot wait (a
// signal's, a crash's, a stop's) sends come from the same state, so the
// two can never disagree. It appends bytes and writes nothing itself.
#pragma once

#include <string>
#include <vector>

#include "term/terminal_caps.hpp"
#include "term/tty_session.hpp"

namespace term {

class TerminalState {
 public:
  // reset: what turns every attribute and colour off. lineDrawing: the
  // terminal's line-drawing set is used (it is enabled on entering).
  TerminalState(const TerminalCaps& caps, std::string reset, bool lineDrawing);

  // A mode set while Korvane's screen is up: the bytes that set it, and
  // those that give the terminal's own setting back.
  struct Mode {
    std::string set;
    std::string undo;
  };
  void AddMode(Mode mode) { modes_.push_back(std::move(mode)); }

  bool HasAltScreen() const { return !caps_.smcup.empty() && !caps_.rmcup.empty(); }
  bool Entered() const { return entered_; }
  // Changes each time the ending's bytes would differ.
  unsigned Version() const { return version_; }

  void SetSize(TermSize size);
  // The terminal row of the last row of what Korvane shows, below which the
  // cursor goes where the operator's screen could not be kept.
  void SetPictureBottom(int row) { pictureBottom_ = row; }

  // Appends what takes the terminal into Korvane's use: the cursor's place
  // saved, the alternate screen, the line-drawing set, the modes.
  void Enter(std::string& out);
  // Appends what gives it back: attributes, line-drawing shift, the whole
  // screen as the scroll region, cursor shape and visibility, the modes,
  // then the operator's screen (or, where it could not be kept, a blank
  // row below the picture), with its cursor place saved for RestoreCursor.
  void Leave(std::string& out);
  // After Leave: the cursor back to that place.
  void RestoreCursor(std::string& out);
  // What an ending that cannot wait sends: Leave and RestoreCursor at once;
  // empty while Korvane's screen is not up.
  std::string EndingBytes() const;

  // The changes drawing makes. Rows are the terminal's, bottom included.
  void SetRegion(std::string& out, int top, int bottom);
  void ResetRegion(std::string& out);
  bool RegionIs(int top, int bottom) const { return regionKnown_ && regionTop_ == top && regionBottom_ == bottom; }
  void ForgetRegion() { regionKnown_ = false; }
  void ShowCursor(std::string& out, bool shown);
  void SetUnderlineCursor(std::string& out, bool underline);
  void ForgetCursor() { cursorShownKnown_ = false; }

 private:
  void AppendLeave(std::string& out) const;
  void AppendRestoreCursor(std::string& out) const;

  const TerminalCaps& caps_;
  std::string reset_;
  bool lineDrawing_;
  bool rmcupRestoresCursor_;
  std::vector<Mode> modes_;
  TermSize size_;
  int pictureBottom_ = 0;

  bool entered_ = false;
  bool savedAtEnter_ = false;
  bool savedAtLeave_ = false;
  bool hiddenEver_ = false;
  bool cursorShown_ = true;
  bool cursorShownKnown_ = false;
  bool underline_ = false;
  bool regionKnown_ = false;
  int regionTop_ = 0;
  int regionBottom_ = 0;
  unsigned version_ = 0;
};

}  // namespace term
