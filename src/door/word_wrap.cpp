// WRAPWORD: erases the word being typed from the end of a full chat line and
// prints it again at the start of the next.
#include "door/word_wrap.h"

#include "door/chat_state.h"
#include "door/console/output.h"
#include "door/session.h"

void WrapWord() {
  ChatStateData& c = ChatState;
  if (c.wordPos <= 0) c.wordPos = 1;
  StoreInWord(c.wordPos, ' ');
  for (int i = 1; i < c.wordPos; ++i) DoorPrint("\b \b");
  if (c.wordPos != 1) {
    size_t end = c.wordBuffer.find_last_not_of(' ');
    std::string word = c.wordBuffer.substr(0, end == std::string::npos ? 0 : end + 1);
    DoorPrint(DoorSession.CrLf);
    DoorPrint(word);
    ++DoorSession.LineCount;
  }
  c.columnCount = static_cast<int16_t>(c.wordPos - 1);
  c.wordPos = 0;
  c.wordBuffer.assign(kChatWordSize, ' ');
}
