// The standings: PlayerTable ranked by best score and by win ratio, the win
// percentage text, and the Top 5 and all-players screens.
#include "records/standings.h"

#include <algorithm>

#include "door/console/input.h"
#include "door/console/output.h"
#include "door/console/screen_basics.h"
#include "door/session.h"
#include "door/shown_name.h"

namespace {

constexpr char kHeader[] =
    "      Player Name                Won    Lost    Tie     Pct   HiScore ";
constexpr char kEmptyFileText[] = "Data file is empty...";
constexpr int16_t kPageRows = 15;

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
void ShowCallersOwnRow(int16_t row) {
  for (size_t j = 0; j < PlayerTable.size(); ++j) {
    if (!IsCallersName(PlayerTable[j].name)) continue;
    DoorColor(kCallerColor);
    DoorLocate(static_cast<int16_t>(row + 7), 6);
    WriteRow(static_cast<int16_t>(j + 1), PlayerTable[j]);
  }
}

void ShowEmptyFile(int16_t lines) {
  DoorNewLine(lines);
  DoorColor(kEmptyColor);
  DoorWrite(kEmptyFileText, 0, 1);
}

}  // namespace

float WinRatio(const PlayerRecord& entry) {
  // Taken in 32 bits: three counts of up to 32767 do not fit in 16.
  int32_t games = int32_t{entry.won} + entry.lost + entry.tied;
  if (games == 0) return 0.0f;
  return static_cast<float>(entry.won) / static_cast<float>(games);
}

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

void ShowStandings(int16_t row, const std::string& title, int16_t count) {
  DoorColor(kTitleColor);
  DoorLocate(row, static_cast<int16_t>((80 - static_cast<int>(title.size())) / 2));
  DoorWrite(title, 0, 1);
  DoorColor(kHeaderColor);
  DoorLocate(static_cast<int16_t>(row + 1), 5);
  DoorWrite(kHeader, 0, 1);

  if (PlayerTable.size() < static_cast<size_t>(std::max<int16_t>(count, 0))) {
    count = static_cast<int16_t>(PlayerTable.size());
  }
  bool shown = false;
  int16_t line = 0;
  std::string answer;
  for (int i = 1; i <= count; ++i) {
    const PlayerRecord& entry = PlayerTable[i - 1];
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

  if (count > 5) {
    ClearRows(static_cast<int16_t>(row + line + 2), 21);
  } else if (shown) {
    DoorLocate(21, 1);
  } else {
    ShowCallersOwnRow(row);
  }
}

void ShowTop5() {
  LoadPlayer();
  if (recordCount == 0) {
    ShowEmptyFile(1);
    return;
  }
  ClearRows(2, 22);
  LoadAllPlayers();
  SortByHiScore();
  ShowStandings(3, "Top 5 HiScores", 5);
  SortByWinPct();
  ShowStandings(13, "Top 5 W/L Percentages", 5);
  DoorLocate(22, 1);
  PressAnyKey();
}

void ShowAllPlayers() {
  LoadPlayer();
  if (recordCount == 0) {
    ShowEmptyFile(3);
    PressAnyKey();
    return;
  }
  ClearRows(2, 22);
  LoadAllPlayers();
  SortByHiScore();
  ShowStandings(3, "All Players Sorted by HiScores", recordCount);
  DoorLocate(21, 1);
  PressAnyKey();
  SortByWinPct();
  ClearRows(2, 22);
  ShowStandings(3, "All Players Sorted by W/L Percentages", recordCount);
  DoorLocate(21, 1);
  PressAnyKey();
}
