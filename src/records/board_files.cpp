// The record files of the current call.
#include "records/board_files.h"

#include "door/session.h"

namespace {

// A file in the board's directory; empty for a drop-file call.
std::string InBoard(const char* name) {
  if (DoorSession.BoardDirectory.empty()) return "";
  return DoorSession.BoardDirectory + "\\" + name;
}

}  // namespace

std::string ScoreFileName() {
  std::string inBoard = InBoard("ZORSCORE.DAT");
  return inBoard.empty() ? "ZORSCORE.DAT" : inBoard;
}

std::string BoardPlainBulletin() { return InBoard("ZORBUL.TXT"); }
std::string BoardAnsiBulletin() { return InBoard("ZORBUL.ANS"); }
std::string BoardStandingsPage() { return InBoard("ZORBUL.HTM"); }
