// Door output: the local half always runs first, through the DOS console so that
// the ANSI sequences the caller gets also colour the sysop's screen; the caller's
// copy follows in one send while LocalMode reads 0.
#include "door/console/output.h"

#include <string>

#include "door/console/input.h"
#include "door/console/local.h"
#include "door/door_state.h"
#include "door/serial/serial.h"
#include "door/session.h"
#include "pc/services/console.h"
#include "pc/services/video.h"

namespace {

// Rows 1-23 (0-22 for the BIOS) are the output window; 24 and 25 hold the status line.
constexpr int kLastWindowRow = 22;
constexpr int kLastCol = 79;
constexpr uint8_t kBlankAttr = 7;

int16_t* localFlag = nullptr;

// True when output also goes to the caller. Before the flag is bound nothing is sent.
bool SendsToCaller() { return localFlag != nullptr && *localFlag == 0; }

// Keeps the cursor out of the status rows: a cursor on row 24 or below scrolls the
// output window up one line and continues at the start of its last row.
void KeepCursorInWindow() {
  int row = 0;
  int col = 0;
  pc::BiosGetCursor(row, col);
  if (row <= kLastWindowRow) return;
  pc::BiosScrollUp(1, 0, 0, kLastWindowRow, kLastCol, kBlankAttr);
  pc::BiosSetCursor(kLastWindowRow, 0);
}

// The caller's cursor sequence: ESC [ row ; column H, without leading zeros.
std::string PositionSequence(int16_t row, int16_t col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

}  // namespace

void ResetOutputState() { localFlag = nullptr; }

void BindLocalFlag(int16_t* localMode) { localFlag = localMode; }

void LocalPrint(std::string_view text) {
  for (char ch : text) {
    KeepCursorInWindow();
    pc::DosConsoleOut(static_cast<uint8_t>(ch));
  }
  if (!text.empty()) KeepCursorInWindow();
}

void DoorPrint(std::string_view text) {
  LocalPrint(text);
  if (SendsToCaller()) ComPutString(text);
}

void DoorLocate(int16_t row, int16_t col) {
  // The video BIOS takes the position as one byte each.
  pc::BiosSetCursor(static_cast<uint8_t>(row - 1), static_cast<uint8_t>(col - 1));
  if (SendsToCaller()) ComPutString(PositionSequence(row, col));
}

void DoorPrintAt(int16_t row, int16_t col, std::string_view text) {
  DoorLocate(row, col);
  DoorPrint(text);
}

void DoorClearEol() { DoorPrint("\x1b[K"); }

void DoorColor(std::string_view ansi) {
  if (DoorSession.AnsiMode == 0) return;
  DoorPrint(ansi);
}

void DoorBackspace(int16_t n) {
  std::string text;
  for (int i = 0; i < (n > 1 ? n : 1); ++i) text += "\b \b";
  DoorPrint(text);
}

void DoorCls() {
  LocalClearWindow();
  if (!SendsToCaller()) return;
  if (DoorSession.AnsiMode != 0) {
    ComPutString(DoorSession.AnsiClearText);
  } else {
    ComPutChar(12);
  }
}

void DoorWrite(std::string_view text, int16_t beep, int16_t newline) {
  DoorPrint(text);
  if (newline == 1) DoorNewLine(1);
  if (beep == 1 && SendsToCaller()) ComPutChar(7);
}

void DoorNewLine(int16_t n) {
  // Counted in a wider integer so that the most negative count, like any count
  // below 1, gives one line end instead of wrapping round to 32767 more.
  int left = n;
  do {
    DoorPrint(DoorSession.CrLf);
    MorePrompt();
    --left;
  } while (left > 0);
}
