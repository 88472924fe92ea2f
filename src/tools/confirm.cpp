// The confirmation question on the sysop's terminal.
#include "tools/confirm.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>

namespace tools {

bool ConfirmedAtTerminal(const std::string& question) {
  if (!isatty(STDIN_FILENO)) return true;
  std::fprintf(stderr, "%s [y/N] ", question.c_str());
  std::fflush(stderr);
  std::string answer;
  for (int ch = std::getchar(); ch != EOF && ch != '\n'; ch = std::getchar()) {
    // Blanks and case do not count, so " Yes " agrees; an empty line, the end of input or another
    // word means no.
    if (!std::isspace(ch)) answer += static_cast<char>(std::tolower(ch));
  }
  return answer == "y" || answer == "yes";
}

}  // namespace tools
