// Command-line options of the machine.
#include "pc/host/machine_options.h"

#include <filesystem>
#include <system_error>

namespace pc {
namespace {

bool IsDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char ch : text)
    if (ch < '0' || ch > '9') return false;
  return true;
}

// A device path (anything with a slash), "stdio", the program's handed
// endpoint, "fd:" and a descriptor number, or "tcp:" and an address (checked
// when it is connected).
bool IsEndpoint(const std::string& text, const ProgramOptions& program) {
  if (text == "stdio" || (!program.handedEndpoint.empty() && text == program.handedEndpoint)) return true;
  if (text.rfind("tcp:", 0) == 0) return text.size() > 4;
  if (text.rfind("fd:", 0) == 0) return IsDigits(text.substr(3)) && text.size() <= 12;
  return text.find('/') != std::string::npos;
}

// The items of a comma-separated text, empty ones kept.
std::vector<std::string> SplitAtCommas(const std::string& text) {
  std::vector<std::string> items(1);
  for (char ch : text) {
    if (ch == ',') {
      items.emplace_back();
    } else {
      items.back() += ch;
    }
  }
  return items;
}

// "telnet and utf8": the table's names as a sentence.
std::string LineOptionNames() {
  const std::vector<LineOptionEntry>& table = LineOptionTable();
  std::string names;
  for (size_t i = 0; i < table.size(); ++i) {
    if (i > 0) names += i + 1 == table.size() ? " and " : ", ";
    names += table[i].name;
  }
  return names;
}

// Sets the named line option; false with a message when it is unknown or repeated.
bool TakeLineOption(const std::string& name, LineOptions& options, std::string& message) {
  if (!FindLineOption(name)) {
    message = "unknown line option \"" + name + "\" (line options are " + LineOptionNames() + ")";
    return false;
  }
  if (options.Has(name)) {
    message = "line option \"" + name + "\" given twice";
    return false;
  }
  options.names.push_back(name);
  return true;
}

char DriveLetter(char ch) {
  if (ch >= 'a' && ch <= 'z') return static_cast<char>(ch - 'a' + 'A');
  if (ch >= 'A' && ch <= 'Z') return ch;
  return 0;
}

bool AlreadyMapped(const std::vector<DriveMapping>& drives, char letter) {
  for (const DriveMapping& d : drives)
    if (d.letter == letter) return true;
  return false;
}

// The value after an option that needs one; false with a message when it is missing.
bool TakeValue(const std::vector<std::string>& args, size_t& i, const char* what, std::string& value,
               std::string& message) {
  if (i + 1 >= args.size() || args[i + 1].empty()) {
    message = args[i] + " needs " + what;
    return false;
  }
  value = args[++i];
  return true;
}

bool TakePort(const std::string& option, const std::string& value, const ProgramOptions& program,
              PortWiring& port, std::string& message) {
  if (port.wired) {
    message = option + " given twice";
    return false;
  }
  if (!ParsePortWiring(value, program, port, message)) {
    message = option + ": " + message;
    return false;
  }
  return true;
}

// The program's setting option of that name; nullptr when it has none.
const ProgramOptions::Setting* FindSetting(const ProgramOptions& program, const std::string& option) {
  for (const ProgramOptions::Setting& setting : program.settings)
    if (setting.option == option) return &setting;
  return nullptr;
}

// A setting for the program, stored under the option's name without its dashes.
bool TakeSetting(const std::string& option, const std::string& value, MachineSettingTable& settings,
                 std::string& message) {
  std::string name = option.substr(2);
  if (settings.count(name) != 0) {
    message = option + " given twice";
    return false;
  }
  settings[name] = value;
  return true;
}

// --log FILE: where the door appends its call lines, kept absolute so that a
// change of directory during the call leaves it where the sysop meant.
bool TakeLog(const std::string& value, MachineSettingTable& settings, std::string& message) {
  if (settings.count("log") != 0) {
    message = "--log given twice";
    return false;
  }
  if (value.empty()) {
    message = "--log: an empty FILE";
    return false;
  }
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(value, error);
  settings["log"] = error ? value : absolute.string();
  return true;
}

