// The end of a game: the verdict line on row 19, the two messages for the
// winner and the margin, and the caller's record written back.
#include "game/game_over.h"

#include "door/call_log.h"
#include "door/console/output.h"
#include "door/session.h"
#include "game/player_records.h"
#include "game/screen.h"
#include "game/turns.h"

namespace {

constexpr char kLabelColor[] = "\x1b[0;1;31m";
constexpr char kTotalColor[] = "\x1b[0;1;37m";

constexpr char kCallerLost[] = "You're a loser, pal.";
constexpr char kCallerWon[] = "Nice game!   ...  or just LUCKY???";

struct Verdict {
  const char* firstLabel;
  int16_t firstTotal;
  const char* secondLabel;
  int16_t secondTotal;
};

// Row 19 after " Game Over ": the two labels in red, the two totals in white.
void ShowVerdictLine(const Verdict& v) {
  DoorPrintAt(19, 20, v.firstLabel);
  DoorColor(kTotalColor);
  DoorPrintAt(19, 27, RightNum(v.firstTotal, 4));
  DoorColor(kLabelColor);
  DoorPrintAt(19, 31, v.secondLabel);
  DoorColor(kTotalColor);
  DoorPrintAt(19, 38, RightNum(v.secondTotal, 4));
}

const char* ComputerWinsMessage(int32_t margin) {
  if (margin < 11) return "Whew!!!    Close game.   Nice try.";
  if (margin < 51) return "Not bad ...  considering ...";
  if (margin > 100) return "Wasn't even a contest!!!";
  return "Better luck next time.";
}

const char* CallerWinsMessage(int32_t margin) {
  if (margin < 11) return "WHEW!  Close game.  Shoulda had you.";
  if (margin < 51) return "I gave you a run for your money.";
  if (margin > 250) return "I'm devastated....";
  return "I'll get you next time, pal.";
}

void ShowOutcome() {
  int16_t caller = GameState.callerTotal;
  int16_t computer = GameState.computerTotal;
  int32_t margin = static_cast<int32_t>(caller) - computer;
  if (caller < computer) {
    ShowVerdictLine({"   ME: ", computer, "  You: ", caller});
    CallerStats.lost = AddOneGame(CallerStats.lost);
    NoteGamePlayed("lost", caller, computer);
    ShowMessage(17, kCallerLost);
    ShowMessage(18, ComputerWinsMessage(-margin));
  } else if (caller > computer) {
    ShowVerdictLine({"  YOU: ", caller, "   Me: ", computer});
    CallerStats.won = AddOneGame(CallerStats.won);
    NoteGamePlayed("won", caller, computer);
    ShowMessage(17, kCallerWon);
    ShowMessage(18, CallerWinsMessage(margin));
  } else {
    ShowVerdictLine({"   Me: ", computer, "  You: ", caller});
    CallerStats.tied = AddOneGame(CallerStats.tied);
    NoteGamePlayed("tied", caller, computer);
    ShowMessage(17, "Like kissing your sister....YUK!");
    ShowMessage(18, "A draw!!!  Gimme another shot!!!");
  }
}

void SaveResult() {
  recordBuffer.won = CallerStats.won;
  recordBuffer.lost = CallerStats.lost;
  recordBuffer.tied = CallerStats.tied;
  recordBuffer.name = FixedName(DoorSession.FullName);
  int16_t total = GameState.callerTotal;
  recordBuffer.hiScore = total >= CallerStats.hiScore ? total : CallerStats.hiScore;
  SavePlayer();
}

}  // namespace

void GameOver() {
  DoorColor("\x1b[0;30;47m");
  DoorPrintAt(3, 53, " High Roller ");
  ClearMessages(17, 3, 45, 38);
  DoorColor("\x1b[0;30;47m");
  DoorPrintAt(19, 9, " Game Over ");
  DoorColor(kLabelColor);
  ShowOutcome();
  SaveResult();
}
