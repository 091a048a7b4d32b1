// The reference model's rules: the key table, the guards of the movement
// keys, the row attributes each way of writing a row leaves, the search and
// its pop-ups. Rows are kept as descriptions, not cells.
#include "model/viewport_model.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

namespace model {

namespace {

struct Fragment {
  std::string_view text;
  int colour;
};

// The first fragment, in this order, that occurs in a line gives its colour.
constexpr std::array<Fragment, 31> kFragments{{
    {"*******", 6},     {"* NEW", 13},       {"RNET.EXE", 2},     {") (", 11},
    {"e Le", 9},        {"ge Ki:", 4},       {"Attempted", 12},   {") not found", 12},
    {"orted using", 12}, {"not avail", 12},  {"(D)", 14},         {"not reg", 12},
    {"ss De", 12},      {"Keyboard", 9},     {"d Failure", 12},   {"Comment", 14},
    {"Completed", 15},  {"aged", 14},        {"or CHAT", 10},     {"Opened D", 10},
    {"uplica", 10},     {"orry", 4},         {"nsuffic", 4},      {"Scheduled", 15},
    {"arrier", 12},     {"xceeded", 5},      {"nld:", 14},        {"ence Jo", 2},
    {"etin Read", 3},   {"tch Upld:", 15},   {"borted", 12},
}};

constexpr int kDefaultColour = 7;
constexpr int kPageSteps = 18;
constexpr int kFullPageDownBelow = 21;

}  // namespace

int LineColour(const std::string& text) {
  for (const Fragment& f : kFragments)
    if (text.find(f.text) != std::string::npos) return f.colour;
  return kDefaultColour;
}

std::string FoldLetters(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

const char* PopupName(Popup popup) {
  switch (popup) {
    case Popup::kNone: return "none";
    case Popup::kHelp: return "Help";
    case Popup::kAbout: return "About";
    case Popup::kSearch: return "search window";
    case Popup::kNotFound: return "Not Found!";
  }
  return "?";
}

ViewportModel::ViewportModel(std::vector<std::string> lines) : lines_(std::move(lines)) {
  for (const std::string& line : lines_) folded_.push_back(FoldLetters(line));
  // The loader leaves the viewport blank in 0x0F; the fill writes the newest
  // lines over it, each followed by CR LF, so the cells after a text keep 0x0F.
  const int n = LineCount();
  for (int r = 0; r < std::min(n, kRows); ++r) {
    const int i = n - 1 - r;
    rows_[static_cast<std::size_t>(r)] = Row{i, ColourOf(i), kLoaderClearAttr};
    textAttr_ = ColourOf(i);
  }
  top_ = n - 1;
}

void ViewportModel::Apply(kit::KeyCode key) {
  switch (popup_) {
    case Popup::kNone:
      KeyLoopKey(key);
      break;
    case Popup::kSearch:
      FieldKey(key);
      break;
    case Popup::kHelp:
    case Popup::kAbout:
    case Popup::kNotFound:
      // Any key closes them and is used up.
      popup_ = Popup::kNone;
      break;
  }
}

void ViewportModel::KeyLoopKey(kit::KeyCode key) {
  namespace keys = kit::keys;
  const int n = LineCount();
  // The guards alone decide: a log shorter than the viewport has nothing
  // above or below its one view, except after a search hit moved it.
  const int newerAbove = n - 1 - top_;
  const int olderBelow = top_ - (kRows - 1);
  switch (key) {
    case keys::kEsc:
    case keys::kAltX:
      ended_ = true;
      break;
    case keys::kF1:
    case keys::kAltH:
      popup_ = Popup::kHelp;
      break;
    case keys::kAltA:
      popup_ = Popup::kAbout;
      break;
    case keys::kAltF:
    case keys::kAltS:
      popup_ = Popup::kSearch;
      field_.clear();
      fieldCellsUsed_ = 0;
      break;
    case keys::kCtrlL:
    case keys::kF3:
      if (hasText_)
        Search(lastFound_ - 1);
      else
        popup_ = Popup::kNotFound;
      break;
    case keys::kUp:
      if (newerAbove >= 1) StepTowardsNewer();
      break;
    case keys::kDown:
      if (olderBelow >= 1) StepTowardsOlder();
      break;
    case keys::kPgUp:
      for (int k = newerAbove >= kPageSteps ? kPageSteps : newerAbove; k > 0; --k) StepTowardsNewer();
      break;
    case keys::kPgDn:
      for (int k = olderBelow >= kFullPageDownBelow ? kPageSteps : olderBelow; k > 0; --k) StepTowardsOlder();
      break;
    case keys::kHome:
      Redraw(n - 1);
      top_ = n - 1;
      break;
    case keys::kEnd: {
      const int first = n >= kRows ? kRows - 1 : n - 1;
      Redraw(first);
      top_ = first;
      break;
    }
    default:
      break;
  }
}

void ViewportModel::FieldKey(kit::KeyCode key) {
  const std::uint8_t ch = kit::KeyChar(key);
  if (ch >= 0x20 && ch <= 0x7E) {
    if (static_cast<int>(field_.size()) < kFieldMax) {
      field_ += static_cast<char>(ch);
      fieldCellsUsed_ = std::max(fieldCellsUsed_, static_cast<int>(field_.size()));
    }
  } else if (ch == 0x08) {
    if (!field_.empty()) field_.pop_back();
  } else if (ch == 0x0D) {
    popup_ = Popup::kNone;
    // An empty Enter abandons the search like Esc: nothing changes.
    if (!field_.empty()) {
      searchText_ = FoldLetters(field_);
      hasText_ = true;
      Search(LineCount() - 1);
    }
  } else if (ch == 0x1B) {
    popup_ = Popup::kNone;
  }
}

void ViewportModel::Search(int start) {
  const int found = Scan(start);
  if (found >= 0)
    ShowFound(found);
  else
    popup_ = Popup::kNotFound;
}

int ViewportModel::Scan(int start) const {
  for (int i = std::min(start, LineCount() - 1); i >= 0; --i)
    if (folded_[static_cast<std::size_t>(i)].find(searchText_) != std::string::npos) return i;
  return -1;
}

void ViewportModel::ShowFound(int n) {
  // Every row is made by a scroll whose emptied row takes the attribute set
  // just before it, so each row is in one attribute from end to end. The
  // last scroll makes row 0.
  for (int r = 0; r < kRows; ++r) {
    const int i = n + 9 - r;
    const kit::Attr attr = i == n ? kFoundAttr : HasLine(i) ? ColourOf(i) : kBlankRowAttr;
    rows_[static_cast<std::size_t>(r)] = Row{HasLine(i) ? i : -1, attr, attr};
  }
  textAttr_ = rows_[0].textAttr;
  top_ = n + 9;
  lastFound_ = n;
  ++viewVersion_;
}

void ViewportModel::StepTowardsNewer() {
  // The row that enters at the top is emptied in the attribute set before;
  // only the line's own text takes its colour.
  const int i = top_ + 1;
  std::move_backward(rows_.begin(), rows_.end() - 1, rows_.end());
  rows_[0] = Row{i, ColourOf(i), textAttr_};
  textAttr_ = ColourOf(i);
  top_ = i;
  ++viewVersion_;
}

void ViewportModel::StepTowardsOlder() {
  // The colour is set before the scroll, so the whole new bottom row has it.
  const int i = top_ - kRows;
  textAttr_ = ColourOf(i);
  std::move(rows_.begin() + 1, rows_.end(), rows_.begin());
  rows_[kRows - 1] = Row{i, textAttr_, textAttr_};
  --top_;
  ++viewVersion_;
}

void ViewportModel::Redraw(int first) {
  rows_.fill(Row{-1, kRedrawClearAttr, kRedrawClearAttr});
  for (int r = 0; r < kRows; ++r) {
    const int i = first - r;
    if (!HasLine(i)) continue;
    textAttr_ = ColourOf(i);
    rows_[static_cast<std::size_t>(r)] = Row{i, textAttr_, kRedrawClearAttr};
  }
  ++viewVersion_;
}

kit::Cell ViewportModel::CellAt(int row, int col) const {
  std::array<kit::Cell, kCols> cells;
  RowCells(row, cells.data());
  return cells[static_cast<std::size_t>(col)];
}

void ViewportModel::RowCells(int row, kit::Cell* cells) const {
  const Row& r = rows_[static_cast<std::size_t>(row)];
  std::fill(cells, cells + kCols, kit::Cell{' ', r.fillAttr});
  if (r.line < 0) return;
  const std::string& text = Line(r.line);
  cells[0] = kit::Cell{' ', r.textAttr};
  for (std::size_t i = 0; i < text.size() && i + 1 < kCols; ++i)
    cells[i + 1] = kit::Cell{static_cast<std::uint8_t>(text[i]), r.textAttr};
}

}  // namespace model
