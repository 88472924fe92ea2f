// Ranking and printing the players for the sysop's tools.
#include "tools/score_listing.h"

#include <cstdio>

#include "text/json_text.h"
#include "pc/shapers/utf8_codec.h"
#include "records/scorefile.h"
#include "records/standings.h"

namespace tools {
namespace {

PlayerRecord AsPlayerRecord(const StoredRecord& record) {
  return PlayerRecord{record.name, record.won, record.lost, record.tied, record.hiScore};
}

bool SameFields(const StoredRecord& a, const StoredRecord& b) {
  return a.name == b.name && a.won == b.won && a.lost == b.lost && a.tied == b.tied && a.hiScore == b.hiScore;
}

// The ranked record with the number of the record it came from: the first one
// with the same bytes not given yet (records alike in every byte are alike).
StoredRecord Numbered(const PlayerRecord& ranked, const std::vector<StoredRecord>& records, std::vector<bool>& given) {
  StoredRecord record{ranked.name, ranked.won, ranked.lost, ranked.tied, ranked.hiScore};
  for (size_t i = 0; i < records.size(); ++i) {
    if (given[i] || !SameFields(records[i], record)) continue;
    given[i] = true;
    record.number = records[i].number;
    break;
  }
  return record;
}

bool IsControl(char ch) { return static_cast<unsigned char>(ch) < 32 || ch == 127; }

// The win percentage as a number for scripts: " .750" is 0.750.
std::string PctNumber(const StoredRecord& record) {
  std::string text = WinPctText(AsPlayerRecord(record));
  if (text[0] == ' ') text[0] = '0';
  return text;
}

std::string CsvField(const std::string& text) {
  std::string out = "\"";
  for (char ch : text) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return out + "\"";
}

// The name filled with blanks to 25 characters (not bytes), for the table.
std::string PaddedName(const StoredRecord& record) {
  std::string name = ShownName(record);
  size_t length = TrimmedName(record).size();
  return name + std::string(length < 25 ? 25 - length : 0, ' ');
}

std::string TableLine(size_t rank, const StoredRecord& record) {
  char numbers[80];
  std::snprintf(numbers, sizeof numbers, " %5d %5d %5d  %5s %8d  %6zu\n", record.won, record.lost, record.tied,
                WinPctText(AsPlayerRecord(record)).c_str(), record.hiScore, record.number);
  char rankText[32];
  std::snprintf(rankText, sizeof rankText, "%4zu  ", rank);
  return rankText + PaddedName(record) + numbers;
}

std::string Table(const std::vector<StoredRecord>& ranked) {
  std::string text = "Rank  Name                        Won  Lost  Tied    Pct  HiScore  Record\n";
  for (size_t i = 0; i < ranked.size(); ++i) text += TableLine(i + 1, ranked[i]);
  return text;
}

std::string Json(const std::vector<StoredRecord>& ranked) {
  std::string text = "[";
  for (size_t i = 0; i < ranked.size(); ++i) {
    const StoredRecord& r = ranked[i];
    text += std::string(i == 0 ? "\n" : ",\n") + "  {\"rank\": " + std::to_string(i + 1) +
            ", \"name\": " + text::JsonString(ShownName(r)) + ", \"won\": " + std::to_string(r.won) +
            ", \"lost\": " + std::to_string(r.lost) + ", \"tied\": " + std::to_string(r.tied) +
            ", \"pct\": " + PctNumber(r) + ", \"hiscore\": " + std::to_string(r.hiScore) +
            ", \"record\": " + std::to_string(r.number) + "}";
  }
  return text + (ranked.empty() ? "]\n" : "\n]\n");
}

std::string Csv(const std::vector<StoredRecord>& ranked) {
  std::string text = "rank,name,won,lost,tied,pct,hiscore,record\n";
  for (size_t i = 0; i < ranked.size(); ++i) {
    const StoredRecord& r = ranked[i];
    text += std::to_string(i + 1) + "," + CsvField(ShownName(r)) + "," + std::to_string(r.won) + "," +
            std::to_string(r.lost) + "," + std::to_string(r.tied) + "," + PctNumber(r) + "," +
            std::to_string(r.hiScore) + "," + std::to_string(r.number) + "\n";
  }
  return text;
}

}  // namespace

std::vector<StoredRecord> Ranked(const std::vector<StoredRecord>& records, ListOrder order) {
  PlayerTable.clear();
  for (const StoredRecord& record : records) PlayerTable.push_back(AsPlayerRecord(record));
  recordCount = static_cast<int16_t>(PlayerTable.size());
  SortByHiScore();
  if (order == ListOrder::kByWins) SortByWinPct();
  std::vector<StoredRecord> ranked;
  std::vector<bool> given(records.size(), false);
  for (const PlayerRecord& record : PlayerTable) ranked.push_back(Numbered(record, records, given));
  return ranked;
}

std::string Listing(const std::vector<StoredRecord>& ranked, ListFormat format) {
  switch (format) {
    case ListFormat::kJson:
      return Json(ranked);
    case ListFormat::kCsv:
      return Csv(ranked);
    case ListFormat::kTable:
      break;
  }
  return Table(ranked);
}

std::string ShownName(const StoredRecord& record) { return pc::ShownUtf8OfCp437(TrimmedName(record)); }

std::string StoredNameOf(const std::string& typed) {
  pc::Utf8Decoder decoder;
  std::vector<uint8_t> bytes;
  for (char ch : typed) decoder.Take(static_cast<uint8_t>(ch), bytes);
  return std::string(bytes.begin(), bytes.end());
}

bool HasControlCharacters(const std::string& name) {
  for (char ch : name)
    if (IsControl(ch)) return true;
  return false;
}

}  // namespace tools
