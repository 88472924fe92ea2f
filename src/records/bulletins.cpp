// The bulletins: the Top 5 lists by best score and by win percentage, as a plain
// text file and as an ANSI file, for the BBS to show its callers.
//
// A bulletin is built in full and then written whole (records/whole_file.h), so
// the BBS never finds half a bulletin.
#include "records/bulletins.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "records/scorefile.h"
#include "records/standings.h"
#include "records/whole_file.h"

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

}  // namespace

void WritePlainBulletin(const std::string& path) { WriteWholeFile(path, PlainBulletin()); }

void WriteAnsiBulletin(const std::string& path) { WriteWholeFile(path, AnsiBulletin()); }
