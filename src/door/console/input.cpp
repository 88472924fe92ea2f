// Door input: one poll over the caller's bytes and the sysop's keyboard, the line
// editor, the page check and the watches that run while the door waits.
#include "door/console/input.h"

#include <algorithm>

#include "door/call_log.h"
#include "door/carrier.h"
#include "door/console/local.h"
#include "door/console/output.h"
#include "door/sysop_chat.h"
#include "door/door_state.h"
#include "door/time_of_day.h"
#include "door/leave.h"
#include "door/serial/serial.h"
#include "door/session.h"
#include "door/status_line.h"
#include "door/sysop_console.h"
#include "door/sysop_keys.h"
#include "door/time_credit.h"
#include "door/wait_seconds.h"
#include "pc/services/clock.h"
#include "pc/services/keyboard.h"
#include "pc/hardware/vectors.h"

namespace {

constexpr int32_t kNoResponseSeconds = 240;
constexpr int32_t kClockRefreshSeconds = 60;
constexpr int16_t kWarningMinutes = 5;
// The longest a waiting door says it may sleep; it says it again on waking.
constexpr int32_t kLongestQuietSeconds = 3600;

constexpr const char* kRed = "\x1b[0;1;31m";
constexpr const char* kYellow = "\x1b[0;1;33m";
constexpr const char* kWhite = "\x1b[0;1;37m";

// The status clock: when it was last refreshed, and whether it has started.
int32_t clockRefreshed = 0;
bool clockStarted = false;

int16_t UpperCased(int16_t key) {
  if (key >= 'a' && key <= 'z' && DoorSession.InChat == 0) return key - 32;
  return key;
}

// A call that is ending asks nothing more of the caller: its last words go out
// without page prompts. With a page length of 1 or below every line end is a
// page end, and a prompt there would restart the very wait that is ending.
void EndPaging() { DoorSession.PagingOn = 0; }

// Carries out a key read from the sysop's keyboard; returns its key code.
int16_t LocalKeyAction(int16_t key) {
  const SysopKey* sysopKey = FindSysopKey(key);
  if (sysopKey != nullptr && sysopKey->action != nullptr) return sysopKey->action();
  return UpperCased(key);
}

// Polls DoorInkey until it reports a key, running the no-response watch after
// every empty poll.
int16_t WaitForKey() {
  for (;;) {
    int16_t key = DoorInkey();
    if (key != 0) return key;
    CheckInactivity();
  }
}

bool IsPageAnswer(int16_t key) {
  if (key == kKeyEnter || key == 'Y' || key == 'N' || key == 'C' || key == ' ') return true;
  return key == 'R' && DoorSession.MoreStyle == 1;
}

bool EndsPressAnyKey(int16_t key) {
  return (key >= 32 && key <= 126) || key == kKeyCtrlK || key == kKeyCtrlX || key == kKeyEnter;
}

// A waiting sysop key that must act even while output runs: the status views and
// the function keys.
bool IsOutputTimeSysopKey(uint16_t peeked) {
  uint8_t scan = peeked >> 8;
  if (scan == pc::kScanHome || scan == pc::kScanEnd || scan == pc::kScanPgDn) return true;
  if (scan == pc::kScanPgUp) return true;
  return scan >= pc::kScanF1 && scan <= pc::kScanF10;
}

// While output runs non-stop, a waiting key is taken at each page end; Ctrl-K or
// Ctrl-X from either side stops the non-stop run.
void TakeNonStopKey() {
  if (PeekAnyKey() == 0) return;
  int16_t last = 0;
  if (LocalKeyPeek() != 0) last = LocalKeyRead();
  if (DoorSession.LocalMode == 0 && ComRxEmpty() == 0) last = ComGetChar();
  if (last == kKeyCtrlK || last == kKeyCtrlX) DoorSession.NonStop = 0;
}

void IgnoreCtrlBreak() {}

}  // namespace

void ResetInputState() {
  clockRefreshed = 0;
  clockStarted = false;
}

int16_t DoorInkey() {
  WatchCarrier();
  UpdateStatusClock();
  CheckTimeLeft();
  TellConsoleAboutTheCall();
  if (DoorSession.LocalMode == 0 && ComRxEmpty() == 0) {
    int16_t byte = ComGetChar();
    if (byte <= 0) return 0;
    return UpperCased(byte);
  }
  bool keyWaits = LocalKeyPeek() != 0;
  LogConsoleEvents();  // after the peek, so that a sysop key is logged before it acts
  if (keyWaits) return LocalKeyAction(LocalKeyRead());
  pc::DosQuietSeconds(SecondsUntilRulesAct());
  return 0;
}

