// The words of the program that runs on the PC, as the host's rooms use them in
// what they tell the sysop: the PC is a general machine and names no program of
// its own, so the program hands them in (main does, before anything is said).
#pragma once

#include <string>
#include <vector>

namespace pc {

struct ProgramWords {
  std::string name;           // starts a message on standard error: "NAME: ..."
  std::string title;          // names the program in a terminal's size notice
  std::string attachCommand;  // the command line that attaches to a served console
};

// The program's own options on the machine's command line, beside the PC's.
struct ProgramOptions {
  // An option taking one value, kept as given among the machine's settings
  // under the option's name without its dashes; "needs" names the value in the
  // message for a missing one ("--name needs a PATH").
  struct Setting {
    std::string option;
    std::string needs;
  };
  std::vector<Setting> settings;
  // The endpoint whose line opens only on a handle the program hands over
  // later (see services/line_handle.h); empty when the program has none.
  std::string handedEndpoint;
};

}  // namespace pc
