// The game's session flow: start-up, the title panel, one game after another for
// as long as the caller wants, the player listing, the bulletins and the return
// to the BBS. FatalError receives every run-time error of the program.
#include "game/zorbella.h"

#include <string>

#include "door/call_log.h"
#include "door/console/input.h"
#include "door/console/output.h"
#include "door/door_startup.h"
#include "door/leave.h"
#include "door/rlogin_session.h"
#include "door/serial/serial.h"
#include "door/session.h"
#include "text/control_marks.h"
#include "door/show_file.h"
#include "door/startup_seed.h"
#include "door/wait_seconds.h"
#include "game/dice.h"
#include "game/game_over.h"
#include "game/league_hooks.h"
#include "game/player_records.h"
#include "game/random.h"
#include "game/screen.h"
#include "game/standings_screens.h"
#include "game/turns.h"
#include "pc/services/dosfile.h"
#include "pc/services/program.h"
#include "records/standings_files.h"
#include "text/version.h"

StandingsPaths standingsPaths;
std::string displayName;
int16_t replay = 0;

namespace {

constexpr const char* kCyan = "\x1b[0;1;36m";
constexpr const char* kYellow = "\x1b[0;1;33m";
constexpr const char* kMagenta = "\x1b[0;1;35m";
constexpr const char* kRed = "\x1b[0;1;31m";
constexpr const char* kBlinkOnRed = "\x1b[0;1;5;37;41m";

constexpr int kCreditWidth = 33;

// The text centred in a field of the credit width, padded with blanks on both sides.
std::string Centred(const std::string& text) {
  size_t left = (kCreditWidth - text.size()) / 2;
  return std::string(left, ' ') + text + std::string(kCreditWidth - left - text.size(), ' ');
}

void DrawTitlePanel() {
  DoorColor(kCyan);
  DoorPrintAt(16, 19, "ZORBELLA  -  Written By The ZORBELLA Team");
  DoorColor(kYellow);
  DoorPrintAt(17, 5, Centred("A Push-Your-Luck Dice Game"));
  DoorColor(kMagenta);
  DoorPrintAt(18, 5, Centred("For PCBoard And DOOR.SYS Boards"));
  DoorColor(kMagenta);
  std::string version = std::string("Version ") + text::kVersion;
  DoorPrintAt(18, 43, std::string((kCreditWidth - version.size()) / 2, ' ') + version);
}

int16_t DigitCount(int16_t value) { return static_cast<int16_t>(std::to_string(value).size()); }

// Starts a row-22 prompt: the minutes left in red, then promptCol after them.
void BeginPrompt() {
  StartPromptLine();
  DoorColor(kYellow);
  promptCol = static_cast<int16_t>(4 + DigitCount(DoorSession.MinutesLeft));
}

[[noreturn]] void LeaveAtOnce() {
  NoteCallEnd("left");
  Leave();
}

// "View the rules?" until Y, N or Q. "Q" returns to the BBS at once.
void RulesPrompt() {
  for (;;) {
    DoorLocate(6, 1);
    DoorColor(kYellow);
    DoorWrite("View the rules? [", 0, 0);
    DoorColor(kRed);
    DoorWrite("Y/N", 0, 0);
    DoorColor(kYellow);
    DoorWrite("]:  ", 0, 0);
    DoorBackspace(1);
    std::string answer = GetKey();
    if (answer == "Y") {
      DoorLocate(6, 1);
      DoorClearEol();
      DoorLocate(2, 1);
      ShowFile("INSTRUC");
      PressAnyKey();
      return;
    }
    if (answer == "Q") LeaveAtOnce();
    if (answer == "N") return;
  }
}

// True when the caller wants another game.
bool PlayAgainPrompt() {
  for (;;) {
    BeginPrompt();
    PromptPiece("Play ");
    DoorColor(kBlinkOnRed);
    PromptPiece(" ZORBELLA ");
    DoorColor(kYellow);
    PromptPiece(" again? [");
    DoorColor(kRed);
    PromptPiece("Y/N");
    DoorColor(kYellow);
    PromptPiece("]: ");
    std::string answer = GetKey();
    if (answer == "Y") return true;
    if (answer == "N") return false;
  }
}

// True when the caller wants the list of all players.
bool PlayerDataPrompt() {
  for (;;) {
    BeginPrompt();
    PromptPiece("View Player Data? [");
    DoorColor(kRed);
    PromptPiece("Y/N");
    DoorColor(kYellow);
    PromptPiece("]: ");
    std::string answer = GetKey();
    if (answer == "Y") return true;
    if (answer == "N") return false;
  }
}

// Records kept in a device or a pipe would vanish: the sysop hears of it before
// any game is played, on the local screen as of every start-up failure.
[[noreturn]] void ScoreFileFailure() {
  NoteStartFailure("ZORSCORE.DAT Is Not A Regular File", "ZORSCORE.DAT: a device, a pipe or a link to one");
  LocalPrint("\r\n\r\nZORSCORE.DAT Is Not A Regular File\r\n");
  pc::EndProgram(1);
}

// A BBS's call: ZORBELL.CFG, its bulletin paths and the drop file.
void StartDropFileCall() {
  standingsPaths = StartFromDoorConfig("ZORBELL.CFG").Standings;
  InitDoor();
  if (!ScoreFileIsRegular()) ScoreFileFailure();
}

// A board's call over rlogin: the handshake, ZORHOST.CFG, and the board's own
// bulletins.
void StartBoardCall() {
  StartRloginCall();
  standingsPaths = BoardStandingsPaths(DoorSession.BoardDirectory);
  if (!ScoreFileIsRegular()) ScoreFileFailure();
}

void StartUp() {
  CreatePlayerTable();
  pc::SetErrorHandler(FatalError);
  HandStartupSeeding(SeedRandomAtStartup);
  StartCallLog();
  if (IsRloginCall()) {
    StartBoardCall();
  } else {
    StartDropFileCall();
  }
  LogCallStart();
  ShowFile("ZORWELC");
  DrawTitlePanel();
  DoorLocate(22, 1);
  PressAnyKey();
  displayName = text::ControlsAsQuestionMarks(DoorSession.FirstName + " " + DoorSession.LastName);
  replay = 0;
}

void Introduction() {
  DoorCls();
  DrawTitleBar();
  if (callerRecordNo == 0) {
    DoorColor(kCyan);
    DoorPrintAt(3, 1, "This is your first visit to ZORBELLA!!!");
  }
  RulesPrompt();
}

// One game from the standings to the verdict; false when the caller abandoned it.
bool PlayOneGame() {
  LoadPlayer();
  if (replay == 0) Introduction();
  if (recordCount != 0) ShowTop5();
  GameState.callerTotal = 0;
  GameState.computerTotal = 0;
  ClearRows(2, 22);
  diceScheme = 0;
  DrawBoard();
  if (!PlayRounds()) return false;
  GameOver();
  return true;
}

// "View League Top 5? [Y/N]: " as the player-data prompt asks, when a league is
// configured; false without one.
bool LeaguePrompt() {
  if (LeagueHooks.Configured == nullptr || !LeagueHooks.Configured()) return false;
  for (;;) {
    BeginPrompt();
    PromptPiece("View League Top 5? [");
    DoorColor(kRed);
    promptCol += 20;
    PromptPiece("Y/N");
    promptCol += 3;
    DoorColor(kYellow);
    PromptPiece("]: ");
    std::string answer = GetKey();
    if (answer == "Y") return true;
    if (answer == "N") return false;
  }
}

[[noreturn]] void LeaveGame() {
  if (PlayerDataPrompt()) ShowAllPlayers();
  if (LeaguePrompt()) LeagueHooks.ShowTop5();
  if (recordCount != 0) {
    WriteStandingsFiles(CallersScoreFile(), standingsPaths, DoorSession.BbsName);
  }
  pc::DosCloseAll();
  if (LeagueHooks.AtExit != nullptr) LeagueHooks.AtExit();
  LeaveAtOnce();
}

}  // namespace

void ZorbellaMain() {
  StartUp();
  while (PlayOneGame() && PlayAgainPrompt()) replay = 1;
  LeaveGame();
}

void FatalError(int errorNumber) {
  std::string text = "\r\n\r\nError in Module VANDOOR. Error # =  " + std::to_string(errorNumber) +
                     "\r\n\r\n";
  NoteCallEnd("run-time error " + std::to_string(errorNumber));
  DoorPrint(text);
  std::string detail = pc::RuntimeErrorDetail();
  if (!detail.empty()) LocalPrint(detail + "\r\n");
  WaitSeconds(5);
  if (DoorSession.LocalMode != 1) ComClose();
  pc::EndProgram(1);
}

void ResetProgramState() {
  ResetDoorState();
  ResetGameState();
  ResetRecordsState();
  standingsPaths = StandingsPaths{};
  displayName.clear();
  replay = 0;
}
