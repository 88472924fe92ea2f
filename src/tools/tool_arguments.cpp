// A tool's words.
#include "tools/tool_arguments.h"

namespace tools {

bool ParseToolArguments(const std::vector<std::string>& args, const std::set<std::string>& valued,
                        const std::set<std::string>& switches, ToolArguments& parsed, std::string& message) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i] == "-h" ? "--help" : args[i];
    if (valued.count(arg) != 0) {
      if (i + 1 >= args.size()) {
        message = arg + " needs a value";
        return false;
      }
      parsed.flags[arg] = args[++i];
    } else if (switches.count(arg) != 0) {
      parsed.flags[arg] = "";
    } else if (arg.rfind("--", 0) == 0) {
      message = "unknown option \"" + arg + "\"";
      return false;
    } else if (parsed.command.empty()) {
      parsed.command = arg;
    } else {
      parsed.words.push_back(arg);
    }
  }
  return true;
}

}  // namespace tools
