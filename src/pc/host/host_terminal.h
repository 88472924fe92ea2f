// The sysop's terminal: the video memory drawn with ncursesw, and the terminal's
// keys decoded into PC scan codes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pc/services/video.h"

namespace pc {

class HostTerminal {
 public:
  // Opens the terminal on standard input/output; nullptr when standard output is
  // not a terminal (the local screen then exists in memory only). name: the
  // program's, as the notice of a terminal too small for the screen says it.
  static std::unique_ptr<HostTerminal> Open(const std::string& name);

  virtual ~HostTerminal() = default;

  // Draws the cells that changed since the last call, and the cursor.
  virtual void Draw(const Cell (&cells)[kScreenRows][kScreenCols], int cursorRow, int cursorCol,
                    uint16_t cursorShape) = 0;

  // The descriptor that becomes readable when a key arrives.
  virtual int KeyDescriptor() const = 0;

  // Takes one decoded key if one is ready (scan x 256 + ASCII); never waits.
  virtual bool ReadKey(uint16_t& key) = 0;

  // Hands the terminal back in its normal mode (for the shell) and takes it again.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
};

}  // namespace pc
