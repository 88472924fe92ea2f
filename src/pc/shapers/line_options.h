// Line options: what shapes the bytes on a serial port's line beyond the host
// endpoint itself, as one table that the option parser and the usage text both
// read. The table's order is the stacking order: the first entry sits next to
// the endpoint. "telnet" speaks the telnet protocol with the caller's client;
// "utf8" sends CP437 as UTF-8 and reads the caller's UTF-8 back as CP437;
// "rlogin" takes the rlogin client's handshake off the line for the door to read.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pc/line/line.h"
#include "pc/line/line_shaper.h"
#include "pc/shapers/line_stack.h"

namespace pc {

struct LineOptionEntry {
  const char* name;
  const char* help;  // one line of the usage text
  std::unique_ptr<LineShaper> (*make)();
};

// Every line option, nearest the endpoint first.
const std::vector<LineOptionEntry>& LineOptionTable();

// The entry of a name; nullptr when there is no such option.
const LineOptionEntry* FindLineOption(const std::string& name);

// The options given for one line, by name.
struct LineOptions {
  std::vector<std::string> names;

  bool Has(const std::string& name) const;
};

// Stacks an endpoint with the shapers its options ask for, in the table's order.
// With no options the stack has no shapers and passes the bytes as they are.
std::unique_ptr<LineStack> WrapLine(std::unique_ptr<Line> endpoint, const LineOptions& options);

// The usage lines of the line options, in the table's order: each option's
// name after a comma and its help.
std::string LineOptionUsage();

}  // namespace pc
