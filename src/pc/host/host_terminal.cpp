// The sysop's terminal, drawn and read with ncursesw.
#define NCURSES_WIDECHAR 1
#include "pc/host/host_terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <string>
#include <utility>

#include "pc/shapers/cp437.h"
#include "pc/host/host_colors.h"
#include "pc/host/host_keys.h"
#include "pc/host/host_signals.h"

namespace pc {
namespace {

constexpr int kEscapeDelayMs = 25;

// Wide characters need a locale that can encode them. A process started with no
// locale at all gets the C one; the terminal is then almost surely UTF-8.
void ChooseLocale() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

class CursesTerminal : public HostTerminal {
 public:
  CursesTerminal(SCREEN* screen, std::string name);
  ~CursesTerminal() override;

  void Draw(const Cell (&cells)[kScreenRows][kScreenCols], int cursorRow, int cursorCol,
            uint16_t cursorShape) override;
  int KeyDescriptor() const override { return STDIN_FILENO; }
  bool ReadKey(uint16_t& key) override;
  void Suspend() override;
  void Resume() override;

 private:
  void DrawCell(int row, int col, Cell cell);
  void PlaceCursor();
  void RedrawAll();
  bool TooSmall() const { return LINES < kScreenRows || COLS < kScreenCols; }
  void Remember(const Cell (&cells)[kScreenRows][kScreenCols], int cursorRow, int cursorCol,
                uint16_t cursorShape);
  void ShowSizeNotice();
  short PairFor(int foreground, int background);

  SCREEN* screen_;
  std::string name_;  // the program's, for the size notice
  int colors_ = 0;
  short pairs_[16][8] = {};
  short nextPair_ = 1;
  Cell drawn_[kScreenRows][kScreenCols];
  bool drawnValid_ = false;
  int cursorRow_ = 0, cursorCol_ = 0;
  uint16_t cursorShape_ = 0x0607;
  int cursorVisibility_ = -1;  // what curs_set was last given
  bool suspended_ = false;
  int noticeRows_ = 0, noticeCols_ = 0;  // the size the notice was shown for; 0 = not shown
};

CursesTerminal::CursesTerminal(SCREEN* screen, std::string name) : screen_(screen), name_(std::move(name)) {
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  meta(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  set_escdelay(kEscapeDelayMs);
  for (const KeySequence& key : ExtraKeySequences()) {
    if (key_defined(key.sequence.c_str()) == 0) define_key(key.sequence.c_str(), key.keyCode);
  }
  if (has_colors()) {
    start_color();
    colors_ = COLORS;
  }
  erase();
}

CursesTerminal::~CursesTerminal() {
  if (!suspended_) {
    curs_set(1);
    endwin();
  }
  delscreen(screen_);
}

void CursesTerminal::Draw(const Cell (&cells)[kScreenRows][kScreenCols], int cursorRow, int cursorCol,
                          uint16_t cursorShape) {
  if (suspended_) return;
  if (TooSmall()) {
    Remember(cells, cursorRow, cursorCol, cursorShape);
    ShowSizeNotice();
    return;
  }
  if (noticeRows_ != 0) {
    noticeRows_ = noticeCols_ = 0;
    erase();
    drawnValid_ = false;  // the notice covered everything
  }
  int rows = std::min(LINES, kScreenRows);
  int cols = std::min(COLS, kScreenCols);
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      const Cell& cell = cells[r][c];
      bool changed = !drawnValid_ || cell.ch != drawn_[r][c].ch || cell.attr != drawn_[r][c].attr;
      drawn_[r][c] = cell;
      if (changed && r < rows && c < cols) DrawCell(r, c, cell);
    }
  }
  drawnValid_ = true;
  cursorRow_ = cursorRow;
  cursorCol_ = cursorCol;
  cursorShape_ = cursorShape;
  PlaceCursor();
  refresh();
}

bool CursesTerminal::ReadKey(uint16_t& key) {
  if (suspended_) return false;
  for (;;) {
    wint_t ch;
    int kind = get_wch(&ch);
    if (kind == ERR) return false;
    if (kind == KEY_CODE_YES && ch == KEY_RESIZE) {
      RedrawAll();
      continue;
    }
    if (DecodeCursesKey(static_cast<int>(ch), kind == KEY_CODE_YES, key)) return true;
  }
}

void CursesTerminal::Suspend() {
  if (suspended_) return;
  def_prog_mode();
  curs_set(1);
  endwin();
  suspended_ = true;
}

void CursesTerminal::Resume() {
  if (!suspended_) return;
  suspended_ = false;
  reset_prog_mode();
  cursorVisibility_ = -1;
  clearok(stdscr, TRUE);  // whatever the shell left is repainted
  PlaceCursor();
  refresh();
}

void CursesTerminal::DrawCell(int row, int col, Cell cell) {
  CellStyle style = StyleForAttribute(cell.attr, colors_);
  attr_t attrs = A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  if (style.blink) attrs |= A_BLINK;
  if (style.reverse) attrs |= A_REVERSE;
  short pair = colors_ ? PairFor(style.foreground, style.background) : 0;
  wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), L'\0'};
  cchar_t cc;
  setcchar(&cc, glyph, attrs, pair, nullptr);
  mvadd_wch(row, col, &cc);  // the bottom-right corner reports ERR but is drawn
}

