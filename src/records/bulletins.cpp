// The bulletins: the Top 5 lists by best score and by win percentage, as a plain
// text file and as an ANSI file, for the BBS to show its callers.
//
// A bulletin is built in full, written to a file of this program's own beside it
// and then put in the old one's place, so the BBS never finds half a bulletin and
// nodes leaving at once never share a file: when writing fails (a full disk) the
// old bulletin stays as it was. A bulletin that is a link stays one, and the new
// file keeps the old one's permissions. Where the door may not create files in
// the bulletin's directory, the bulletin is rewritten in place.
#include "records/bulletins.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "game/zorbella.h"
#include "pc/dosfile.h"
#include "pc/program.h"
#include "records/scorefile.h"
#include "records/standings.h"

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr char kEsc[] = "\x1b";
constexpr char kHeader[] =
    "      Player Name                Won    Lost    Tie     Pct   HiScore ";
constexpr char kHiScoreTitle[] = "Top 5 HiScores";
constexpr char kWinPctTitle[] = "Top 5 W/L Percentages";
constexpr size_t kTableLines = 5;

std::string Blanks(size_t n) { return std::string(n, ' '); }

std::string CentredTitle(std::string_view title) {
  return Blanks((80 - title.size()) / 2) + std::string(title);
}

// Five lines: the first five entries of PlayerTable, then empty lines.
std::string TableRows() {
  size_t rows = std::min(kTableLines, PlayerTable.size());
  std::string text;
  for (size_t i = 0; i < rows; ++i) {
    text += Blanks(6);
    for (const std::string& piece : StandingsRowPieces(static_cast<int16_t>(i + 1), PlayerTable[i])) {
      text += piece;
    }
    text += kLineEnd;
  }
  for (size_t i = rows; i < kTableLines; ++i) text += kLineEnd;
  return text;
}

std::string PlainSection(std::string_view title) {
  std::string rule = Blanks(5) + std::string(70, '-') + kLineEnd;
  return CentredTitle(title) + kLineEnd + rule + Blanks(5) + kHeader + kLineEnd + rule + TableRows();
}

std::string AnsiSection(std::string_view title) {
  return std::string(kEsc) + "[0;1;33m" + CentredTitle(title) + kLineEnd + Blanks(5) + kEsc +
         "[0;30;47m" + kHeader + kLineEnd + kEsc + "[0;36m" + TableRows();
}

std::string Shades(std::string_view order) {
  std::string bar;
  for (char shade : order) bar += std::string(10, shade);
  return bar;
}

std::string PlainBulletin() {
  std::string text = std::string("\x0c") + kLineEnd;
  text += Blanks(5) + "------------------------------ ZORBELLA ------------------------------" + kLineEnd;
  text += kLineEnd;
  LoadAllPlayers();
  SortByHiScore();
  text += PlainSection(kHiScoreTitle);
  SortByWinPct();
  text += std::string(kLineEnd) + kLineEnd + PlainSection(kWinPctTitle);
  return text;
}

std::string AnsiBulletin() {
  std::string text = std::string(kEsc) + "[2J";
  text += Blanks(5) + kEsc + "[0;1;31m" + Shades("\xb0\xb1\xb2") + kEsc + "[0;1;36m ZORBELLA " + kEsc +
          "[0;1;31m" + Shades("\xb2\xb1\xb0") + kLineEnd;
  text += kLineEnd;
  LoadAllPlayers();
  SortByHiScore();
  text += AnsiSection(kHiScoreTitle);
  SortByWinPct();
  text += std::string(kLineEnd) + kLineEnd + AnsiSection(kWinPctTitle);
  return text;
}

// Drops what a failed write left behind: the file is deleted while its handle
// still holds it, then closed. The first error is the one reported.
void DiscardTemporary(int handle, const std::string& name) {
  try {
    pc::DosDelete(name);
  } catch (const pc::RuntimeError&) {
  }
  pc::DosClose(handle);
}

// Writes text over the file at path in place: for a bulletin directory where the
// door may write the bulletins but create no file.
void RewriteFile(const std::string& path, const std::string& text) {
  int handle = pc::DosCreate(path);
  try {
    pc::DosWrite(handle, text);
  } catch (const pc::RuntimeError&) {
    pc::DosClose(handle);
    throw;
  }
  pc::DosClose(handle);
}

// Replaces the file at path with text, all or nothing: the text goes whole into a
// file of this program's own beside it, which then takes the old one's place.
void ReplaceFile(const std::string& path, const std::string& text) {
  std::string temporary;
  int handle = -1;
  try {
    handle = pc::DosCreateUnique(path, temporary);
  } catch (const pc::RuntimeError& error) {
    if (error.number != pc::kErrPermissionDenied) throw;
    RewriteFile(path, text);
    return;
  }
  try {
    pc::DosWrite(handle, text);
    pc::DosCommit(handle);
    pc::DosReplace(handle, path);
  } catch (const pc::RuntimeError&) {
    DiscardTemporary(handle, temporary);
    throw;
  }
  pc::DosClose(handle);
}

}  // namespace

void WritePlainBulletin() { ReplaceFile(plainBulletinPath, PlainBulletin()); }

void WriteAnsiBulletin() { ReplaceFile(ansiBulletinPath, AnsiBulletin()); }
