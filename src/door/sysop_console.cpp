// The door's side of the served sysop console.
#include "door/sysop_console.h"

#include "door/gettime.h"
#include "door/session.h"

void TellConsoleAboutTheCall() {
  const DoorSessionData& s = DoorSession;
  pc::ConsoleCallFacts facts;
  facts.caller = s.FullName;
  facts.minutesLeft = s.MinutesLeft;
  facts.speed = s.LocalMode == 1 ? 0 : s.ConnectSpeed;
  facts.idleSeconds = SecondsSince(s.LastKeyTime != 0 ? s.LastKeyTime : s.StartTime);
  pc::TellConsoleCallFacts(facts);
}

void LogConsoleEvents() {
  for (const pc::ConsoleEvent& event : pc::TakeConsoleEvents()) LogConsoleEvent(event);
}

// The call log is not part of this door yet; this is where its entry is made.
void LogConsoleEvent(const pc::ConsoleEvent& /*event*/) {}
