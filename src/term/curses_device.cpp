// The kit's screen on the controlling terminal through ncursesw, centred, with
// only changed cells handed to curses; keys read raw and decoded by the key
// decoder; resizes, signals and every way out handled here. No viewer inside.
#include "term/curses_device.hpp"

#include <fcntl.h>
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <strings.h>

#include "term/colour_map.hpp"
#include "term/cp437.hpp"
#include "term/direct_colour.hpp"
#include "term/key_decoder.hpp"
#include "term/terminfo.hpp"
#include "term/tty_session.hpp"

namespace term {

namespace {

using Clock = std::chrono::steady_clock;

// How long the rest of a sequence may take after ESC before ESC is a key.
constexpr std::chrono::milliseconds kEscDelay{50};

// ncurses reallocates every line of its three screens (the window, what the
// terminal shows and what it is to show) on a resize, and version 6.4 goes on
// using memory it has freed when one of those allocations fails. So a size is
// handed to it only when a quarter more than it needs was found free just
// before.
bool MemoryForScreens(TermSize size) {
  const auto rows = static_cast<std::size_t>(size.rows);
  const auto cols = static_cast<std::size_t>(size.cols);
  const std::size_t need = 3 * rows * (cols * sizeof(cchar_t) + 64) + 64 * 1024;
  // Through a volatile pointer, so that the compiler keeps the allocation.
  void* volatile probe = std::malloc(need + need / 4);
  if (probe == nullptr) return false;
  std::free(probe);
  return true;
}
// The most one look at the terminal takes in, so that a flood of input
// cannot keep the program reading for ever; what is left is read next time.
constexpr std::size_t kReadAtMost = 64 * 1024;

// xterm's meta-sends-escape mode (Alt as an ESC prefix, not the meta bit):
// its setting saved, then the mode set; and the saved setting put back.
// Terminals that do not know the mode ignore both.
constexpr std::string_view kMetaEscapeOn = "\x1b[?1036s\x1b[?1036h";
constexpr std::string_view kMetaEscapeBack = "\x1b[?1036r";

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
}

}  // namespace

struct CursesDevice::Impl {
  std::unique_ptr<TtySession> tty;
  SCREEN* cursesScreen = nullptr;
  std::FILE* out = nullptr;
  std::FILE* in = nullptr;
  std::string programName;