bool TakeDrive(const std::string& value, std::vector<DriveMapping>& drives, std::string& message) {
  DriveMapping mapping;
  if (!ParseDriveMapping(value, mapping, message)) {
    message = "--drive: " + message;
    return false;
  }
  if (AlreadyMapped(drives, mapping.letter)) {
    message = std::string("--drive: drive ") + mapping.letter + ": is mapped twice";
    return false;
  }
  drives.push_back(mapping);
  return true;
}

// The caller's line as the sysop wrote it, for the call log and the console's
// list of running doors: COM1's, else COM2's.
void NoteWiring(const std::string& option, const std::string& value, MachineOptions& options) {
  if (option == "--com1" || options.settings.count("wiring") == 0) options.settings["wiring"] = value;
}

}  // namespace

bool ParsePortWiring(const std::string& text, const ProgramOptions& program, PortWiring& wiring,
                     std::string& message) {
  std::vector<std::string> items = SplitAtCommas(text);
  if (!IsEndpoint(items[0], program)) {
    message = "bad line \"" + text + "\": expected a device path, stdio or fd:N";
    return false;
  }
  PortWiring parsed;
  parsed.wired = true;
  parsed.endpoint = items[0];
  parsed.handedOver = items[0] == program.handedEndpoint;
  for (size_t i = 1; i < items.size(); ++i) {
    if (items[i].empty()) {
      message = "bad line \"" + text + "\": an empty line option";
      return false;
    }
    if (!TakeLineOption(items[i], parsed.options, message)) return false;
  }
  wiring = parsed;
  return true;
}

bool ParseDriveMapping(const std::string& text, DriveMapping& mapping, std::string& message) {
  char letter = text.size() >= 2 && text[1] == '=' ? DriveLetter(text[0]) : 0;
  if (!letter) {
    message = "bad drive \"" + text + "\": expected X=DIR with X a letter A to Z";
    return false;
  }
  std::string directory = text.substr(2);
  std::error_code error;
  if (directory.empty() || !std::filesystem::is_directory(directory, error)) {
    message = "bad drive \"" + text + "\": \"" + directory + "\" is not a directory";
    return false;
  }
  std::filesystem::path absolute = std::filesystem::canonical(directory, error);
  if (error) {
    message = "bad drive \"" + text + "\": " + error.message();
    return false;
  }
  mapping.letter = letter;
  mapping.directory = absolute.string();
  return true;
}

OptionsResult ParseMachineOptions(const std::vector<std::string>& args, const ProgramOptions& program,
                                  MachineOptions& options, std::string& message) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") return OptionsResult::kHelp;
    if (arg == "--version") return OptionsResult::kVersion;
    std::string value;
    bool taken = false;
    if (arg == "--com1" || arg == "--com2") {
      taken = TakeValue(args, i, "a LINE", value, message) &&
              TakePort(arg, value, program, arg == "--com1" ? options.com1 : options.com2, message);
      if (taken) NoteWiring(arg, value, options);
    } else if (arg == "--console") {
      taken = TakeValue(args, i, "a DIR", value, message) && TakeSetting(arg, value, options.settings, message);
    } else if (arg == "--drive") {
      taken = TakeValue(args, i, "X=DIR", value, message) && TakeDrive(value, options.drives, message);
    } else if (const ProgramOptions::Setting* setting = FindSetting(program, arg)) {
      taken = TakeValue(args, i, setting->needs.c_str(), value, message) &&
              TakeSetting(arg, value, options.settings, message);
    } else if (arg == "--log") {
      taken = TakeValue(args, i, "a FILE", value, message) && TakeLog(value, options.settings, message);
    } else {
      message = "unknown option \"" + arg + "\"";
    }
    if (!taken) return OptionsResult::kBad;
  }
  return OptionsResult::kRun;
}

}  // namespace pc
