// The viewer's screens on a FakeDevice with lines put straight into a line
// buffer, as the loader would leave them, so they can be tested without a log
// file. It does no loading of its own and knows nothing of the key table.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit.hpp"
#include "log/line_buffer.hpp"
#include "support/fake_device.hpp"
#include "view/search.hpp"
#include "view/viewport.hpp"

namespace testing_support {

// A short line text of its own for line index i ("Line 0042 even"), so that
// a row showing the wrong line is seen at once. It holds no colour fragment:
// it is light grey.
std::string IndexedLine(int index);
// IndexedLine(0) to IndexedLine(count - 1), oldest first.
std::vector<std::string> IndexedLines(int count);

// IndexedLine(i) followed by a word that gives it a colour of its own, in a
// cycle of five: "Completed" white, "Comment" yellow, "Keyboard" light blue,
// "Carrier" light red, none light grey. TaggedColour(i) is that colour.
std::string TaggedLine(int index);
int TaggedColour(int index);
std::vector<std::string> TaggedLines(int count);

// Empty when viewport row r (screen row 3 + r, columns 8 to 71) shows line
// top - r for every r, as one blank and the line's text, blanks after it, the
// blank and the text in colourOf(line); a row whose line is outside 0 to
// lineCount - 1 must be all blanks. Otherwise names the rows that differ.
std::string ViewportDiff(const kit::Screen& screen, const korvane::LineBuffer& lines, int top,
                         const std::function<int(int)>& colourOf);

class ViewerHarness {
 public:
  // Slot i holds lines[i] cut to 62 bytes (slot 0 the oldest); the line count
  // is lines.size() unless lineCount is given (slots beyond stay empty).
  explicit ViewerHarness(const std::vector<std::string>& lines, int lineCount = -1);
  ViewerHarness(const ViewerHarness&) = delete;
  ViewerHarness& operator=(const ViewerHarness&) = delete;

  FakeDevice device;
  kit::Kit kit{device};

  // On the heap: the line buffer is 41,600 bytes.
  const std::unique_ptr<korvane::LineBuffer> lines_ = std::make_unique<korvane::LineBuffer>();
  korvane::Viewport viewport{kit, *lines_};
  korvane::Search search{kit, *lines_, viewport};

  const korvane::LineBuffer& Lines() const { return *lines_; }
  // The screen the kit holds now.
  const kit::Screen& Shown() const { return kit.GetScreen(); }

  // The screen as the viewer shows it after start-up: DrawMainScreen, the
  // viewport cleared to 0x0F as the loader leaves it, then InitialFill.
  void Start();

  // The log window and its shadow over FillPattern's cells, the cursor
  // hidden, as the key loop has them: with no frame of the main screen
  // around it, every cell a pop-up covers and puts back is a known one.
  void OpenLogWindowOverPattern();

  // Paints the viewport into screen as it must look with line top on its
  // first row: every row whole in its line's colour (the classifier's),
  // line highlight (or -1) as the green found bar, rows with no line blank.
  void PaintViewport(kit::Screen& screen, int top, int highlight) const;
};

}  // namespace testing_support
