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

namespace {

const char* EventText(pc::ConsoleEventKind kind) {
  switch (kind) {
    case pc::ConsoleEventKind::kAttached:
      return "sysop console attached";
    case pc::ConsoleEventKind::kDetached:
      return "sysop console detached";
    case pc::ConsoleEventKind::kSendBackKey:
      return "F8 from the sysop console";
    case pc::ConsoleEventKind::kShellKey:
      return "F5 from the sysop console";
  }
  return "sysop console";
}

}  // namespace

void LogConsoleEvent(const pc::ConsoleEvent& event) { LogEvent(EventText(event.kind)); }
