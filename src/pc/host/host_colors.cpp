// PC colours to curses colours.
#include "pc/host/host_colors.h"

namespace pc {
namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) in curses
// numbers (black, red, green, yellow, blue, magenta, cyan, white).
constexpr int kCursesColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

CellStyle StyleForAttribute(uint8_t attr, int colors) {
  CellStyle style;
  int foreground = attr & 0x0F;
  int background = (attr >> 4) & 0x07;
  bool bright = foreground & 0x08;
  style.blink = attr & 0x80;
  if (colors < 8) {
    style.bold = bright;
    style.reverse = background != 0;
    return style;
  }
  style.background = kCursesColor[background];
  style.foreground = kCursesColor[foreground & 0x07];
  if (bright && colors >= 16)
    style.foreground += 8;
  else
    style.bold = bright;
  return style;
}

}  // namespace pc
