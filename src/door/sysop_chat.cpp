// DOCHAT: the sysop's chat with the caller, word-wrapped at 76 columns, and the
// sysop's DOS shell. The time either takes is given back to the caller.
#include "door/sysop_chat.h"

#include "door/carrier.h"
#include "door/chat_state.h"
#include "door/console/input.h"
#include "door/console/local.h"
#include "door/console/output.h"
#include "door/door_state.h"
#include "door/current_drive.h"
#include "door/time_of_day.h"
#include "door/serial/serial.h"
#include "door/session.h"
#include "text/control_marks.h"
#include "door/status_line.h"
#include "door/time_credit.h"
#include "door/word_wrap.h"
#include "pc/services/dos.h"

ChatStateData ChatState;

namespace {

constexpr int16_t kWrapWidth = 76;

bool EndsChat(int16_t key) { return key == kKeyEsc || key == kKeyCtrlX; }

// A chat goes on while the caller is there and the sysop's terminal is; a
// terminal that went away ends it as the sysop's Esc would.
bool ChatGoesOn() {
  WatchCarrier();
  return LocalConsolePresent();
}

bool IsChatCharacter(int16_t key) {
  return (key >= 32 && key <= 255) || key == kKeyBackspace || key == kKeyEnter;
}

void TakeSysopKeys() {
  if (LocalKeyPeek() == 0) return;
  DoorColor("\x1b[0;1;32m");
  while (LocalKeyPeek() != 0) {
    ChatState.lastKey = DoorInkey();
    if (EndsChat(ChatState.lastKey)) return;
    if (IsChatCharacter(ChatState.lastKey)) ChatChar(ChatState.lastKey);
  }
}

void TakeCallerBytes() {
  if (DoorSession.LocalMode != 0 || ComRxEmpty() != 0) return;
  DoorColor("\x1b[0;1;37m");
  while (ComRxEmpty() == 0) {
    ChatState.lastKey = ComGetChar();
    if (IsChatCharacter(ChatState.lastKey)) ChatChar(ChatState.lastKey);
  }
}

}  // namespace

void ResetChatState() { ChatState = ChatStateData{}; }

void StoreInWord(int16_t place, int16_t ch) {
  if (place < 1 || place > kChatWordSize) return;
  ChatState.wordBuffer[place - 1] = static_cast<char>(ch);
}

void SysopChat() {
  ChatStateData& c = ChatState;
  c.savedPaging = DoorSession.PagingOn;
  c.wordBuffer.assign(kChatWordSize, ' ');
  DoorSession.InChat = 1;
  c.wrapWidth = kWrapWidth;
  c.columnCount = 0;
  c.wordPos = 0;
  DoorSession.PagingOn = 0;
  TimeCredit(1);

  DoorColor("\x1b[0;1;36m");
  DoorWrite("\r\n\r\nHi, This is " + text::ControlsAsQuestionMarks(DoorSession.SysopName) + "\r\n", 1, 1);

  c.lastKey = 0;
  while (!EndsChat(c.lastKey) && ChatGoesOn()) {
    TakeSysopKeys();
    TakeCallerBytes();
  }

  DoorSession.InChat = 0;
  DoorSession.LastKeyTime = GetTime();
  TimeCredit(0);
  DoorColor("\x1b[0;1;33m");
  DoorSession.PagingOn = c.savedPaging;
  c.wordBuffer.assign(kChatWordSize, ' ');
}

void ChatChar(int16_t key) {
  ChatStateData& c = ChatState;
  bool erase = key == kKeyBackspace || key == kKeyDelete;
  if (c.wrapWidth != 0) {
    if (key == ' ') {
      c.wordBuffer.assign(kChatWordSize, ' ');
      c.wordPos = 1;
      if (c.columnCount >= c.wrapWidth) {
        // A space at the end of a full line becomes the line end.
        c.wordPos = 0;
        key = kKeyEnter;
        c.columnCount = 0;
      }
    } else if (c.wordPos != 0 && !erase) {
      StoreInWord(c.wordPos, key);
      ++c.wordPos;
    }
  }
  if (erase && DoorSession.InChat != 0 && c.columnCount > 0) {
    DoorBackspace(1);
    --c.columnCount;
    if (c.wordPos > 0) --c.wordPos;
  }
  if (!erase) {
    if (c.wrapWidth != 0 && c.columnCount >= c.wrapWidth) {
      if (c.wordPos == 0) {
        StoreInWord(1, key);
        c.wordPos = 2;
      }
      WrapWord();
    } else {
      DoorPrint(std::string(1, static_cast<char>(key)));
    }
    ++c.columnCount;
  }
  if (key == kKeyEnter) {
    DoorPrint("\n");
    c.columnCount = 0;
    c.wordPos = 0;
    MorePrompt();
  }
}

void DosShell() {
  TimeCredit(1);
  DoorWrite("\r\n\r\n" + text::ControlsAsQuestionMarks(DoorSession.SysopName) + " Has Exited To Dos, Please Wait ...", 1, 1);
  std::string directory = GetCurrentDir();
  pc::DosRunShell();
  WatchCarrier();
  // When the directory could not be read before, the shell's directory stays.
  if (!directory.empty()) SetCurrentDir(directory);
  LocalClearScreen();
  StatusLine(0);
  DoorSession.LastKeyTime = GetTime();
  TimeCredit(0);
  DoorWrite("\r\nI'm Back!", 1, 1);
}
