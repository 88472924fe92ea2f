// The console's ANSI.SYS-style interpreter: plain bytes become glyphs at the
// cursor, control bytes and ESC [ sequences move the cursor, erase and colour.
#pragma once

#include <cstdint>

#include "pc/hardware/video_memory.h"

namespace pc {

class AnsiConsole {
 public:
  // Interprets one byte over the screen.
  void Write(VideoMemory& screen, uint8_t ch);

  // The attribute new text gets (PC form: blink, background, bright, foreground).
  uint8_t Attribute() const;

 private:
  enum class State { kText, kEscape, kParameters };
  static constexpr int kMaxParameters = 16;

  void WriteText(VideoMemory& screen, uint8_t ch);
  void Collect(VideoMemory& screen, uint8_t ch);
  void Execute(VideoMemory& screen, uint8_t command);
  int Parameter(int index, int fallback) const;
  void SetGraphicsRendition();
  void EraseDisplay(VideoMemory& screen);
  void EraseLine(VideoMemory& screen);
  void StartSequence();

  State state_ = State::kText;
  int params_[kMaxParameters] = {};
  int paramCount_ = 0;
  bool paramStarted_ = false;

  int foreground_ = 7;  // PC colour numbers 0-7
  int background_ = 0;
  bool bold_ = false;
  bool blink_ = false;
  bool reverse_ = false;
  bool concealed_ = false;

  int savedRow_ = 0;
  int savedCol_ = 0;
};

}  // namespace pc
