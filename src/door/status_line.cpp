// STATUS: the sysop's two status rows, 24 and 25, in one of three views. They are
// written with the video BIOS only; the caller never sees them.
#include "door/status_line.h"

#include <string>

#include "door/console/local.h"
#include "door/time_of_day.h"
#include "door/session.h"
#include "text/control_marks.h"
#include "door/sysop_keys.h"
#include "pc/services/video.h"

namespace {

constexpr uint8_t kStatusAttr = 0x70;  // black on light grey
constexpr size_t kHeadWidth = 11;      // node, speed and their brackets: columns 1-11
constexpr size_t kNameWidth = 30;      // the caller's name: columns 12-41

// A number as BASIC prints it: a leading blank when not negative.
std::string Num(int32_t value) {
  std::string digits = std::to_string(value);
  return value < 0 ? digits : " " + digits;
}

// Right-aligned in width columns; a wider number keeps all its digits.
std::string RightAligned(int32_t value, size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() >= width) return digits;
  return std::string(width - digits.size(), ' ') + digits;
}

// Left-aligned in exactly width columns: padded with blanks, or cut.
std::string Padded(const std::string& text, size_t width) {
  if (text.size() >= width) return text.substr(0, width);
  return text + std::string(width - text.size(), ' ');
}

void StandardView(std::string& top, std::string& bottom) {
  const DoorSessionData& s = DoorSession;
  std::string speed = s.LocalMode == 1 ? "Local" : RightAligned(s.ConnectSpeed, 5);
  std::string head = RightAligned(s.NodeNumber, 2) + " (" + speed + ") ";
  // A node or speed wider than its columns takes its room from the name field, so
  // the two clocks keep their columns (the minute refresh writes at column 75).
  size_t nameWidth = head.size() > kHeadWidth + kNameWidth ? 0 : kHeadWidth + kNameWidth - head.size();
  // Between the name and the clocks, what the door chose to read, if it chose.
  top = head + Padded(text::ControlsAsQuestionMarks(s.FullName), nameWidth) + " " + Padded(s.DropFileNote, 25) + s.StartClock + "  " +
        s.ClockText;
  bottom = " " + s.LastDateOn + "  TO =" + Num(s.TimesOn) + "    Level =" + Num(s.SecurityLevel) +
           "    U =" + Num(s.Uploads) + "    D =" + Num(s.Downloads) + "      [End]=Keys";
}

void KeysView(std::string& top, std::string& bottom) {
  std::array<std::string, 2> rows = SysopKeysView();
  top = rows[0];
  bottom = rows[1];
}

void DetailsView(std::string& top, std::string& bottom) {
  const DoorSessionData& s = DoorSession;
  top = " " + Padded(s.City, 29) + "   Home : " + s.HomePhone + "   Bus : " + s.BusinessPhone;
  bottom = " Pwrd : " + Padded(std::string(s.Password.size(), '*'), 12) +
           "     Subscription : " + s.ExpireDate + "       Page :" + Num(s.PageLength);
}

}  // namespace

// Modes 2 (keys) and 4 (details); any other mode draws the standard view.
void StatusLine(int16_t mode) {
  DoorSession.ClockText = ClockNow();
  uint16_t cursor = LocalGetCursor();
  pc::BiosScrollUp(0, 23, 0, 24, 79, kStatusAttr);

  std::string top;
  std::string bottom;
  if (mode == 2) {
    KeysView(top, bottom);
  } else if (mode == 4) {
    DetailsView(top, bottom);
  } else {
    StandardView(top, bottom);
  }
  LocalSetCursor(23 << 8);
  LocalWriteRaw(top);
  LocalSetCursor(24 << 8);
  LocalWriteRaw(bottom);

  DoorSession.StatusClockOn = (mode == 2 || mode == 4) ? 0 : 1;
  LocalSetCursor(cursor);
}
