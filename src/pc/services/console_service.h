// The PC's service for the sysop's console of a door without a terminal of its
// own: the door says once which node it is (the PC then serves its screen and
// keyboard to an attached sysop), tells what a list of running doors shows about
// its call, and takes the console's events (attached, detached, the sysop keys
// pressed there) to log them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// What a list of running doors shows about the call.
struct ConsoleCallFacts {
  std::string caller;
  int minutesLeft = 0;
  int32_t speed = 0;  // the connect speed; 0 for a local login
  int32_t idleSeconds = 0;
  std::string board;  // the door server's board tag; empty outside one

  bool operator==(const ConsoleCallFacts&) const = default;
};

enum class ConsoleEventKind { kAttached, kDetached, kSendBackKey, kShellKey };

struct ConsoleEvent {
  ConsoleEventKind kind;
};

// The program knows its node number: the PC serves this node's console (a PC on
// a terminal keeps that terminal as its console and serves none). Once per run;
// later calls change nothing.
void ServeConsoleAsNode(int node);

// The call as a list of running doors shows it; cheap, call it whenever it may
// have changed.
void TellConsoleCallFacts(const ConsoleCallFacts& facts);

// The console's events since the last call, oldest first.
std::vector<ConsoleEvent> TakeConsoleEvents();

}  // namespace pc
