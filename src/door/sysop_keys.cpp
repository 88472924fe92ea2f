// The table of sysop keys and the actions it names.
#include "door/sysop_keys.h"

#include "door/call_log.h"
#include "door/console/input.h"
#include "door/console/output.h"
#include "door/sysop_chat.h"
#include "door/leave.h"
#include "door/session.h"
#include "door/status_line.h"
#include "door/time_credit.h"
#include "door/wait_seconds.h"
#include "pc/services/keyboard.h"

namespace {

constexpr int16_t Extended(uint8_t scan) { return kKeyExtended + scan; }

constexpr const char* kRed = "\x1b[0;1;31m";

// The columns of the keys view's "=" signs.
constexpr std::array<size_t, 3> kHelpEquals = {17, 41, 65};

int16_t ShellToDos() {
  DosShell();
  return kKeyEnter;
}

// F8: the caller goes back to the BBS at once. A call that is ending asks
// nothing more of the caller: its last words go out without page prompts.
int16_t SendCallerBack() {
  NoteCallEnd("sent back");
  DoorSession.PagingOn = 0;
  DoorColor(kRed);
  DoorWrite("\r\n\r\nReturning You To The BBS", 1, 1);
  WaitSeconds(2);
  Leave();
}

int16_t ChatWithCaller() {
  if (DoorSession.InChat != 0) return 0;
  SysopChat();
  // The key that ended the chat was the sysop's: the caller's prompt gets none
  // (an Enter here would answer "Press any key" for him), only its colour back.
  return kKeyStatusChanged;
}

int16_t ShowStandardView() {
  StatusLine(0);
  return kKeyStatusChanged;
}

int16_t ShowKeysView() {
  StatusLine(2);
  return kKeyStatusChanged;
}

int16_t ShowDetailsView() {
  StatusLine(4);
  return kKeyStatusChanged;
}

int16_t GiveFiveMinutes() {
  DoorSession.MinutesAdjust = RoundMinutes(DoorSession.MinutesAdjust + 5.0);
  return 0;
}

int16_t TakeFiveMinutes() {
  DoorSession.MinutesAdjust = RoundMinutes(DoorSession.MinutesAdjust - 5.0);
  return 0;
}

constexpr SysopKey kSysopKeys[] = {
    {Extended(pc::kScanF5), ShellToDos, {0, 0, "[F5]", "Dos Shell"}},
    {Extended(pc::kScanF8), SendCallerBack, {0, 1, "[F8]", "Twit"}},
    {Extended(pc::kScanF10), ChatWithCaller, {0, 2, "[F10]", "Chat"}},
    {Extended(pc::kScanHome), ShowStandardView, {1, 0, "[Home]", "User Info"}},
    {Extended(pc::kScanCtrlF10), nullptr, {1, 1, "[CF10]", "Answer Page"}},
    {Extended(pc::kScanUp), GiveFiveMinutes, {1, 2, "[\x18\x19]", "Time"}},
    {Extended(pc::kScanDown), TakeFiveMinutes, {}},
    {Extended(pc::kScanEnd), ShowKeysView, {}},
    {Extended(pc::kScanPgDn), ShowDetailsView, {}},
};

}  // namespace

std::span<const SysopKey> SysopKeys() { return kSysopKeys; }

const SysopKey* FindSysopKey(int16_t key) {
  for (const SysopKey& entry : kSysopKeys) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

std::array<std::string, 2> SysopKeysView() {
  std::array<std::string, 2> rows;
  for (int column = 0; column < static_cast<int>(kHelpEquals.size()); ++column) {
    for (const SysopKey& entry : kSysopKeys) {
      const SysopKeyHelp& help = entry.help;
      if (help.label.empty() || help.column != column) continue;
      std::string& row = rows[static_cast<size_t>(help.row)];
      size_t start = kHelpEquals[static_cast<size_t>(column)] - help.label.size() - 1;
      if (row.size() < start) row.resize(start, ' ');
      row += std::string(help.label) + " = " + std::string(help.text);
    }
  }
  return rows;
}
