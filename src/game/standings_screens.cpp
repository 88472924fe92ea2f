// The standings screens: PlayerTable ranked by best score and by win ratio, and
// the Top 5 and all-players screens.
#include "game/standings_screens.h"

#include <algorithm>

#include "door/console/input.h"
#include "door/console/output.h"
#include "door/console/screen_basics.h"
#include "door/session.h"

namespace {

constexpr char kEmptyFileText[] = "Data file is empty...";
constexpr int16_t kPageRows = 15;
// The rows the two Top lists' titles stand on.
constexpr std::array<int16_t, kStandingsTables.size()> kTopTitleRows = {3, 13};

constexpr char kTitleColor[] = "\x1b[0;1;33m";
constexpr char kHeaderColor[] = "\x1b[0;30;47m";
constexpr char kRowColor[] = "\x1b[0;36m";
constexpr char kCallerColor[] = "\x1b[0;1;37m";
constexpr char kEmptyColor[] = "\x1b[0;1;35m";

// The entries the sorts work on: 1 to recordCount.
std::vector<PlayerRecord>::iterator TableEnd() {
  size_t records = static_cast<size_t>(std::max<int16_t>(recordCount, 0));
  size_t entries = std::min(PlayerTable.size(), records);
  return PlayerTable.begin() + static_cast<std::ptrdiff_t>(entries);
}

std::string PagingPrompt() {
  if (DoorSession.AnsiMode == 1) return "\x1b[1;33;40mMore? [\x1b[31mY/N\x1b[33m]:\x1b[0m ";
  return "More? [Y/N]: ";
}

void WriteRow(int16_t rank, const PlayerRecord& entry) {
  std::array<std::string, 7> pieces = StandingsRowPieces(rank, entry);
  for (size_t i = 0; i + 1 < pieces.size(); ++i) DoorWrite(pieces[i], 0, 0);
  DoorWrite(pieces.back(), 0, 1);
}

// Asks whether to show the next page until the caller answers Y or N.
std::string AskForMore() {
  std::string answer;
  do {
    DoorLocate(21, 1);
    DoorWrite(PagingPrompt(), 0, 0);
    answer = GetKey();
  } while (answer != "Y" && answer != "N");
  return answer;
}

// Under a short list that does not hold the caller: his own row or rows, each at
// the same place below the list, so the last one stays visible.
void ShowCallersOwnRow(const Standings& standings, StandingsOrder order, int16_t row, std::string_view callerKey) {
  for (size_t j : standings.PlacesOf(order, callerKey)) {
    DoorColor(kCallerColor);
    DoorLocate(static_cast<int16_t>(row + 7), 6);
    WriteRow(static_cast<int16_t>(j + 1), standings.Entry(order, j));
  }
}

void ShowEmptyFile(int16_t lines) {
  DoorNewLine(lines);
  DoorColor(kEmptyColor);
  DoorWrite(kEmptyFileText, 0, 1);
}

}  // namespace

void SortByHiScore() {
  std::stable_sort(PlayerTable.begin(), TableEnd(), [](const PlayerRecord& a, const PlayerRecord& b) {
    return a.hiScore > b.hiScore;
  });
}

void SortByWinPct() {
  std::stable_sort(PlayerTable.begin(), TableEnd(), [](const PlayerRecord& a, const PlayerRecord& b) {
    return WinRatio(a) > WinRatio(b);
  });
}

void ShowStandings(const Standings& standings, StandingsOrder order, int16_t row, const std::string& title,
                   int16_t count) {
  ShowStandings(standings, order, row, title, count, CallersNameKey());
}

void ShowStandings(const Standings& standings, StandingsOrder order, int16_t row, const std::string& title,
                   int16_t count, std::string_view callerKey) {
  DoorColor(kTitleColor);
  DoorLocate(row, static_cast<int16_t>((80 - static_cast<int>(title.size())) / 2));
  DoorWrite(title, 0, 1);
  DoorColor(kHeaderColor);
  DoorLocate(static_cast<int16_t>(row + 1), 5);
  DoorWrite(kStandingsHeader, 0, 1);

  if (standings.Count() < static_cast<size_t>(std::max<int16_t>(count, 0))) {
    count = static_cast<int16_t>(standings.Count());
  }
  bool shown = false;
  int16_t line = 0;
  std::string answer;
  for (int i = 1; i <= count; ++i) {
    PlayerRecord entry = standings.Entry(order, static_cast<size_t>(i - 1));
    ++line;
    DoorColor(kRowColor);
    DoorLocate(static_cast<int16_t>(row + line + 1), 6);
    if (NameHasKey(entry.name, callerKey) && callerRecordNo != 0) {
      shown = true;
      DoorColor(kCallerColor);
    } else {
      DoorColor(kRowColor);
    }
    WriteRow(static_cast<int16_t>(i), entry);
    if (i < count && i % kPageRows == 0) {
      line = static_cast<int16_t>(line - kPageRows);
      answer = AskForMore();
    }
    if (answer == "N") return;
  }

  if (count > kTopCount) {
    ClearRows(static_cast<int16_t>(row + line + 2), 21);
  } else if (shown) {
    DoorLocate(21, 1);
  } else {
    ShowCallersOwnRow(standings, order, row, callerKey);
  }
}

void ShowTop5() {
  Standings standings = LoadStandingsWithCaller();
  if (recordCount == 0) {
    ShowEmptyFile(1);
    return;
  }
  ClearRows(2, 22);
  for (size_t t = 0; t < kStandingsTables.size(); ++t) {
    const StandingsTable& table = kStandingsTables[t];
    ShowStandings(standings, table.order, kTopTitleRows[t], TopTitle(table), kTopCount);
  }
  DoorLocate(22, 1);
  PressAnyKey();
}

void ShowAllPlayers() {
  Standings standings = LoadStandingsWithCaller();
  if (recordCount == 0) {
    ShowEmptyFile(3);
    PressAnyKey();
    return;
  }
  for (const StandingsTable& table : kStandingsTables) {
    ClearRows(2, 22);
    ShowStandings(standings, table.order, 3, AllPlayersTitle(table), recordCount);
    DoorLocate(21, 1);
    PressAnyKey();
  }
}
