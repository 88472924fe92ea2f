// The record files of a call.
#include "records/board_files.h"

namespace {

// A file in the board's directory; empty for a drop-file call.
std::string InBoard(const std::string& boardDirectory, const char* name) {
  if (boardDirectory.empty()) return "";
  return boardDirectory + "\\" + name;
}

}  // namespace

std::string ScoreFileNameIn(const std::string& boardDirectory) {
  std::string inBoard = InBoard(boardDirectory, "ZORSCORE.DAT");
  return inBoard.empty() ? "ZORSCORE.DAT" : inBoard;
}

std::string BoardPlainBulletin(const std::string& boardDirectory) { return InBoard(boardDirectory, "ZORBUL.TXT"); }
std::string BoardAnsiBulletin(const std::string& boardDirectory) { return InBoard(boardDirectory, "ZORBUL.ANS"); }
std::string BoardStandingsPage(const std::string& boardDirectory) { return InBoard(boardDirectory, "ZORBUL.HTM"); }
