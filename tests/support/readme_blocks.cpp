// Reading the README's examples.
#include "support/readme_blocks.h"

#include <sstream>

#include "support/text_files.h"

std::vector<std::string> ReadmeBlock(const std::string& kind, const std::string& name) {
  std::istringstream readme(ReadText(ZORBELLA_README));
  std::string line;
  std::string marker = "<!-- " + kind + ":" + name + " -->";
  while (std::getline(readme, line) && line != marker) {
  }
  std::vector<std::string> block;
  if (!std::getline(readme, line) || line.rfind("```", 0) != 0) return block;
  while (std::getline(readme, line) && line.rfind("```", 0) != 0) block.push_back(line);
  return block;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}
