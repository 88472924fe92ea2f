// The league's standings built as one score file of the shown boards, so that
// the board's standings model, bulletins and page rank and show it unchanged.
#include "league/league_standings.h"

#include <ctime>

#include "records/bulletins.h"
#include "records/scorefile.h"
#include "records/standings_page.h"

namespace league {

namespace {

constexpr size_t kNameSize = 25;

void AppendInt16(std::string& bytes, int32_t value) {
  auto bits = static_cast<uint16_t>(static_cast<int16_t>(value));
  bytes.push_back(static_cast<char>(bits & 0xFF));
  bytes.push_back(static_cast<char>(bits >> 8));
}

bool IsNone(const std::string& path) { return path.empty() || path == "NONE"; }

}  // namespace

std::string LeagueName(std::string_view recordName, std::string_view tag) {
  size_t end = recordName.find_last_not_of(' ');
  std::string_view name = end == std::string_view::npos ? std::string_view() : recordName.substr(0, end + 1);
  size_t room = kNameSize - 1 - tag.size();
  if (name.size() > room) name = name.substr(0, room);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string shown = std::string(name) + "@" + std::string(tag);
  shown.resize(kNameSize, ' ');
  return shown;
}

std::string LeagueRecordBytes(const LeagueState& state, const Registry& registry) {
  size_t players = 0;
  for (const auto& [tag, board] : state.Boards())
    if (state.Shown(board, registry)) players += board.snapshot.rows.size();
  std::string bytes;
  bytes.reserve(players * kPlayerRecordSize);
  for (const auto& [tag, board] : state.Boards()) {
    if (!state.Shown(board, registry)) continue;
    for (const SnapshotRow& row : board.snapshot.rows) {
      bytes += LeagueName(row.name, tag);
      for (int32_t count : {row.won, row.lost, row.tied, row.best}) AppendInt16(bytes, count);
    }
  }
  return bytes;
}

Standings LeagueStandings(const LeagueState& state, const Registry& registry) {
  return Standings(LeagueRecordBytes(state, registry));
}

int64_t OldestHeard(const LeagueState& state, const Registry& registry) {
  int64_t oldest = 0;
  for (const auto& [tag, board] : state.Boards())
    if (state.Shown(board, registry) && (oldest == 0 || board.lastHeard < oldest)) oldest = board.lastHeard;
  return oldest;
}

std::string DateOf(int64_t seconds) {
  std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  gmtime_r(&time, &parts);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
  return text;
}

std::string LeagueHeading(const LeagueState& state, const Registry& registry) {
  return state.League() + " league as of " + DateOf(OldestHeard(state, registry));
}

void WriteLeagueFiles(const LeagueFiles& files, const LeagueState& state, const Registry& registry) {
  Standings standings = LeagueStandings(state, registry);
  if (!IsNone(files.plainBulletin)) WritePlainBulletin(files.plainBulletin, standings);
  if (!IsNone(files.ansiBulletin)) WriteAnsiBulletin(files.ansiBulletin, standings);
  if (!IsNone(files.page)) WriteStandingsPage(files.page, LeagueHeading(state, registry), standings);
}

}  // namespace league
