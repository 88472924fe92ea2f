// The standings page. Inline CSS only (no scripts, nothing fetched from
// elsewhere), a viewport for phones, names in UTF-8 and escaped for HTML.
#include "records/standings_page.h"

#include <algorithm>
#include <cstdio>

#include "pc/services/clock.h"
#include "pc/hardware/cp437.h"
#include "pc/shapers/utf8_codec.h"
#include "records/scorefile.h"
#include "records/standings.h"
#include "records/standings_model.h"
#include "records/whole_file.h"

namespace {

constexpr size_t kTableRows = kTopCount;

constexpr char kStyle[] =
    "body{margin:0 auto;max-width:46em;padding:.5em;font-family:sans-serif;background:#000;color:#ddd}"
    "h1{color:#f55;text-align:center;margin:.3em 0}"
    "p.board{color:#5ff;text-align:center;font-size:1.2em;margin:.2em 0}"
    "h2{color:#ff5;font-size:1.1em;margin:1em 0 .3em}"
    "table{width:100%;border-collapse:collapse}"
    "th{background:#aaa;color:#000;font-weight:normal;padding:.2em .3em}"
    "td{padding:.2em .3em;color:#0aa;text-align:right}"
    "td.name{text-align:left;color:#5ff}"
    "p.written{color:#888;font-size:.9em;text-align:center}";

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

std::string WithoutLeadingBlanks(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

std::string Cell(const std::string& text, const char* cls = nullptr) {
  std::string open = cls ? std::string("<td class=\"") + cls + "\">" : "<td>";
  return open + text + "</td>";
}

std::string TableRow(size_t rank, const PlayerRecord& entry) {
  return "<tr>" + Cell(std::to_string(rank)) + Cell(HtmlText(WithoutTrailingBlanks(entry.name)), "name") +
         Cell(std::to_string(entry.won)) + Cell(std::to_string(entry.lost)) + Cell(std::to_string(entry.tied)) +
         Cell(WithoutLeadingBlanks(WinPctText(entry))) + Cell(std::to_string(entry.hiScore)) + "</tr>\n";
}

// One titled table of the first rows of an order.
std::string Section(const Standings& standings, StandingsOrder order, const std::string& id,
                    const std::string& title) {
  std::string text = "<h2 id=\"" + id + "-title\">" + title + "</h2>\n<table id=\"" + id +
                     "\" aria-labelledby=\"" + id + "-title\">\n" +
                     "<thead><tr><th>Rank</th><th>Name</th><th>Won</th><th>Lost</th><th>Tied</th>"
                     "<th>Win %</th><th>High score</th></tr></thead>\n<tbody>\n";
  size_t rows = std::min(kTableRows, standings.Count());
  for (size_t i = 0; i < rows; ++i) text += TableRow(i + 1, standings.Entry(order, i));
  return text + "</tbody>\n</table>\n";
}

std::string LocalTimeText() {
  pc::DosDateTime now = pc::DosLocalNow();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", now.year, now.month, now.day, now.hour,
                now.minute);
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

std::string StandingsPageText(const std::string& boardName, const std::string& writtenAt) {
  return StandingsPageText(Standings::Load(), boardName, writtenAt);
}

void WriteStandingsPage(const std::string& path, const std::string& boardName, const Standings& standings) {
  WriteWholeFile(path, StandingsPageText(standings, boardName, LocalTimeText()));
}

void WriteStandingsPage(const std::string& path, const std::string& boardName) {
  WriteStandingsPage(path, boardName, Standings::Load());
}
