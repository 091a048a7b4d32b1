// The window kit: windows stacked on an 80 x 25 code-page-437 screen, with
// borders, shadows, titles, text output, scrolling and a one-line input field.
// It knows no terminal: everything reaches the outside through a Device.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kit/border.hpp"
#include "kit/cell.hpp"
#include "kit/device.hpp"
#include "kit/geometry.hpp"
#include "kit/key_code.hpp"
#include "kit/screen.hpp"

namespace kit {

// How OpenWindow draws: at once, or growing from the centre cell in 20 ms steps.
enum class Opening { kPlain, kExplode };

// Which border line a caption is written on.
enum class Edge { kTop, kBottom };

// What the one-line input field gives back.
struct FieldResult {
  bool entered = false;  // Enter ended the input (false: Esc)
  std::string text;      // the typed characters; empty after Esc
};

inline constexpr int kExplodePauseMs = 20;

class Kit {
 public:
  explicit Kit(Device& device);
  ~Kit();
  Kit(const Kit&) = delete;
  Kit& operator=(const Kit&) = delete;

  const Screen& GetScreen() const;
  Device& GetDevice();

  // --- the whole screen -------------------------------------------------
  // Every cell a blank in attr (the start-up clear), no window touched.
  void ClearScreen(Attr attr = 0x07);
  // The operator's screen kept safe underneath (false: no way to keep it).
  bool SaveScreen();
  // The operator's screen back, as the device kept it; where it could not be
  // kept the kit's screen stays, and the display is the console again.
  void RestoreScreen();
  // Hardware cursor shown (the normal underline shape) or hidden; never moves it.
  void SetCursorVisible(bool visible);
  bool CursorVisible() const;
  // Sends the screen and cursor to the device.
  void Present();
  // The next Present repaints the whole display, every cell sent again.
  void RequestFullRepaint();

  // --- the window stack ---------------------------------------------------
  // Keeps every covered cell, draws the border and a blank interior in
  // interiorAttr, and makes the window active: text attribute interiorAttr,
  // writing position (0, 0), the hardware cursor there (visibility kept).
  // Exploding: the frame grows from the centre cell, each step moving the top
  // and bottom edges one row and the side edges two columns, each stopping at
  // its final place; every step is drawn, presented and followed by a 20 ms
  // pause; the last picture equals a plain open.
  void OpenWindow(const Rect& outer, BorderStyle style, Attr borderAttr, Attr interiorAttr,
                  Opening opening = Opening::kPlain);
  // Shadows the active window:
  //   the two columns right of it, rows top+1 to bottom;
  //   the row below it, columns left+2 to right+2;
  // both cut at the screen's edge. Cells keep their characters and take attr
  // (attr | 0x80 where the cell blinked).
  void AddShadow(Attr attr = kShadowAttr);
  // Takes away the active window's shadow, then puts back every cell the
  // window covered; the window below becomes active with its writing
  // position and text attribute as they were. Does nothing with no window.
  void CloseWindow();
  int WindowCount() const;

  // Geometry of the active window.
  Rect Outer() const;
  Rect Interior() const;
  int InteriorWidth() const;
  int InteriorHeight() const;

  // A title centred on the top border: first character at interior column
  // W / 2 - L / 2; the rest of the line keeps the border.
  void SetTitle(std::string_view title, Attr attr);
  // A caption written character for character into the top or bottom border,
  // starting offset columns right of the left corner (0 is the corner).
  void WriteCaption(Edge edge, int offset, std::string_view text, Attr attr);

  // --- writing into the active window -------------------------------------
  void SetTextAttr(Attr attr);
  Attr TextAttr() const;
  // Writing position, interior-relative. Row may be one below the last row
  // after a line ending in CR LF on the last row (the lazy scroll).
  void SetPos(int row, int col);
  Pos GetPos() const;

  // Text output: CR to column 0; LF to column 0 of the next row; TAB to the
  // next multiple of 8; BS one column left (from column 0 to the end of the
  // row above, never above row 0); BEL rings the device's bell; every other
  // byte is shown as its character. A character past the last column first
  // moves to column 0 of the next row; a character to be written below the
  // last row first scrolls the interior up one row (the new row blank in the
  // text attribute).
  void Write(std::string_view text);
  // Writes text starting at interior column ((W - 1) - V) / 2 of the writing
  // position's row, V counting the characters from 0x20 up; writes nothing
  // and returns false when V > W - 1.
  bool WriteCentred(std::string_view text);
  // Every byte shown as its character, control bytes included, from the
  // writing position to the end of the row at most: no control meaning, no
  // wrap, no scroll. The position ends after the last cell written.
  void WriteLiteral(std::string_view bytes);

  // Scrolls interior rows first..last of the active window by one row; the
  // emptied row becomes blanks in the text attribute.
  void ScrollUp(int firstRow, int lastRow);
  void ScrollDown(int firstRow, int lastRow);
  // Every interior cell a blank in attr, writing position (0, 0); the text
  // attribute is not changed.
  void ClearInterior(Attr attr);

  // --- keys ----------------------------------------------------------------
  // Presents, then blocks for one key.
  KeyCode WaitKey();
  // The one-line input field at the writing position, echoing in the text
  // attribute, the cursor standing at the next free cell: a character 0x20 to
  // 0x7E is taken while fewer than maxLength are in; character 0x08 removes
  // the last one and blanks its cell; character 0x0D ends it (entered);
  // character 0x1B ends it with an empty text; every other key is ignored.
  FieldResult ReadField(int maxLength);

 private:
  struct Window;
  Window& Active();
  const Window& Active() const;
  void DrawFrame(const Rect& rect, const BorderChars& chars, Attr borderAttr, Attr interiorAttr,
                 bool bordered);
  void PutChar(std::uint8_t ch);
  void ShiftRows(int firstRow, int lastRow, bool up);

  Device& device_;
  Screen screen_;
  std::vector<Window> windows_;
  bool cursorVisible_ = true;
  bool screenSaved_ = false;
};

}  // namespace kit
