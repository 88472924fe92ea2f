// The sysop's notes, kept until the host writes them, and the screen as text.
#include "pc/services/sysop_notes.h"

#include "pc/hardware/board.h"
#include "pc/services/screen_text.h"

namespace pc {
namespace {

std::vector<std::string>& Notes() {
  static std::vector<std::string> notes;
  return notes;
}

}  // namespace

void NoteForSysop(const std::string& line) { Notes().push_back(line); }

const std::vector<std::string>& SysopNotesWritten() { return Notes(); }

std::vector<std::string> TakeSysopNotes() {
  std::vector<std::string> notes;
  notes.swap(Notes());
  return notes;
}

void ClearSysopNotes() { Notes().clear(); }

std::vector<std::string> LocalScreenLines() { return ScreenReportLines(Board::Current().video); }

}  // namespace pc