  bool utf8 = true;
  ColourMode mode = ColourMode::kMonochrome;
  bool altScreen = false;
  // The operator's modes, which the terminal keeps until the first present.
  termios shellModes{};
  // rc, once sc has saved the cursor's place at open; empty when the
  // terminal cannot save it or it has been put back.
  std::string restoreCursor;
  // Curses has begun to write to the terminal (the first present).
  bool painting = false;
  std::array<bool, kColourPairCount + 1> pairMade{};
  // The number curses is given for each terminal colour 0 to 15: the colour
  // itself, or on a direct-colour terminal its RGB value.
  std::array<int, 16> colourNumber{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  std::array<wchar_t, 256> wide{};
  std::array<chtype, 256> narrow{};
  std::string clearBytes;

  KeyDecoder decoder;
  // When bytes last came from the terminal: a held ESC's delay runs from there.
  Clock::time_point lastRead;
  bool metaEscape = false;

  // The last screen presented, and what curses holds of it.
  kit::Screen last;
  kit::Cursor lastCursor;
  bool havePresented = false;
  kit::Screen drawn;
  bool drawnValid = false;

  TermSize size;
  bool tooSmall = false;
  bool repaintAsked = false;
  bool cursesActive = true;
  int cursorShown = -1;
  // Without civis the cursor cannot be hidden: it is parked instead.
  bool canHideCursor = true;
  // The cursor's underline shape while it shows (empty: the terminal cannot
  // set the shape), the terminal's own shape back, and whether it is set.
  std::string underlineCursor;
  std::string ownCursorShape;
  bool underlineSet = false;

  explicit Impl(bool utf8Input) : decoder(utf8Input) {}
  ~Impl() {
    if (tty) tty->Unwind();
  }

  int OriginRow() const { return (size.rows - kit::kScreenRows) / 2; }
  int OriginCol() const { return (size.cols - kit::kScreenCols) / 2; }

  void SetUpGlyphs();
  void SetCrashBytes();
  int PairNumber(int fg, int bg) const;
  short MakePair(int fg, int bg);
  short PairFor(const Rendition& r, attr_t& attrs, bool& blank);
  void PutCell(int row, int col, kit::Cell cell);
  void ShowCursor(bool visible);
  void SetUnderlineCursor(bool underline);
  void PlaceHiddenCursor();
  void Draw(const kit::Screen& screen, const kit::Cursor& cursor);
  void DrawNotice();
  void ApplyResize();
  void StartColours();
  void StartPainting();
  void EnterCurses();
  void LeaveCurses();
  bool ReadAvailable();
  void SetMetaEscape(bool on);
  void CheckStop() const {
    if (int signal = tty->StopSignal(); signal != 0) throw kit::Stopped{signal};
  }
};

void CursesDevice::Impl::SetUpGlyphs() {
  const bool lineDrawing = HasTermString("acsc");
  for (int b = 0; b < 256; ++b) {
    auto byte = static_cast<std::uint8_t>(b);
    NarrowGlyph glyph = Cp437ToNarrow(byte);
    auto asciiGlyph = static_cast<chtype>(static_cast<unsigned char>(glyph.ascii));
    // A character the locale cannot show in one cell is shown as its look-alike.
    auto wc = static_cast<wchar_t>(Cp437ToUnicode(byte));
    wide[b] = wcwidth(wc) == 1 ? wc : static_cast<wchar_t>(glyph.ascii);
    narrow[b] = asciiGlyph;
    if (lineDrawing && glyph.lineDrawing != 0) {
      chtype acs = NCURSES_ACS(glyph.lineDrawing);
      if (acs != 0) narrow[b] = acs;
    }
  }
}

// What an ending by a signal writes before it puts the modes back:
// attributes and colours reset, the scroll region the whole screen (set
// while still on the alternate screen, as setting it homes the cursor), the
// cursor shown, the terminal's own way of sending Alt, the alternate screen
// left, and the cursor shown once more: some terminals bring back with the
// main screen the visibility saved with the cursor, which the last scroll may
// have saved hidden. Then the cursor goes back where it stood at start (and
// is shown again, for the same reason).
void CursesDevice::Impl::SetCrashBytes() {
  const std::string showCursor = TermString("cnorm");
  std::string bytes = TermString("sgr0") + TermString("op") +
                      TermString("csr", 0, std::max(size.rows - 1, 0)) + showCursor;
  if (metaEscape) bytes += kMetaEscapeBack;
  if (underlineSet) bytes += ownCursorShape;
  if (altScreen) bytes += TermString("rmcup") + showCursor;
  if (!restoreCursor.empty()) bytes += restoreCursor + showCursor;
  tty->SetCrashBytes(bytes);
}

// Alt as an ESC prefix while the kit's screen is up, the terminal's own
// setting back whenever the operator's screen is.
void CursesDevice::Impl::SetMetaEscape(bool on) {
  if (metaEscape == on) return;
  tty->WriteAll(on ? kMetaEscapeOn : kMetaEscapeBack);
  metaEscape = on;
}

// Pairs are made on first use, numbered by ColourPair. Many 8-colour
// terminals have 64 pairs, pair 0 among them: one short of the 64
// combinations. There light grey on light grey takes the number of magenta
// on magenta, the rarest, which is then shown as a blank on magenta (exact
// unless bold). Any other combination without a pair is shown as the reverse
// of its opposite, failing that in the terminal's default colours.
int CursesDevice::Impl::PairNumber(int fg, int bg) const {
  const int lightGrey = ColourPair(7, 7);
  const int magenta = ColourPair(5, 5);
  int number = ColourPair(fg, bg);
  if (lightGrey >= COLOR_PAIRS && magenta < COLOR_PAIRS) {
    if (number == lightGrey) return magenta;
    if (number == magenta) return lightGrey;
  }
  return number;
}

short CursesDevice::Impl::MakePair(int fg, int bg) {
  int number = PairNumber(fg, bg);
  if (!pairMade[number]) {
    init_extended_pair(number, colourNumber[static_cast<std::size_t>(fg)],
                       colourNumber[static_cast<std::size_t>(bg)]);
    pairMade[number] = true;
  }
  return static_cast<short>(number);
}

short CursesDevice::Impl::PairFor(const Rendition& r, attr_t& attrs, bool& blank) {
  if (r.fg < 0 || r.bg < 0) return 0;
  auto fits = [this](int fg, int bg) { return PairNumber(fg, bg) < COLOR_PAIRS; };
  if (fits(r.fg, r.bg)) return MakePair(r.fg, r.bg);
  if (r.fg < 8 && r.fg != r.bg && fits(r.bg, r.fg)) {
    attrs ^= A_REVERSE;
    return MakePair(r.bg, r.fg);
  }
  int other = r.bg == 0 ? 7 : 0;
  if (r.fg == r.bg && fits(other, r.bg)) {
    blank = !r.bold;
    return MakePair(other, r.bg);
  }
  return 0;
}

void CursesDevice::Impl::PutCell(int row, int col, kit::Cell cell) {
  Rendition r = MapAttr(cell.attr, mode);
  attr_t attrs = A_NORMAL;
  if (r.bold) attrs |= A_BOLD;
  if (r.blink) attrs |= A_BLINK;
  if (r.reverse) attrs |= A_REVERSE;
  bool blank = r.hidden;
  short pair = PairFor(r, attrs, blank);
  int y = OriginRow() + row;
  int x = OriginCol() + col;
  if (utf8) {
    std::array<wchar_t, 2> text{blank ? L' ' : wide[cell.ch], L'\0'};
    cchar_t cc{};
    setcchar(&cc, text.data(), attrs, pair, nullptr);
    mvwadd_wch(stdscr, y, x, &cc);
  } else {
    chtype ch = blank ? chtype{' '} : narrow[cell.ch];
    mvwaddch(stdscr, y, x, ch | attrs | static_cast<chtype>(COLOR_PAIR(pair)));
  }
}

void CursesDevice::Impl::ShowCursor(bool visible) {
  int want = visible ? 1 : 0;
  if (cursorShown != want) {
    curs_set(want);
    cursorShown = want;
  }
  SetUnderlineCursor(visible);
}

// The shape goes straight to the terminal: curses has sent all it had by
// then (every update and every change of visibility ends with a flush), and
// it knows nothing of shapes. After the visibility, as cnorm may set the
// blinking off.
// A crash puts the shape back from the moment the underline may show until
// the terminal's own shape has been sent.
void CursesDevice::Impl::SetUnderlineCursor(bool underline) {
  if (underlineCursor.empty() || underlineSet == underline) return;
  if (underline) {
    underlineSet = true;
    SetCrashBytes();
    tty->WriteAll(underlineCursor);
  } else {
    tty->WriteAll(ownCursorShape);
    underlineSet = false;
    SetCrashBytes();
  }
}

// Where the cursor waits between updates while the kit has it hidden.
void CursesDevice::Impl::PlaceHiddenCursor() {
  leaveok(stdscr, FALSE);
  if (canHideCursor) {
    // The hidden cursor waits on the terminal's top-left cell. Left where
    // the last change ended, often a scroll region's bottom or top row,
    // it makes curses save and restore the cursor (sc, rc) around its next
    // change of scroll region, which on terminals with one saved cursor
    // (libvterm, the linux console, a vt100) overwrites the place saved at
    // open, where the cursor goes back at the end.
    wmove(stdscr, 0, 0);
    return;
  }
  // A cursor that cannot be hidden stands still on the terminal's
  // bottom-right cell, where it hides least: the frame's bottom-right corner
  // on an 80 x 25 terminal, a blank outside the frame on a larger one.
  wmove(stdscr, size.rows - 1, size.cols - 1);
}

// Only the cells that changed since the last draw go to curses, which then
// sends only what differs on the terminal (scrolled blocks as line inserts
// and deletes).
void CursesDevice::Impl::Draw(const kit::Screen& screen, const kit::Cursor& cursor) {
  for (int row = 0; row < kit::kScreenRows; ++row) {
    for (int col = 0; col < kit::kScreenCols; ++col) {
      const kit::Cell& cell = screen.At(row, col);
      if (!drawnValid || !(drawn.At(row, col) == cell)) PutCell(row, col, cell);
    }
  }
  drawn = screen;
  drawnValid = true;
  if (cursor.visible && kit::Screen::InBounds(cursor.pos.row, cursor.pos.col)) {
    leaveok(stdscr, FALSE);
    wmove(stdscr, OriginRow() + cursor.pos.row, OriginCol() + cursor.pos.col);
    wnoutrefresh(stdscr);
    doupdate();
    ShowCursor(true);
  } else {
    PlaceHiddenCursor();
    ShowCursor(false);
    wnoutrefresh(stdscr);
    doupdate();
  }
}

void CursesDevice::Impl::DrawNotice() {
  const std::string need = std::to_string(kit::kScreenCols) + " x " + std::to_string(kit::kScreenRows);
  const std::string have = std::to_string(size.cols) + " x " + std::to_string(size.rows);
  // The longest wording that fits the terminal's width.
  std::string notice = programName + " needs a terminal of at least " + need + "; this one is " +
                       have + ".";
  if (static_cast<int>(notice.size()) > size.cols) {
    notice = "Needs at least " + need + "; this one is " + have + ".";
  }
  if (static_cast<int>(notice.size()) > size.cols) notice = "Needs " + need + ", has " + have;
  werase(stdscr);
  int length = std::min(static_cast<int>(notice.size()), size.cols);
  int col = std::max((size.cols - length) / 2, 0);
  wattrset(stdscr, A_NORMAL);
  mvwaddnstr(stdscr, size.rows / 2, col, notice.c_str(), length);
  PlaceHiddenCursor();
  ShowCursor(false);
  wnoutrefresh(stdscr);
  doupdate();
}

// ncurses' own resize handling works through getch, which is not used: the
// new size is taken from the kernel and everything is drawn again. Without
// the memory for the new size the run ends as running out of memory does,
// the scroll region put back for the terminal's new height.
void CursesDevice::Impl::ApplyResize() {
  if (!tty->TakeResize()) return;
  std::optional<TermSize> now = tty->Size();
  if (!now) return;
  const bool changed = now->rows != size.rows || now->cols != size.cols;
  size = *now;
  if (changed) {
    if (cursesActive && painting) SetCrashBytes();
    if (!MemoryForScreens(size) || resize_term(size.rows, size.cols) == ERR) EndForWantOfMemory();
  }
  tooSmall = size.rows < kit::kScreenRows || size.cols < kit::kScreenCols;
  drawnValid = false;
  werase(stdscr);
  if (!cursesActive || !painting) return;
  clearok(curscr, TRUE);
  if (tooSmall) {
    DrawNotice();
  } else if (havePresented) {
    Draw(last, lastCursor);
  } else {
    wnoutrefresh(stdscr);
    doupdate();
  }
}

// COLORS and COLOR_PAIRS are known only once colours are started. Started
// after the first round trip, so that coming back into program mode does not
// reset the terminal's palette (oc).
void CursesDevice::Impl::StartColours() {
  const int colours = has_colors() ? TermNumber("colors") : 0;
  mode = ChooseColourMode(colours, std::getenv("NO_COLOR"));
  if (mode != ColourMode::kMonochrome) {
    start_color();
    use_default_colors();
    // Colour 15 as a number would be RGB 0, 0, 15 there: almost black.
    if (colours >= kDirectColours) {
      const std::string setaf = RawTermString("setaf");
      const std::string setab = RawTermString("setab");
      for (int t = 0; t < 16; ++t) {
        colourNumber[static_cast<std::size_t>(t)] = DirectColourNumber(t, setaf, setab);
      }
    }
    if (mode == ColourMode::kColour16 && COLOR_PAIRS <= kColourPairCount) {
      mode = ColourMode::kColour8;
    }
    // The highest pair first: curses then sizes its table of pairs once.
    // Growing it later leaves part of its index behind when the screen is
    // deleted.
    if (mode == ColourMode::kColour16) MakePair(15, 7); else MakePair(7, 7);
  }
}

// Nothing reaches the terminal before the first present, so that a message
// written before it (no alternate screen) stands where the cursor stood and a
// run that never draws leaves no trace. Then, until it has once left program
// mode and come back, curses writes its output a piece at a time, one write
// after every cursor movement: dozens of writes per present, each one waking
// the terminal, which may show the frame half drawn. One round trip before
// anything is drawn makes every present a single write (a switch out of the
// alternate screen and back is its price). Leaving puts the cursor on column
// 0; it goes back to its place before the alternate screen saves it again.
void CursesDevice::Impl::StartPainting() {
  if (painting) return;
  painting = true;
  // Keypad transmit mode off (rmkx), which curses sends at once: here, and
  // not at open, so that nothing goes out before the first present.
  keypad(stdscr, FALSE);
  endwin();
  if (!restoreCursor.empty()) tty->WriteAll(restoreCursor);
  SetMetaEscape(true);
  doupdate();
  StartColours();
  SetCrashBytes();
}

void CursesDevice::Impl::EnterCurses() {
  if (cursesActive) return;
  // The next doupdate takes the terminal back into program mode and repaints it.
  cursesActive = true;
  drawnValid = false;
  cursorShown = -1;
  // Before the first present StartPainting sets it, in its place.
  if (painting) SetMetaEscape(true);
  SetCrashBytes();
}

void CursesDevice::Impl::LeaveCurses() {
  if (!cursesActive) return;
  cursesActive = false;
  tty->SetCrashBytes({});
  // Before the first present curses has written nothing and the modes are
  // still the operator's: there is nothing to leave.
  if (!painting) return;
  SetMetaEscape(false);
  SetUnderlineCursor(false);
  endwin();
  // endwin parks the cursor on the bottom row; where the kit's screen stays
  // (no alternate screen) the cursor goes back to where the kit had it, so
  // that the operator's next text follows on from there.
  if (!altScreen && havePresented && !tooSmall) {
    tty->WriteAll(TermString("cup", OriginRow() + lastCursor.pos.row,
                             OriginCol() + lastCursor.pos.col));
  }
}

// Takes in everything the terminal holds now, without waiting, however many
// reads that needs; true when any byte came.
bool CursesDevice::Impl::ReadAvailable() {
  std::array<char, 4096> buffer{};
  std::size_t taken = 0;
  while (taken < kReadAtMost) {
    pollfd input{tty->Fd(), POLLIN, 0};
    int ready = poll(&input, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    ssize_t n = read(tty->Fd(), buffer.data(), buffer.size());
    if (n > 0) {
      decoder.Push(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
      lastRead = Clock::now();
      taken += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    // End of input or an error: the terminal has gone, as with a hang-up.
    // The keys read before it still count; the next read finds the end again.
    if (taken > 0) break;
    throw kit::Stopped{SIGHUP};
  }
  return taken > 0;
}

CursesDevice::CursesDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

CursesDevice::~CursesDevice() = default;

void CursesDevice::Present(const kit::Screen& screen, const kit::Cursor& cursor) {
  Impl& d = *impl_;
  const bool resuming = !d.cursesActive;
  d.EnterCurses();
  d.StartPainting();
  d.ApplyResize();
  d.last = screen;
  d.lastCursor = cursor;
  d.havePresented = true;
  if (d.tooSmall) {
    if (resuming) d.DrawNotice();
    return;
  }
  if (d.repaintAsked) {
    d.repaintAsked = false;
    // What another program wrote may have left colours, attributes or a
    // scroll region set, which curses does not know of: they are reset first,
    // to where curses leaves them after every update.
    d.tty->WriteAll(TermString("sgr0") + TermString("op") +
                    TermString("csr", 0, std::max(d.size.rows - 1, 0)));
    clearok(curscr, TRUE);
  }
  d.Draw(screen, cursor);
}

void CursesDevice::RequestFullRepaint() { impl_->repaintAsked = true; }

// An ESC held at the end of what was read is an Esc only when nothing has
// followed it once 50 ms have passed since it was read. Time spent away from
// here (drawing, pausing, a slow terminal) never counts against bytes the
// terminal has already sent: everything waiting is read before the ESC is
// judged, so neither a busy program nor a read that cut a sequence in two
// turns the sequence into an Esc.
kit::KeyCode CursesDevice::WaitKey() {
  Impl& d = *impl_;
  for (;;) {
    d.CheckStop();
    d.ApplyResize();
    if (std::optional<kit::KeyCode> key = d.decoder.Next()) return *key;
    int timeout = -1;
    if (d.decoder.Pending()) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(d.lastRead + kEscDelay - Clock::now());
      if (left.count() <= 0) {
        if (!d.ReadAvailable()) d.decoder.Flush();
        continue;
      }
      timeout = static_cast<int>(left.count());
    }
    if (d.tty->Wait(timeout, true) == WaitResult::kInput) d.ReadAvailable();
  }
}

void CursesDevice::Pause(int milliseconds) {
  Impl& d = *impl_;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    d.CheckStop();
    d.ApplyResize();
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return;
    d.tty->Wait(static_cast<int>(left.count()), false);
  }
}

void CursesDevice::Bell() { beep(); }

bool CursesDevice::SaveScreen() { return impl_->altScreen; }

void CursesDevice::RestoreScreen() { impl_->LeaveCurses(); }

void CursesDevice::ClearConsole() {
  if (isatty(STDOUT_FILENO) == 0) return;
  impl_->LeaveCurses();
  impl_->tty->WriteAll(impl_->clearBytes);
}

// Text for the operator's own screen: the kit's program modes end first,
// so that CR and LF act as they do for any other output.
void CursesDevice::WriteConsole(std::string_view text) {
  impl_->LeaveCurses();
  impl_->tty->WriteAll(text);
}

void CursesDevice::RestoreCursor() {
  Impl& d = *impl_;
  d.LeaveCurses();
  if (d.restoreCursor.empty()) return;
  d.tty->WriteAll(d.restoreCursor);
  d.restoreCursor.clear();
}

OpenResult OpenCursesDevice(std::string_view programName) {
  auto refuse = [](std::string_view message, int code) {
    return OpenResult{nullptr, code, std::string(message)};
  };
  try {
    std::unique_ptr<TtySession> tty = TtySession::Open();
    if (!tty) return refuse(kNoTerminalMessage, kRefusalExit);
    if (!CheckTerminal(tty->Fd())) {
      const std::string note = MissingEntryNote(tty->Fd());
      return refuse(note.empty() ? std::string(kNoTerminalMessage) : std::string(kNoTerminalMessage) + "\n" + note,
                    kRefusalExit);
    }

    const bool utf8 = LocaleIsUtf8();
    auto d = std::make_unique<CursesDevice::Impl>(utf8);
    d->tty = std::move(tty);
    d->utf8 = utf8;
    d->programName = programName;

    // Handlers go in before curses starts, so that it keeps its own off them.
    d->tty->InstallSignalHandlers();

    int outFd = dup(d->tty->Fd());
    int inFd = dup(d->tty->Fd());
    d->out = outFd < 0 ? nullptr : fdopen(outFd, "w");
    d->in = inFd < 0 ? nullptr : fdopen(inFd, "r");
    if (d->out == nullptr || d->in == nullptr) {
      if (d->out != nullptr) std::fclose(d->out); else if (outFd >= 0) close(outFd);
      if (d->in != nullptr) std::fclose(d->in); else if (inFd >= 0) close(inFd);
      return refuse(kNoTerminalMessage, kRefusalExit);
    }
    std::FILE* out = d->out;
    std::FILE* in = d->in;
    d->tty->PushUndo([out, in] {
      std::fclose(out);
      std::fclose(in);
    });

    // The size is checked before curses draws anything, where the kernel knows it.
    std::optional<TermSize> size = d->tty->Size();
    if (size && (size->rows < kit::kScreenRows || size->cols < kit::kScreenCols)) {
      return refuse(kTooSmallMessage, kRefusalExit);
    }
    tcgetattr(d->tty->Fd(), &d->shellModes);
    // The size the terminal reports wins over LINES and COLUMNS left in the
    // environment by an earlier size (eval `resize`); they count only when
    // the terminal reports none. Curses reads the size again each time it
    // comes back to program mode, so it must be told where to look.
    if (size) {
      use_env(FALSE);
      use_tioctl(TRUE);
    }
    errno = 0;
    d->cursesScreen = newterm(nullptr, out, in);
    if (d->cursesScreen == nullptr) {
      if (errno == ENOMEM) return refuse(kNoMemoryMessage, kNoMemoryExit);
      return refuse(kNoTerminalMessage, kRefusalExit);
    }
    CursesDevice::Impl* impl = d.get();
    d->tty->PushUndo([impl] {
      if (!impl->painting) {
        // Curses never wrote: what it holds back for the terminal goes nowhere.
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
          dup2(null, fileno(impl->out));
          close(null);
        }
      } else if (impl->cursesActive) {
        endwin();
      }
      impl->cursesActive = false;
      impl->tty->SetCrashBytes({});
      delscreen(impl->cursesScreen);
    });
    d->size = size.value_or(TermSize{LINES, COLS});
    if (d->size.rows < kit::kScreenRows || d->size.cols < kit::kScreenCols) {
      return refuse(kTooSmallMessage, kRefusalExit);
    }
    if (d->size.rows != LINES || d->size.cols != COLS) {
      if (!MemoryForScreens(d->size)) return refuse(kNoMemoryMessage, kNoMemoryExit);
      if (resize_term(d->size.rows, d->size.cols) == ERR) EndForWantOfMemory();
    }

    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    idlok(stdscr, TRUE);
    scrollok(stdscr, FALSE);

    d->altScreen = HasTermString("smcup") && HasTermString("rmcup");
    d->canHideCursor = HasTermString("civis");
    // A blinking underline (3), as the PC's normal cursor; only where the
    // terminal's own shape can be put back (Se).
    if (HasTermString("Ss") && HasTermString("Se")) {
      d->underlineCursor = TermString("Ss", 3, 0);
      d->ownCursorShape = TermString("Se");
      d->tty->PushUndo([impl] {
        if (impl->underlineSet) impl->tty->WriteAll(impl->ownCursorShape);
        impl->underlineSet = false;
      });
    }
    d->clearBytes = TermString("clear");
    d->SetUpGlyphs();
    // Stock xterm sends Alt as the meta bit, which a UTF-8 locale cannot tell
    // from a typed letter: it is asked for ESC prefixes from the first
    // present on, and its own setting comes back at every ending.
    d->tty->PushUndo([impl] { impl->SetMetaEscape(false); });
    // The cursor's place as the operator left it, for the end: saved before
    // curses sends anything (it holds its output back until the first
    // present), and again by the alternate screen's own switch.
    if (HasTermString("sc") && HasTermString("rc")) {
      d->restoreCursor = TermString("rc");
      d->tty->WriteAll(TermString("sc"));
    }
    // Until the first present the terminal keeps the operator's modes, so a
    // message written before it reads as on any console.
    tcsetattr(d->tty->Fd(), TCSADRAIN, &d->shellModes);
    return OpenResult{std::make_unique<CursesDevice>(std::move(d)), 0, {}};
  } catch (const std::bad_alloc&) {
    return refuse(kNoMemoryMessage, kNoMemoryExit);
  }
}

void EndForWantOfMemory() {
  RestoreTerminalAtOnce();
  // Messages the run has written are the operator's; they go first.
  std::fflush(stdout);
  constexpr std::string_view kPrefix = "\n";
  constexpr std::string_view kSuffix = "\a\n";
  std::array<char, kPrefix.size() + kNoMemoryMessage.size() + kSuffix.size()> line{};
  auto at = std::copy(kPrefix.begin(), kPrefix.end(), line.begin());
  at = std::copy(kNoMemoryMessage.begin(), kNoMemoryMessage.end(), at);
  std::copy(kSuffix.begin(), kSuffix.end(), at);
  const char* bytes = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    ssize_t n = write(STDERR_FILENO, bytes, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes += n;
    left -= static_cast<std::size_t>(n);
  }
  _exit(kNoMemoryExit);
}

void WriteRefusal(std::string_view message) {
  const std::size_t end = std::min(message.find('\n'), message.size());
  std::string line = "\n";
  line += message.substr(0, end);
  line += "\a\n";
  if (end < message.size()) {
    line += message.substr(end + 1);
    line += '\n';
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace term
