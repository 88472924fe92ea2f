// The standings: PlayerTable ranked by best score and by win ratio, the win
// percentage text, and the Top 5 and all-players screens.
#include "records/standings.h"

#include <algorithm>

#include "door/console/input.h"
#include "door/console/output.h"
#include "door/console/screen_basics.h"
#include "door/session.h"
#include "door/shown_name.h"
#include "records/standings_model.h"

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

// Three decimals of won / games by long division, rounded half up, as " .ddd";
// "1.000" when the rounding carries into the units.
std::string ThreeDecimals(int32_t won, int32_t games) {
  if (games <= 0 || won < 0) return " .000";  // counts no game could leave
  if (won >= games) return "1.000";
  int digits[3];
  int32_t remainder = won;
  for (int& digit : digits) {
    remainder *= 10;
    digit = remainder / games;
    remainder %= games;
  }
  if (2 * remainder >= games) {
    // Round up, carrying into the higher digits; a carry past the first is 1.000.
    for (int k = 2;; --k) {
      if (k < 0) return "1.000";
      if (++digits[k] < 10) break;
      digits[k] = 0;
    }
  }
  std::string text = " .";
  for (int digit : digits) text.push_back(static_cast<char>('0' + digit));
  return text;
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
void ShowCallersOwnRow(const Standings& standings, StandingsOrder order, int16_t row) {
  std::string key = CallersNameKey();
  for (size_t j = 0; j < standings.Count(); ++j) {
    if (!NameHasKey(standings.NameAt(order, j), key)) continue;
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

float WinRatio(int16_t won, int16_t lost, int16_t tied) {
  // Taken in 32 bits: three counts of up to 32767 do not fit in 16.
  int32_t games = int32_t{won} + lost + tied;
  if (games == 0) return 0.0f;
  return static_cast<float>(won) / static_cast<float>(games);
}

float WinRatio(const PlayerRecord& entry) { return WinRatio(entry.won, entry.lost, entry.tied); }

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

std::string WinPctText(const PlayerRecord& entry) {
  std::string text;
  if (entry.lost == 0) text = "1.000";
  if (entry.won == 0) text = " .000";
  if (!text.empty()) return text;
  return ThreeDecimals(entry.won, int32_t{entry.won} + entry.lost + entry.tied);
}

std::array<std::string, 7> StandingsRowPieces(int16_t rank, const PlayerRecord& entry) {
  return {RightNum(rank, 3),
          "  " + ShownName(FixedName(entry.name)),
          "  " + RightNum(entry.won, 3),
          "     " + RightNum(entry.lost, 3),
          "    " + RightNum(entry.tied, 3),
          "   " + WinPctText(entry),
          "     " + RightNum(entry.hiScore, 4)};
}

void ShowStandings(const Standings& standings, StandingsOrder order, int16_t row, const std::string& title,
                   int16_t count) {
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
    if (IsCallersName(entry.name) && callerRecordNo != 0) {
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
    ShowCallersOwnRow(standings, order, row);
  }
}

void ShowTop5() {
  Standings standings = Standings::LoadWithCaller();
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
  Standings standings = Standings::LoadWithCaller();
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
