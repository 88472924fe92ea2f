// A terminal for a whole-process test: one program in a tmux session on a tmux
// server of the test's own (its own socket), read back as text and typed into
// with tmux's key names. The server, and with it the program, ends with the
// object, also when the test fails.
//
// Example:
//   TmuxTerminal sysop("zorbella attach --console /tmp/x", 80, 25);
//   ASSERT_TRUE(sysop.WaitFor("Press any key"));
//   sysop.SendKeys({"F8"});
#pragma once

#include <chrono>
#include <string>
#include <vector>

class TmuxTerminal {
 public:
  // Runs command (a shell command line) in a new cols x rows terminal; the pane
  // stays after the command ends, so that its exit status can be read.
  TmuxTerminal(const std::string& command, int cols, int rows);
  ~TmuxTerminal();
  TmuxTerminal(const TmuxTerminal&) = delete;
  TmuxTerminal& operator=(const TmuxTerminal&) = delete;

  // The terminal's rows as UTF-8 text, trailing blanks cut.
  std::vector<std::string> Rows() const;
  // Row n (from 1), or "" when there is none.
  std::string Row(int n) const;
  bool Shows(const std::string& text) const;
  // Waits up to limit until text stands on the terminal.
  bool WaitFor(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(30)) const;

  // Types keys given by tmux's names ("F8", "Up", "C-]", "Enter") or as text
  // (literal: true).
  void SendKeys(const std::vector<std::string>& keys, bool literal = false) const;

  // Waits up to limit until the command has ended; its exit status, or -1.
  int WaitForExit(std::chrono::seconds limit = std::chrono::seconds(30)) const;

 private:
  std::string Tmux(const std::vector<std::string>& args) const;

  std::string server_;
  std::string config_;
};
