// The door's side of the served sysop console.
#include "door/sysop_console.h"

#include "door/call_log.h"
#include "door/time_of_day.h"
#include "door/session.h"

void TellConsoleAboutTheCall() {
  const DoorSessionData& s = DoorSession;
  pc::ConsoleCallFacts facts;
  facts.caller = s.FullName;
  facts.minutesLeft = s.MinutesLeft;
  facts.speed = s.LocalMode == 1 ? 0 : s.ConnectSpeed;
  facts.idleSeconds = SecondsSince(s.LastKeyTime != 0 ? s.LastKeyTime : s.StartTime);
  facts.board = s.BoardTag;
  pc::TellConsoleCallFacts(facts);
}

void LogConsoleEvents() {
  for (const pc::ConsoleEvent& event : pc::TakeConsoleEvents()) LogConsoleEvent(event);
}

void LogConsoleEvent(const pc::ConsoleEvent& event) {
  switch (event.kind) {
    case pc::ConsoleEventKind::kAttached:
      LogSysopAttached();
      return;
    case pc::ConsoleEventKind::kDetached:
      LogSysopDetached();
      return;
    case pc::ConsoleEventKind::kSendBackKey:
      LogSysopKey("F8");
      return;
    case pc::ConsoleEventKind::kShellKey:
      LogSysopKey("F5");
      return;
  }
}
