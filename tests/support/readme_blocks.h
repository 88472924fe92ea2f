// The README's examples as the tests run them: the fenced block after a marker
// comment, and the small text helpers that turn an example into a command here.
#pragma once

#include <string>
#include <vector>

// The lines of the fenced block that follows "<!-- KIND:NAME -->" in the README
// (KIND "guide" for the wiring guide, "server" for the door server); empty when
// the README has no such block.
std::vector<std::string> ReadmeBlock(const std::string& kind, const std::string& name);

// The text with every occurrence of from replaced by to.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

// The text's words, split at white space.
std::vector<std::string> Words(const std::string& text);
