// DOS direct console output through the ANSI.SYS-style interpreter.
#include "pc/services/console.h"

#include <algorithm>

#include "pc/services/service_machine.h"

namespace pc {
namespace {

constexpr uint8_t kBel = 7;
constexpr uint8_t kBs = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kLf = 10;
constexpr uint8_t kCr = 13;
constexpr uint8_t kEsc = 27;

constexpr int kTabWidth = 8;
constexpr int kMaxNumber = 9999;

// ANSI colour numbers (red = 1, blue = 4) to the PC's (blue = 1, red = 4).
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool IsDigit(uint8_t ch) { return ch >= '0' && ch <= '9'; }
bool IsFinal(uint8_t ch) { return ch >= 0x40 && ch <= 0x7E; }

}  // namespace

void DosConsoleOut(uint8_t ch) {
  ServiceMachine& m = ServiceMachine::Current();
  m.Enter(false);
  m.console.Write(m.video, ch);
  m.ScreenChanged();
}

uint8_t AnsiConsole::Attribute() const {
  int fg = foreground_;
  int bg = background_;
  if (reverse_) std::swap(fg, bg);
  if (bold_) fg |= 0x08;
  if (concealed_) fg = bg;
  int attr = (bg << 4) | fg;
  if (blink_) attr |= 0x80;
  return static_cast<uint8_t>(attr);
}

void AnsiConsole::Write(VideoMemory& screen, uint8_t ch) {
  switch (state_) {
    case State::kText:
      WriteText(screen, ch);
      return;
    case State::kEscape:
      if (ch == '[') {
        StartSequence();
        return;
      }
      // ESC followed by anything else is no sequence: the ESC is dropped.
      state_ = State::kText;
      WriteText(screen, ch);
      return;
    case State::kParameters:
      Collect(screen, ch);
      return;
  }
}

void AnsiConsole::WriteText(VideoMemory& screen, uint8_t ch) {
  switch (ch) {
    case kEsc:
      state_ = State::kEscape;
      return;
    case kBel:
      return;
    case kBs:
      if (screen.col > 0) --screen.col;
      return;
    case kCr:
      screen.col = 0;
      return;
    case kLf:
      if (screen.row < kScreenRows - 1)
        ++screen.row;
      else
        screen.ScrollUp(1, 0, 0, kScreenRows - 1, kScreenCols - 1, Attribute());
      return;
    case kTab: {
      uint8_t attr = Attribute();
      do {
        screen.Put(' ', attr);
        screen.Advance(attr);
      } while (screen.col % kTabWidth != 0);
      return;
    }
    default: {
      uint8_t attr = Attribute();
      screen.Put(ch, attr);
      screen.Advance(attr);
      return;
    }
  }
}

void AnsiConsole::StartSequence() {
  state_ = State::kParameters;
  paramCount_ = 0;
  paramStarted_ = false;
  std::fill(std::begin(params_), std::end(params_), 0);
}

// Parameters are decimal numbers separated by ';'. A control byte inside a
// sequence breaks it off and takes effect as itself; other bytes that are
// neither digits nor a final letter (a '?' or '=' marker) are skipped.
void AnsiConsole::Collect(VideoMemory& screen, uint8_t ch) {
  if (IsDigit(ch)) {
    if (paramCount_ < kMaxParameters) {
      if (!paramStarted_) {
        ++paramCount_;
        paramStarted_ = true;
      }
      int& p = params_[paramCount_ - 1];
      p = std::min(p * 10 + (ch - '0'), kMaxNumber);
    }
    return;
  }
  if (ch == ';') {
    if (!paramStarted_ && paramCount_ < kMaxParameters) ++paramCount_;  // empty parameter
    paramStarted_ = false;
    return;
  }
  if (ch < 0x20) {
    state_ = State::kText;
    WriteText(screen, ch);
    return;
  }
  if (IsFinal(ch)) {
    state_ = State::kText;
    Execute(screen, ch);
  }
}

int AnsiConsole::Parameter(int index, int fallback) const {
  if (index >= paramCount_) return fallback;
  return params_[index] == 0 ? fallback : params_[index];
}

void AnsiConsole::Execute(VideoMemory& screen, uint8_t command) {
  switch (command) {
    case 'H':
    case 'f':
      screen.MoveCursor(Parameter(0, 1) - 1, Parameter(1, 1) - 1);
      return;
    case 'A':
      screen.MoveCursor(screen.row - Parameter(0, 1), screen.col);
      return;
    case 'B':
      screen.MoveCursor(screen.row + Parameter(0, 1), screen.col);
      return;
    case 'C':
      screen.MoveCursor(screen.row, screen.col + Parameter(0, 1));
      return;
    case 'D':
      screen.MoveCursor(screen.row, screen.col - Parameter(0, 1));
      return;
    case 'J':
      EraseDisplay(screen);
      return;
    case 'K':
      EraseLine(screen);
      return;
    case 'm':
      SetGraphicsRendition();
      return;
    case 's':
      savedRow_ = screen.row;
      savedCol_ = screen.col;
      return;
    case 'u':
      screen.MoveCursor(savedRow_, savedCol_);
      return;
    default:
      return;  // a sequence this console does not know changes nothing
  }
}

void AnsiConsole::EraseDisplay(VideoMemory& screen) {
  int mode = Parameter(0, 0);
  uint8_t attr = Attribute();
  int lastRow = kScreenRows - 1;
  int lastCol = kScreenCols - 1;
  if (mode == 2) {
    screen.Clear(0, 0, lastRow, lastCol, attr);
    screen.MoveCursor(0, 0);
    return;
  }
  if (mode == 0) {
    screen.Clear(screen.row, screen.col, screen.row, lastCol, attr);
    if (screen.row < lastRow) screen.Clear(screen.row + 1, 0, lastRow, lastCol, attr);
    return;
  }
  if (mode == 1) {
    if (screen.row > 0) screen.Clear(0, 0, screen.row - 1, lastCol, attr);
    screen.Clear(screen.row, 0, screen.row, screen.col, attr);
  }
}

void AnsiConsole::EraseLine(VideoMemory& screen) {
  int mode = Parameter(0, 0);
  uint8_t attr = Attribute();
  int lastCol = kScreenCols - 1;
  if (mode == 0) screen.Clear(screen.row, screen.col, screen.row, lastCol, attr);
  if (mode == 1) screen.Clear(screen.row, 0, screen.row, screen.col, attr);
  if (mode == 2) screen.Clear(screen.row, 0, screen.row, lastCol, attr);
}

// ESC [ m with no parameter is the same as ESC [ 0 m.
void AnsiConsole::SetGraphicsRendition() {
  int count = std::max(paramCount_, 1);
  for (int i = 0; i < count; ++i) {
    int p = i < paramCount_ ? params_[i] : 0;
    if (p == 0) {
      foreground_ = 7;
      background_ = 0;
      bold_ = blink_ = reverse_ = concealed_ = false;
    } else if (p == 1) {
      bold_ = true;
    } else if (p == 5 || p == 6) {
      blink_ = true;
    } else if (p == 7) {
      reverse_ = true;
    } else if (p == 8) {
      concealed_ = true;
    } else if (p == 22) {
      bold_ = false;
    } else if (p == 25) {
      blink_ = false;
    } else if (p == 27) {
      reverse_ = false;
    } else if (p == 28) {
      concealed_ = false;
    } else if (p >= 30 && p <= 37) {
      foreground_ = kAnsiToPc[p - 30];
    } else if (p == 39) {
      foreground_ = 7;
    } else if (p >= 40 && p <= 47) {
      background_ = kAnsiToPc[p - 40];
    } else if (p == 49) {
      background_ = 0;
    }
  }
}

}  // namespace pc
