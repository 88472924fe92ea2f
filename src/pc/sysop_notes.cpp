// The sysop's notes: kept, and handed to the writer main installs.
#include "pc/sysop_notes.h"

namespace pc {
namespace {

std::vector<std::string>& Notes() {
  static std::vector<std::string> notes;
  return notes;
}

SysopNoteWriter& Writer() {
  static SysopNoteWriter writer = nullptr;
  return writer;
}

}  // namespace

void NoteForSysop(const std::string& line) {
  Notes().push_back(line);
  if (Writer()) Writer()(line);
}

const std::vector<std::string>& SysopNotesWritten() { return Notes(); }

void ClearSysopNotes() { Notes().clear(); }

void SetSysopNoteWriter(SysopNoteWriter writer) { Writer() = writer; }

}  // namespace pc
