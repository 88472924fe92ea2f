// The state of a sysop chat, shared by DOCHAT and WRAPWORD.
#pragma once

#include <cstdint>
#include <string>

constexpr int kChatWordSize = 90;

struct ChatStateData {
  int16_t wrapWidth = 0;    // a character typed at this count or beyond wraps
  int16_t columnCount = 0;  // characters counted on the current line
  int16_t wordPos = 0;      // 0 = no word being collected, else the next 1-based place
  std::string wordBuffer = std::string(kChatWordSize, ' ');
  int16_t savedPaging = 0;
  int16_t lastKey = 0;
};

extern ChatStateData ChatState;

// Puts a character at a 1-based place of the word buffer; places past its end are
// ignored.
void StoreInWord(int16_t place, int16_t ch);
