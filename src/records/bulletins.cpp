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
#include "records/standings_model.h"
#include "records/whole_file.h"

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr char kEsc[] = "\x1b";
constexpr size_t kTableLines = kTopCount;

std::string Blanks(size_t n) { return std::string(n, ' '); }

std::string CentredTitle(std::string_view title) {
  return Blanks((80 - title.size()) / 2) + std::string(title);
}

// The Top lines of one order: its first entries, then empty lines.
std::string TableRows(const Standings& standings, StandingsOrder order) {
  size_t rows = std::min(kTableLines, standings.Count());
  std::string text;
  for (size_t i = 0; i < rows; ++i) {
    text += Blanks(6);
    for (const std::string& piece : StandingsRowPieces(static_cast<int16_t>(i + 1), standings.Entry(order, i))) {
      text += piece;
    }
    text += kLineEnd;
  }
  for (size_t i = rows; i < kTableLines; ++i) text += kLineEnd;
  return text;
}

std::string PlainSection(const Standings& standings, const StandingsTable& table) {
  std::string rule = Blanks(5) + std::string(70, '-') + kLineEnd;
  return CentredTitle(TopTitle(table)) + kLineEnd + rule + Blanks(5) + kStandingsHeader + kLineEnd + rule +
         TableRows(standings, table.order);
}

std::string AnsiSection(const Standings& standings, const StandingsTable& table) {
  return std::string(kEsc) + "[0;1;33m" + CentredTitle(TopTitle(table)) + kLineEnd + Blanks(5) + kEsc +
         "[0;30;47m" + kStandingsHeader + kLineEnd + kEsc + "[0;36m" + TableRows(standings, table.order);
}

// The sections of every table, two empty lines between them.
std::string Sections(const Standings& standings,
                     std::string (*section)(const Standings&, const StandingsTable&)) {
  std::string text;
  for (const StandingsTable& table : kStandingsTables) {
    if (!text.empty()) text += std::string(kLineEnd) + kLineEnd;
    text += section(standings, table);
  }
  return text;
}

std::string Shades(std::string_view order, size_t each) {
  std::string bar;
  for (char shade : order) bar += std::string(each, shade);
  return bar;
}

// The banner is 70 columns with the title in its middle (at least 3 columns of
// bar each side): 30 columns each side of the game's own name.
constexpr size_t kBannerWidth = 70;

size_t BarWidth(const std::string& title) {
  size_t used = title.size() + 2;
  return used + 6 > kBannerWidth ? 3 : (kBannerWidth - used) / 2;
}

std::string PlainBulletin(const Standings& standings, const std::string& title) {
  std::string bar(BarWidth(title), '-');
  std::string text = std::string("\x0c") + kLineEnd;
  text += Blanks(5) + bar + " " + title + " " + bar + kLineEnd;
  text += kLineEnd;
  return text + Sections(standings, PlainSection);
}

std::string AnsiBulletin(const Standings& standings, const std::string& title) {
  size_t shade = BarWidth(title) / 3;
  std::string text = std::string(kEsc) + "[2J";
  text += Blanks(5) + kEsc + "[0;1;31m" + Shades("\xb0\xb1\xb2", shade) + kEsc + "[0;1;36m " + title + " " + kEsc +
          "[0;1;31m" + Shades("\xb2\xb1\xb0", shade) + kLineEnd;
  text += kLineEnd;
  return text + Sections(standings, AnsiSection);
}

}  // namespace

void WritePlainBulletin(const std::string& path, const Standings& standings, const std::string& title) {
  WriteWholeFile(path, PlainBulletin(standings, title));
}

void WriteAnsiBulletin(const std::string& path, const Standings& standings, const std::string& title) {
  WriteWholeFile(path, AnsiBulletin(standings, title));
}
