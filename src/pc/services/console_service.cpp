// The console service, answered by the machine's host.
#include "pc/services/console_service.h"

#include "pc/services/service_machine.h"

namespace pc {

void ServeConsoleAsNode(int node) {
  ServiceMachine& m = ServiceMachine::Current();
  m.ServeConsole(node);
}

void TellConsoleCallFacts(const ConsoleCallFacts& facts) { ServiceMachine::Current().NoteCallFacts(facts); }

std::vector<ConsoleEvent> TakeConsoleEvents() { return ServiceMachine::Current().TakeConsoleEvents(); }

}  // namespace pc
