// The standings page. Inline CSS only (no scripts, nothing fetched from
// elsewhere), a viewport for phones, names in UTF-8 and escaped for HTML.
#include "records/standings_page.h"

#include <algorithm>
#include <cstdio>

#include "pc/services/clock.h"
#include "pc/shapers/cp437.h"
#include "pc/shapers/utf8_codec.h"
#include "records/scorefile.h"
#include "records/standings_model.h"
#include "records/whole_file.h"

namespace {

constexpr size_t kTableRows = kTopCount;

constexpr char kStyle[] =
    "body{margin:0 auto;max-width:46em;padding:.5em;font-family:sans-serif;background:#000;color:#ddd}"
    "h1{color:#f55;text-align:center;margin:.3em 0}"
    "p.board{color:#5ff;text-align:center;font-size:1.2em;margin:.2em 0}"
    "h2{color:#ff5;font-size:1.1em;margin:1em 0 .3em}"
    "table{width:100%;border-collapse:collapse;table-layout:fixed}"
    "th{background:#aaa;color:#000;font-weight:normal;padding:.2em .15em}"
    "td{padding:.2em .15em .2em .35em;color:#0aa;text-align:right;white-space:nowrap}"
    "th.rank{width:2.4em}th.count{width:3.1em}th.pct{width:3.3em}th.score{width:3.7em}"
    "td.name{text-align:left;color:#5ff;white-space:normal;overflow-wrap:anywhere}"
    "p.written{color:#888;font-size:.9em;text-align:center}"
    "@media (max-width:30em){body{font-size:14px;padding:.3em}th,td{font-size:.9em}}";

// Text of code page 437 as HTML: every byte as the character a PC shows for it,
// the few that HTML gives a meaning escaped.
std::string HtmlText(const std::string& text) {
  std::string out;
  for (char byte : text) {
    switch (byte) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += pc::Utf8Of(pc::Cp437ToUnicode(static_cast<uint8_t>(byte)));
    }
  }
  return out;
}

std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string Cell(const std::string& text, const char* cls = nullptr) {
  std::string open = cls ? std::string("<td class=\"") + cls + "\">" : "<td>";
  return open + text + "</td>";
}

// The win ratio the percentage list is ordered by, won / (won + lost + tied),
// rounded half up to three decimals: ".600" for 3 won, 0 lost, 2 tied. (The
// door's screens show "1.000" for any caller without losses; the page shows the
// ratio, so that its numbers fall as its list goes down.)
std::string TrueRatioText(const PlayerRecord& entry) {
  int64_t games = int64_t{entry.won} + entry.lost + entry.tied;
  if (games <= 0 || entry.won <= 0) return ".000";
  int64_t thousandths = (int64_t{entry.won} * 2000 + games) / (2 * games);
  if (thousandths >= 1000) return "1.000";
  char text[8];
  std::snprintf(text, sizeof text, ".%03d", static_cast<int>(thousandths));
  return text;
}

std::string TableRow(size_t rank, const PlayerRecord& entry) {
  return "<tr>" + Cell(std::to_string(rank)) + Cell(HtmlText(WithoutTrailingBlanks(entry.name)), "name") +
         Cell(std::to_string(entry.won)) + Cell(std::to_string(entry.lost)) + Cell(std::to_string(entry.tied)) +
         Cell(TrueRatioText(entry)) + Cell(std::to_string(entry.hiScore)) + "</tr>\n";
}

// One titled table of the first rows of an order.
std::string Section(const Standings& standings, StandingsOrder order, const std::string& id,
                    const std::string& title) {
  std::string text = "<h2 id=\"" + id + "-title\">" + title + "</h2>\n<table id=\"" + id +
                     "\" aria-labelledby=\"" + id + "-title\">\n" +
                     "<thead><tr><th class=\"rank\">Rank</th><th>Name</th><th class=\"count\">Won</th>"
                     "<th class=\"count\">Lost</th><th class=\"count\">Tied</th><th class=\"pct\">Win %</th>"
                     "<th class=\"score\">High score</th></tr></thead>\n<tbody>\n";
  size_t rows = std::min(kTableRows, standings.Count());
  for (size_t i = 0; i < rows; ++i) text += TableRow(i + 1, standings.Entry(order, i));
  return text + "</tbody>\n</table>\n";
}

// Minutes since 1970 of a date and time (days from the civil calendar).
int64_t MinutesOf(const pc::DosDateTime& t) {
  int64_t y = t.month <= 2 ? t.year - 1 : t.year;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yearOfEra = y - era * 400;
  int64_t dayOfYear = (153 * (t.month + (t.month > 2 ? -3 : 9)) + 2) / 5 + t.day - 1;
  int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  int64_t days = era * 146097 + dayOfEra - 719468;
  return (days * 24 + t.hour) * 60 + t.minute;
}

// The local time of writing with its offset from UTC, which names its zone:
// "2026-12-25 03:14 UTC+01:00" ("UTC" alone where local time is UTC).
std::string LocalTimeText() {
  pc::DosDateTime now = pc::DosLocalNow();
  int64_t offset = MinutesOf(now) - MinutesOf(pc::DosUtcNow());
  offset = (offset >= 0 ? offset + 7 : offset - 7) / 15 * 15;  // the two readings may straddle a minute
  char zone[16] = "UTC";
  if (offset != 0) {
    int64_t size = offset < 0 ? -offset : offset;
    std::snprintf(zone, sizeof zone, "UTC%c%02d:%02d", offset < 0 ? '-' : '+', static_cast<int>(size / 60),
                  static_cast<int>(size % 60));
  }
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d %s", now.year, now.month, now.day, now.hour,
                now.minute, zone);
  return text;
}

// The id of each table's element on the page.
std::string SectionId(StandingsOrder order) {
  return order == StandingsOrder::kByHiScore ? "hiscores" : "percentages";
}

}  // namespace

std::string StandingsPageText(const Standings& standings, const std::string& boardName,
                              const std::string& writtenAt) {
  std::string board = HtmlText(boardName);
  std::string text =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>ZORBELLA standings - " + board + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n"
      "<h1>ZORBELLA</h1>\n<p class=\"board\">" + board + "</p>\n";
  for (const StandingsTable& table : kStandingsTables) {
    text += Section(standings, table.order, SectionId(table.order), TopTitle(table));
  }
  return text + "<p class=\"written\">Written <time>" + writtenAt + "</time></p>\n</body>\n</html>\n";
}


void WriteStandingsPage(const std::string& path, const std::string& boardName, const Standings& standings) {
  WriteWholeFile(path, StandingsPageText(standings, boardName, LocalTimeText()));
}