void CursesTerminal::PlaceCursor() {
  int row = std::clamp(cursorRow_, 0, std::max(0, std::min(LINES, kScreenRows) - 1));
  int col = std::clamp(cursorCol_, 0, std::max(0, std::min(COLS, kScreenCols) - 1));
  move(row, col);
  int start = (cursorShape_ >> 8) & 0x1F;
  int end = cursorShape_ & 0x1F;
  int visibility = 1;
  if (cursorShape_ & 0x2000)
    visibility = 0;
  else if (end - start >= 4)
    visibility = 2;  // a block cursor
  if (visibility == cursorVisibility_) return;
  curs_set(visibility);
  cursorVisibility_ = visibility;
}

// After a resize: everything is drawn again from the copy of the last screen (or
// the notice, while the terminal is too small).
void CursesTerminal::RedrawAll() {
  if (!drawnValid_) return;
  erase();
  noticeRows_ = noticeCols_ = 0;  // erased: a notice still needed is shown again
  Cell cells[kScreenRows][kScreenCols];
  std::copy(&drawn_[0][0], &drawn_[0][0] + kScreenRows * kScreenCols, &cells[0][0]);
  drawnValid_ = false;
  Draw(cells, cursorRow_, cursorCol_, cursorShape_);
}

// While the terminal is too small the screen is kept, not drawn, so that it can
// be drawn whole once the terminal is big enough again.
void CursesTerminal::Remember(const Cell (&cells)[kScreenRows][kScreenCols], int cursorRow, int cursorCol,
                              uint16_t cursorShape) {
  std::copy(&cells[0][0], &cells[0][0] + kScreenRows * kScreenCols, &drawn_[0][0]);
  drawnValid_ = true;
  cursorRow_ = cursorRow;
  cursorCol_ = cursorCol;
  cursorShape_ = cursorShape;
}

// Says on the terminal why the door's screen is not there, once per size.
void CursesTerminal::ShowSizeNotice() {
  if (noticeRows_ == LINES && noticeCols_ == COLS) return;
  noticeRows_ = LINES;
  noticeCols_ = COLS;
  char text[80];
  std::snprintf(text, sizeof text, "%s needs %dx%d; this terminal is %dx%d", name_.c_str(), kScreenCols,
                kScreenRows, COLS, LINES);
  attrset(A_NORMAL);
  erase();
  mvaddnstr(0, 0, text, std::max(COLS, 1));
  refresh();
}

// Colour pairs are made as combinations are first used (pair 0 is the terminal's
// own default colours, which need not be grey on black); when a terminal has run
// out of pairs, pair 0 stands in.
short CursesTerminal::PairFor(int foreground, int background) {
  short& pair = pairs_[foreground & 15][background & 7];
  if (pair != 0) return pair;
  if (nextPair_ >= COLOR_PAIRS) return 0;
  init_pair(nextPair_, static_cast<short>(foreground), static_cast<short>(background));
  pair = nextPair_++;
  return pair;
}

}  // namespace

std::unique_ptr<HostTerminal> HostTerminal::Open(const std::string& name) {
  if (!isatty(STDOUT_FILENO)) return nullptr;
  ChooseLocale();
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (!screen) return nullptr;
  set_term(screen);
  WakeOnResize();
  return std::make_unique<CursesTerminal>(screen, name);
}

}  // namespace pc
