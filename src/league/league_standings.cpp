// The league's standings built as one score file of the shown boards, so that
// the board's standings model, bulletins and page rank and show it unchanged.
#include "league/league_standings.h"

#include <algorithm>
#include <ctime>

#include "league/packet_text.h"
#include "records/bulletins.h"
#include "records/scorefile.h"
#include "records/standings_files.h"
#include "records/standings_page.h"

namespace league {

namespace {

// LeagueName pads every name to this width, so the records built here line up with the board's own
// fixed-size ones.
constexpr size_t kNameSize = kPlayerNameLength;

bool IsNone(const std::string& path) { return path.empty() || path == kNoStandingsFile; }

// A row's count as the record's 16 bits hold it.
int16_t Int16Of(int32_t count) { return static_cast<int16_t>(count); }

// A board's records named for the league (the rows' counts as 16-bit values).
std::string BoardRecords(const Snapshot& snapshot) {
  // Uses only the snapshot's rows and tag; WithBoard relies on this when it fills in just those
  // two.
  std::string bytes;
  bytes.reserve(snapshot.rows.size() * kPlayerRecordSize);
  for (const SnapshotRow& row : snapshot.rows) {
    // The narrowing to 16 bits keeps the value of a count in 0-32767; Offer quarantines a snapshot
    // with a count outside that range, so such rows are not shown.
    bytes += PlayerRecordBytes(PlayerRecord{LeagueName(row.name, snapshot.tag), Int16Of(row.won), Int16Of(row.lost),
                                            Int16Of(row.tied), Int16Of(row.best)});
  }
  return bytes;
}

}  // namespace

std::string LeagueName(std::string_view recordName, std::string_view tag) {
  // A name of blanks only gives npos here and is treated as empty, so it shows as "@TAG".
  size_t end = recordName.find_last_not_of(' ');
  std::string_view name = end == std::string_view::npos ? std::string_view() : recordName.substr(0, end + 1);
  // The 1 is the "@". With 25 bytes a three-letter tag leaves 21 for the name and the longest tag
  // IsTag allows, 8, leaves 16. The subtraction is unsigned, so a tag must not be longer than
  // kNameSize - 1.
  size_t room = kNameSize - 1 - tag.size();
  // The cut may fall just after a blank inside the name, so blanks are trimmed again below to keep
  // "@" next to the last letter.
  if (name.size() > room) name = name.substr(0, room);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string shown = std::string(name) + "@" + std::string(tag);
  // Blanks fill the field to its full width; a shorter name would shift the fields behind it in
  // the record.
  shown.resize(kNameSize, ' ');
  return shown;
}

std::string LeagueRecordBytes(const LeagueState& state, const Registry& registry) {
  std::string bytes;
  // The map iterates in tag order, which fixes each player's record number in the combined list.
  for (const auto& [tag, board] : state.Boards())
    if (state.Shown(board, registry)) bytes += BoardRecords(board.snapshot);
  return bytes;
}

Standings LeagueStandings(const LeagueState& state, const Registry& registry) {
  return Standings(LeagueRecordBytes(state, registry));
}

int64_t OldestHeard(const LeagueState& state, const Registry& registry) {
  // 0 stands for "none found yet" during the search as well as for the result when no board is
  // shown.
  int64_t oldest = 0;
  for (const auto& [tag, board] : state.Boards())
    if (state.Shown(board, registry) && (oldest == 0 || board.lastHeard < oldest)) oldest = board.lastHeard;
  return oldest;
}

std::string DateOf(int64_t seconds) {
  std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  // UTC rather than local time, so that members in different time zones print the same date for
  // the same second.
  gmtime_r(&time, &parts);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
  return text;
}

std::string LeagueHeading(const LeagueState& state, const Registry& registry) {
  // With no board shown the time is 0 and the date reads 1970-01-01.
  return state.League() + " league as of " + DateOf(OldestHeard(state, registry));
}

std::string LeagueTitle(const std::string& league) { return league + " league"; }

void WriteLeagueFiles(const LeagueFiles& files, const LeagueState& state, const Registry& registry) {
  // The heading, which holds the date, goes to the page only; the bulletins get their banner from
  // the league's name.
  WriteLeagueFiles(files, LeagueStandings(state, registry), LeagueHeading(state, registry), state.League());
}

void WriteLeagueFiles(const LeagueFiles& files, const Standings& standings, const std::string& heading,
                      const std::string& league) {
  // Each output is decided by itself, so one may be switched off without affecting the others.
  if (!IsNone(files.plainBulletin)) WritePlainBulletin(files.plainBulletin, standings, LeagueTitle(league));
  if (!IsNone(files.ansiBulletin)) WriteAnsiBulletin(files.ansiBulletin, standings, LeagueTitle(league));
  if (!IsNone(files.page)) WriteStandingsPage(files.page, heading, standings);
}

namespace {

// The records of a board that are among its first kTopCount in either order, in file order.
std::string TopRecordsOf(const std::string& records) {
  // Ranks the board on its own, collects the record numbers of its leading places in each table
  // and copies those records out.
  Standings standings(records);
  std::vector<int32_t> numbers;
  for (const StandingsTable& table : kStandingsTables)
    for (size_t place = 0; place < standings.Count() && place < static_cast<size_t>(kTopCount); ++place)
      numbers.push_back(standings.RecordNumber(table.order, place));
  // A player high in more than one table is collected more than once. Sorting and removing repeats
  // turns 4, 0, 2, 0, 4 into 0, 2, 4, which also keeps the records in the relative order they have
  // in the file.
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  std::string top;
  // A record number times the record size is its byte offset: record 2 starts at byte 66 with
  // 33-byte records.
  for (int32_t number : numbers) top += records.substr(static_cast<size_t>(number) * kPlayerRecordSize, kPlayerRecordSize);
  return top;
}

}  // namespace

TopCandidates LeagueTopCandidates(const LeagueState& state, const Registry& registry) {
  TopCandidates candidates;
  // The records get their league names before TopRecordsOf ranks them, so the choice is made on
  // the same bytes that CandidateStandings ranks later.
  for (const auto& [tag, board] : state.Boards())
    if (state.Shown(board, registry))
      candidates.boards.push_back({tag, board.lastHeard, TopRecordsOf(BoardRecords(board.snapshot))});
  return candidates;
}

// "TAG LASTHEARD COUNT" and the count's records in hex on the next line, per board.
std::string TopCandidatesText(const TopCandidates& candidates) {
  // A board without records still gets its second line, left empty, with a count of 0;
  // ReadTopCandidates accepts that pair.
  std::string text = "ZORBELLA-TOP 1\n";
  for (const TopCandidates::Board& board : candidates.boards)
    text += board.tag + " " + std::to_string(board.lastHeard) + " " +
            std::to_string(board.records.size() / kPlayerRecordSize) + "\n" + HexOf(board.records) + "\n";
  return text;
}

// Undoes TopCandidatesText. On false the list may already hold the boards read before the bad
// line, so a caller must not use it.
bool ReadTopCandidates(std::string_view text, TopCandidates& candidates) {
  candidates = TopCandidates{};
  LineReader lines(text);
  std::string_view line;
  if (!lines.Next(line) || line != "ZORBELLA-TOP 1") return false;
  while (lines.Next(line)) {
    auto words = Words(line);
    std::string_view hex;
    if (words.size() != 3 || !IsTag(words[0]) || !lines.Next(hex)) return false;
    // The limit is the largest int64_t, so the cast below cannot turn the time negative.
    auto heard = Unsigned(words[1], 0x7FFFFFFFFFFFFFFFull);
    // Room for kTopCount records from each of two orders with no player in both. A list in which
    // WithBoard put a larger whole board would not read back.
    auto count = Unsigned(words[2], 2 * kTopCount);
    auto records = BytesOfHex(hex);
    // The count must agree with the bytes decoded, so the records can be cut at fixed offsets
    // without a partial one at the end.
    if (!heard || !count || !records || records->size() != *count * kPlayerRecordSize) return false;
    candidates.boards.push_back({std::string(words[0]), static_cast<int64_t>(*heard), *records});
  }
  // The loop also ends at a last line without its LF; AtEnd tells that apart from a complete text.
  return lines.AtEnd();
}

TopCandidates WithBoard(TopCandidates candidates, const std::string& tag, std::string_view recordBytes,
                        int64_t heard, bool shown) {
  auto& boards = candidates.boards;
  // The old entry goes first, whether or not the board is shown, so a tag never appears twice and
  // a hidden board disappears.
  boards.erase(std::remove_if(boards.begin(), boards.end(), [&](const auto& board) { return board.tag == tag; }),
               boards.end());
  if (!shown) return candidates;
  // BoardRecords reads only the tag and the rows, so the other fields are left blank or 0.
  Snapshot own{"", tag, 0, 0, "", RowsOfRecords(recordBytes)};
  // Inserting before the first greater tag keeps tag order: B goes between A and C, and a tag
  // greater than the rest goes to the end. The list passed in must already be in that order.
  auto at = std::find_if(boards.begin(), boards.end(), [&](const auto& board) { return board.tag > tag; });
  boards.insert(at, {tag, heard, BoardRecords(own)});
  return candidates;
}

Standings CandidateStandings(const TopCandidates& candidates) {
  // Joined in list order, as LeagueRecordBytes joins whole boards, so players keep the same
  // relative order as in the full league.
  std::string bytes;
  for (const TopCandidates::Board& board : candidates.boards) bytes += board.records;
  return Standings(std::move(bytes));
}

std::string CandidatesHeading(const std::string& league, const TopCandidates& candidates) {
  // The same search as OldestHeard, over the candidates, which hold shown boards only.
  int64_t oldest = 0;
  for (const TopCandidates::Board& board : candidates.boards)
    if (oldest == 0 || board.lastHeard < oldest) oldest = board.lastHeard;
  return league + " league as of " + DateOf(oldest);
}

}  // namespace league