int32_t SecondsUntilRulesAct() {
  int32_t soonest = kNoResponseSeconds + 1 - SecondsSince(DoorSession.LastKeyTime);
  if (DoorSession.InChat == 0) soonest = std::min(soonest, SecondsUntilTimeRuleActs());
  if (!clockStarted || DoorSession.StatusClockOn == 0) return soonest;
  int32_t clockDue = kClockRefreshSeconds - SecondsSince(clockRefreshed);
  // The status clock is only for a sysop's eyes: with nobody at the local screen
  // it waits for the door's next wake (a sysop attaching is one) instead of
  // waking the door for itself.
  if (clockDue < soonest && LocalConsolePresent()) soonest = clockDue;
  return soonest;
}

void DoorInput(std::string& buffer) {
  DoorColor(kWhite);
  size_t maximum = buffer.size();
  size_t position = 0;
  for (;;) {
    DoorSession.LastKeyTime = GetTime();
    int16_t key = WaitForKey();
    if (key == kKeyStatusChanged) {
      DoorColor(kWhite);
      continue;
    }
    if (key == kKeyEnter) break;
    if (key == kKeyBackspace) {
      if (position == 0) continue;
      DoorBackspace(1);
      --position;
      buffer[position] = ' ';
      continue;
    }
    if (key < 32 || key > 126 || position >= maximum) continue;
    char ch = static_cast<char>(key >= 'a' && key <= 'z' ? key - 32 : key);
    buffer[position] = ch;
    DoorPrint(std::string(1, ch));
    ++position;
  }
  if (!buffer.empty() && buffer.back() == '\0') buffer.back() = ' ';
  size_t end = buffer.find_last_not_of(' ');
  buffer.erase(end == std::string::npos ? 0 : end + 1);
  DoorNewLine(1);
}

void CheckInactivity() {
  if (SecondsSince(DoorSession.LastKeyTime) <= kNoResponseSeconds) {
    CheckTimeLeft();
    return;
  }
  NoteCallEnd("no response");
  EndPaging();
  DoorColor(kRed);
  DoorWrite("\r\n\r\nNo Response In 4 Minutes!", 1, 1);
  DoorColor(kYellow);
  WaitSeconds(2);
  Leave();
}

void CheckTimeLeft() {
  if (DoorSession.InChat != 0) return;
  if (DoorSession.LocalMode != 1 && DoorSession.TimeWarning == 0) DoorSession.TimeWarning = 1;
  double used = SecondsSince(DoorSession.StartTime) / 60.0;
  DoorSession.MinutesLeft =
      RoundMinutes(DoorSession.MinutesAllowed + DoorSession.MinutesAdjust - used);
  if (DoorSession.MinutesLeft <= 0) {
    NoteCallEnd("time limit");
    EndPaging();
    DoorColor(kRed);
    DoorPrint(DoorSession.TimeExpiredText);
    DoorColor(kYellow);
    Leave();
  }
  if (DoorSession.MinutesLeft <= kWarningMinutes && DoorSession.TimeWarning == 1) {
    DoorSession.TimeWarning = 2;
    DoorPrint(DoorSession.TimeWarningText);
  }
}

int32_t SecondsUntilMinutesLeftChange() {
  int32_t minutes = DoorSession.MinutesAllowed + DoorSession.MinutesAdjust;
  int32_t used = SecondsSince(DoorSession.StartTime);
  int16_t left = RoundMinutes(minutes - used / 60.0);
  if (left == -32768) return kLongestQuietSeconds;
  // The rounded count drops below `left` a little after half a minute before
  // the whole minute; the search from a second before that point settles the
  // floating-point rounding on the exact second.
  int64_t crossing = int64_t{60} * (int64_t{minutes} - left) + 30;
  int64_t at = std::max<int64_t>(used + 1, crossing - 1);
  if (at - used > kLongestQuietSeconds) return kLongestQuietSeconds;
  while (at - used < kLongestQuietSeconds && RoundMinutes(minutes - at / 60.0) == left) ++at;
  return static_cast<int32_t>(at - used);
}

