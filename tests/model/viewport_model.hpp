// A reference model of the viewer as its operator sees it: which line each
// viewport row shows and in which attributes, the search state and the
// pop-up that is open. It is written from the viewer's stated behaviour
// alone and knows nothing of the viewer's code or state.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/cell.hpp"
#include "kit/key_code.hpp"

namespace model {

inline constexpr int kRows = 19;
inline constexpr int kCols = 64;
inline constexpr kit::Attr kFoundAttr = 0x2F;
inline constexpr kit::Attr kLoaderClearAttr = 0x0F;
inline constexpr kit::Attr kRedrawClearAttr = 0x07;
inline constexpr kit::Attr kBlankRowAttr = 0x07;
inline constexpr int kFieldMax = 20;

// The colour of a line's text: the first of the 31 fragments found in it.
int LineColour(const std::string& text);

// How one viewport row was made: the line on it (or none), the attribute of
// the blank and the text written, and the attribute of the cells after it.
struct Row {
  int line = -1;  // -1: no line on this row
  kit::Attr textAttr = kLoaderClearAttr;
  kit::Attr fillAttr = kLoaderClearAttr;

  friend bool operator==(const Row&, const Row&) = default;
};

enum class Popup { kNone, kHelp, kAbout, kSearch, kNotFound };

class ViewportModel {
 public:
  // lines[i] is line slot i as loaded (slot 0 the oldest); the line count is
  // lines.size(). The model starts as the viewer does after its initial fill.
  explicit ViewportModel(std::vector<std::string> lines);

  // One key, read by whatever has the keyboard: the key loop or a pop-up.
  void Apply(kit::KeyCode key);

  int LineCount() const { return static_cast<int>(lines_.size()); }
  const std::string& Line(int index) const { return lines_[static_cast<std::size_t>(index)]; }
  const std::array<Row, kRows>& Rows() const { return rows_; }
  int TopIndex() const { return top_; }
  Popup OpenPopup() const { return popup_; }
  // The characters typed into the open search field.
  const std::string& FieldText() const { return field_; }
  // How many field cells have held a character since the field opened.
  int FieldCellsUsed() const { return fieldCellsUsed_; }
  const std::string& SearchText() const { return searchText_; }
  bool HasSearchText() const { return hasText_; }
  int LastFound() const { return lastFound_; }
  bool Ended() const { return ended_; }
  // Goes up by one whenever the viewport's rows change.
  int ViewVersion() const { return viewVersion_; }

  // What viewport row r shows, cell by cell.
  kit::Cell CellAt(int row, int col) const;
  // The 64 cells of viewport row r into cells[0..63].
  void RowCells(int row, kit::Cell* cells) const;

 private:
  void KeyLoopKey(kit::KeyCode key);
  void FieldKey(kit::KeyCode key);
  void Search(int start);
  int Scan(int start) const;
  void ShowFound(int n);
  void StepTowardsNewer();
  void StepTowardsOlder();
  void Redraw(int first);
  bool HasLine(int index) const { return index >= 0 && index < LineCount(); }
  kit::Attr ColourOf(int index) const { return static_cast<kit::Attr>(LineColour(Line(index))); }

  std::vector<std::string> lines_;
  std::vector<std::string> folded_;  // lines_ with A to Z lower-cased, for the scan
  std::array<Row, kRows> rows_{};
  int top_ = 0;
  kit::Attr textAttr_ = 0x07;  // the log window's text attribute
  Popup popup_ = Popup::kNone;
  std::string field_;
  int fieldCellsUsed_ = 0;
  std::string searchText_;
  bool hasText_ = false;
  int lastFound_ = 0;
  bool ended_ = false;
  int viewVersion_ = 0;
};

// Lower-cases A to Z only; every other byte stays as it is.
std::string FoldLetters(std::string text);

const char* PopupName(Popup popup);

}  // namespace model
