// The words of a sysop's tool (zorbella scores, zorbella league): its options,
// with or without a value, from anywhere among them, its command and the
// command's own words.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace tools {

struct ToolArguments {
  std::string command;
  std::vector<std::string> words;            // the command's own arguments
  std::map<std::string, std::string> flags;  // "--dir" -> "DIR", "--json" -> ""
};

// Sorts args into the command, its words and the options (valued: those that
// take the next word; switches: those that take none); "-h" is "--help". False
// with message set for an unknown option or a value missing.
bool ParseToolArguments(const std::vector<std::string>& args, const std::set<std::string>& valued,
                        const std::set<std::string>& switches, ToolArguments& parsed, std::string& message);

}  // namespace tools
