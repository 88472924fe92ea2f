// Printing the players for the sysop's tools, in an order of the standings model.
#include "tools/score_listing.h"

#include <cstdio>

#include "text/json_text.h"
#include "pc/shapers/utf8_codec.h"
#include "records/scorefile.h"

namespace tools {
namespace {

// One player of the list: his place in the order, his record and its number.
struct Listed {
  size_t rank;
  PlayerRecord record;
  size_t number;
};

// The win percentage as a number for scripts: " .750" is 0.750.
std::string PctNumber(const PlayerRecord& record) {
  std::string text = WinPctText(record);
  if (text[0] == ' ') text[0] = '0';
  return text;
}

std::string CsvField(const std::string& text) {
  std::string out = "\"";
  for (char ch : text) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return out + "\"";
}

// The name filled with blanks to 25 characters (not bytes), for the table.
std::string PaddedName(const PlayerRecord& record) {
  std::string name = ShownName(record.name);
  size_t length = NameKey(record.name).size();
  return name + std::string(length < 25 ? 25 - length : 0, ' ');
}

std::string TableLine(const Listed& p) {
  const PlayerRecord& record = p.record;
  char numbers[80];
  std::snprintf(numbers, sizeof numbers, " %5d %5d %5d  %5s %8d  %6zu\n", record.won, record.lost, record.tied,
                WinPctText(record).c_str(), record.hiScore, p.number);
  char rankText[32];
  std::snprintf(rankText, sizeof rankText, "%4zu  ", p.rank);
  return rankText + PaddedName(record) + numbers;
}

std::string JsonLine(const Listed& p) {
  const PlayerRecord& r = p.record;
  return "  {\"rank\": " + std::to_string(p.rank) + ", \"name\": " + text::JsonString(ShownName(r.name)) +
         ", \"won\": " + std::to_string(r.won) + ", \"lost\": " + std::to_string(r.lost) +
         ", \"tied\": " + std::to_string(r.tied) + ", \"pct\": " + PctNumber(r) +
         ", \"hiscore\": " + std::to_string(r.hiScore) + ", \"record\": " + std::to_string(p.number) + "}";
}

std::string CsvLine(const Listed& p) {
  const PlayerRecord& r = p.record;
  return std::to_string(p.rank) + "," + CsvField(ShownName(r.name)) + "," + std::to_string(r.won) + "," +
         std::to_string(r.lost) + "," + std::to_string(r.tied) + "," + PctNumber(r) + "," +
         std::to_string(r.hiScore) + "," + std::to_string(p.number) + "\n";
}

Listed At(const Standings& standings, StandingsOrder order, size_t place) {
  return {place + 1, standings.Entry(order, place), static_cast<size_t>(standings.RecordNumber(order, place)) + 1};
}

}  // namespace

std::string Listing(const Standings& standings, StandingsOrder order, ListFormat format) {
  size_t count = standings.Count();
  std::string text;
  switch (format) {
    case ListFormat::kJson:
      text = "[";
      for (size_t i = 0; i < count; ++i) text += (i == 0 ? "\n" : ",\n") + JsonLine(At(standings, order, i));
      return text + (count == 0 ? "]\n" : "\n]\n");
    case ListFormat::kCsv:
      text = "rank,name,won,lost,tied,pct,hiscore,record\n";
      for (size_t i = 0; i < count; ++i) text += CsvLine(At(standings, order, i));
      return text;
    case ListFormat::kTable:
      break;
  }
  text = "Rank  Name                        Won  Lost  Tied    Pct  HiScore  Record\n";
  for (size_t i = 0; i < count; ++i) text += TableLine(At(standings, order, i));
  return text;
}

std::string ShownName(std::string_view storedName) { return pc::ShownUtf8OfCp437(NameKey(storedName)); }

std::string StoredNameOf(const std::string& typed) {
  pc::Utf8Decoder decoder;
  std::vector<uint8_t> bytes;
  for (char ch : typed) decoder.Take(static_cast<uint8_t>(ch), bytes);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace tools