// The minutes left matter at the warning and at the end; whoever reads them
// otherwise (the prompt line, the console's list) reads them after a pass.
int32_t SecondsUntilTimeRuleActs() {
  bool warningDue = DoorSession.TimeWarning == 1 || (DoorSession.TimeWarning == 0 && DoorSession.LocalMode != 1);
  int16_t limit = warningDue && DoorSession.MinutesLeft > kWarningMinutes ? kWarningMinutes : 0;
  if (DoorSession.MinutesLeft - 1 <= limit) return SecondsUntilMinutesLeftChange();
  int32_t passed = SecondsSince(DoorSession.StartTime);
  int32_t allowed = DoorSession.MinutesAllowed + DoorSession.MinutesAdjust;
  // The drop to limit: the first second the rounded count is limit or less.
  int64_t untilDrop = int64_t{60} * (allowed - limit - 1) + 29 - passed;
  int32_t seconds = static_cast<int32_t>(std::min<int64_t>(untilDrop, kLongestQuietSeconds));
  return std::max(seconds, 1);
}

void UpdateStatusClock() {
  int32_t now = GetTime();
  if (!clockStarted) {
    clockRefreshed = now;
    clockStarted = true;
    return;
  }
  if (DoorSession.StatusClockOn == 0) return;
  if (SecondsSince(clockRefreshed) < kClockRefreshSeconds) return;
  clockRefreshed = now;
  DoorSession.ClockText = ClockNow();
  uint16_t cursor = LocalGetCursor();
  LocalSetCursor((23 << 8) | 74);
  LocalWriteRaw(DoorSession.ClockText);
  LocalSetCursor(cursor);
}

void MorePrompt() {
  ++DoorSession.LineCount;
  uint16_t peeked = LocalKeyPeek();
  if (peeked != 0 && IsOutputTimeSysopKey(peeked)) DoorInkey();
  // A page length of 0 has no pages: no prompt, and nothing typed is taken here
  // (a file display still looks for its own stop keys).
  if (DoorSession.PageLength == 0) {
    DoorSession.LineCount = 0;
    return;
  }
  if (DoorSession.LineCount < DoorSession.PageLength) return;

  DoorSession.LineCount = 0;
  if (DoorSession.NonStop != 0) TakeNonStopKey();
  if (DoorSession.NonStop != 0) return;

  DoorSession.LastKeyTime = GetTime();
  if (DoorSession.PagingOn == 0) return;
  LocalShowCursor(1);

  bool ansi = DoorSession.AnsiMode != 0;
  int16_t eraseWidth = 0;
  if (DoorSession.MoreStyle == 0) {
    DoorWrite(ansi ? "\x1b[1;33;40mMore? [\x1b[31mY/N/Continous\x1b[33m]:\x1b[0m "
                   : "More? [Y/N/Continous]: ",
              0, 0);
    eraseWidth = 32;
  } else if (DoorSession.MoreStyle == 1) {
    DoorWrite(ansi ? "\x1b[1;33;40mMore? [\x1b[31mY/N/Continous/Redisplay\x1b[33m]:\x1b[0m "
                   : "More? - [Y/N/Continous/Redisplay]: ",
              0, 0);
    eraseWidth = 45;
  } else {
    PressAnyKey();
    LocalShowCursor(0);
    return;
  }

  int16_t key = 0;
  do {
    CheckInactivity();
    key = DoorInkey();
  } while (!IsPageAnswer(key));

  if (ansi) {
    DoorColor(eraseWidth == 32 ? "\x1b[32D\x1b[K" : "\x1b[45D\x1b[K");
  } else {
    DoorBackspace(eraseWidth);
  }
  DoorColor(kYellow);

  if (key == 'N') {
    DoorNewLine(1);
    DoorSession.StopRequested = 1;
    DoorSession.NonStop = 0;
  } else if (key == 'C') {
    DoorSession.NonStop = 1;
  } else if (key == 'R') {
    DoorSession.RedisplayRequested = 1;
  }
  LocalShowCursor(0);
}

void PressAnyKey() {
  bool ansi = DoorSession.AnsiMode != 0;
  DoorWrite(ansi ? "\x1b[1;33;40mPress \x1b[31many key\x1b[33m to continue\x1b[0m "
                 : "Press any key to continue ",
            0, 0);
  DoorSession.LastKeyTime = GetTime();
  int16_t key = 0;
  do {
    CheckInactivity();
    key = DoorInkey();
  } while (!EndsPressAnyKey(key));
  if (ansi) {
    DoorColor("\x1b[28D\x1b[K");
  } else {
    DoorBackspace(28);
  }
  DoorColor(kYellow);
}

int16_t PeekAnyKey() {
  uint16_t local = LocalKeyPeek();
  if (local != 0) return local & 0xFF;
  if (ComRxEmpty() != 0) return 0;
  int16_t byte = ComPeekChar();
  return byte < 0 ? 0 : byte;
}

void HookCtrlBreak() { pc::DosSetVector(pc::kVectorCtrlBreak, IgnoreCtrlBreak); }
