// The console service, answered by the machine's host.
#include "pc/services/console_service.h"

#include "pc/machine/machine.h"

namespace pc {

void ServeConsoleAsNode(int node) {
  Machine& m = Machine::Current();
  m.host.ServeConsole(node);
}

void TellConsoleCallFacts(const ConsoleCallFacts& facts) { Machine::Current().host.NoteCallFacts(facts); }

std::vector<ConsoleEvent> TakeConsoleEvents() { return Machine::Current().host.TakeConsoleEvents(); }

}  // namespace pc
