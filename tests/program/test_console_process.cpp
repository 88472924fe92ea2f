// The sysop's console of a door without a terminal, as whole processes: a door
// on a caller's pty serving its console, and `zorbella attach` in a tmux
// terminal drawing it and sending the sysop's keys.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pc/shapers/utf8_codec.h"
#include "support/binary_for_anyone.h"
#include "support/caller_screen.h"
#include "support/door_process.h"
#include "support/installed_programs.h"
#include "support/tmux_terminal.h"

namespace {

using std::chrono::seconds;

// The explicit length 8 keeps the zero bytes, where a plain C string would end at the first one.
// The name is padded to 25 characters (13 + 12), so the record is 33 bytes long.
const std::string kRecord =
    "JOHN Q PUBLIC" + std::string(12, ' ') + std::string("\x03\0\x02\0\x01\0\x78\0", 8);

// A door directory for a remote caller on COM1 of the given node (kept by
// DUMMYLOK.DAT), with the caller's record.
void PrepareCall(const std::string& dir, int node) {
  WriteText(dir + "/ZORBELL.CFG", ".\r\nTest BBS\r\n0\r\nNONE\r\nNONE\r\n");
  std::string text = DoorSysText("COM1:", "2400", "JOHN Q PUBLIC", dir);
  size_t line4 = 0;
  // Steps over three line ends, so line4 stops at the first character of the fourth line. The text
  // must have at least four CRLF lines for this to land where the node number goes.
  for (int i = 0; i < 3; ++i) line4 = text.find("\r\n", line4) + 2;
  // Replaces up to the next CRLF and leaves the line end itself alone, so the lines after it keep
  // their places.
  text.replace(line4, text.find("\r\n", line4) - line4, std::to_string(node));
  WriteText(dir + "/DOOR.SYS", text);
  WriteText(dir + "/DUMMYLOK.DAT", "");
  WriteText(dir + "/ZORSCORE.DAT", kRecord);
  CopyScreens(dir);
}

// A door as a BBS runs it with no terminal: its caller on a pty wired as COM1,
// standard input and output on /dev/null, its console served in consoleDir.
class HeadlessDoor {
 public:
  // The pty comes first because the door is given its path on the command line. If none can be
  // had, the test is marked failed and process_ stays empty.
  HeadlessDoor(const std::string& dir, const std::string& consoleDir) {
    if (!OpenTerminalPty(master_, slave_)) {
      ADD_FAILURE() << "no pty for the caller";
      return;
    }
    // The door must not inherit the master: a copy held by any door would keep the line up after
    // the test closes its own. Tests that run several doors at once depend on this too.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // Copied into a string, since ttyname hands out a buffer that its next call may overwrite.
    line_ = ttyname(slave_);
    const std::string& line = line_;
    std::string errors = dir + "/stderr.txt";
    process_.emplace(ZORBELLA_BINARY, std::vector<std::string>{"--com1", line, "--console", consoleDir}, [&] {
      // A new session has no controlling terminal, so the door cannot reach the terminal the tests
      // were started from.
      setsid();
      int null = open("/dev/null", O_RDWR);
      int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(null, 0);
      dup2(null, 1);
      dup2(err, 2);
      // The door starts in its own directory, where PrepareCall put its files. Leaving with 126
      // gives a failed chdir a status that no test here expects.
      if (chdir(dir.c_str()) != 0) _exit(126);
    });
  }
  ~HeadlessDoor() {
    // The door goes before its line. Closing the pty first would show a door still running a
    // caller who hangs up.
    process_.reset();
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }

  // Reads the caller's line until the condition holds or the time is up.
  bool WaitFor(const std::function<bool()>& condition, seconds limit = seconds(30)) {
    // The condition is tried before the clock, so one that already holds returns true without
    // reading. Otherwise it is tried again after each read, which waits at most 100 ms for bytes.
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Read(100);
    }
    return true;
  }
  bool WaitForCaller(const std::string& text) {
    // Looks at the caller's screen as it stands now. For text that a later screen may have
    // replaced, search received instead.
    return WaitFor([&] { return caller.Shows(text); });
  }
  // The caller presses a key each second (the first ones may still go into a
  // chat that is ending) until text shows.
  bool KeyUntilCallerSees(const std::string& text) {
    // Thirty tries of one second each, so a prompt that never comes costs about half a minute.
    // Only use this where extra x keys do no harm.
    for (int tries = 0; tries < 30; ++tries) {
      Type("x");
      if (WaitFor([&] { return caller.Shows(text); }, seconds(1))) return true;
    }
    return false;
  }
  // The result is dropped on purpose: a key that did not get through shows up as a later wait that
  // runs out.
  void Type(const std::string& bytes) { (void)!write(master_, bytes.data(), bytes.size()); }
  pid_t Pid() const { return process_->Pid(); }
  // Waits for the end (reading the line meanwhile); the exit status.
  int End() {
    // The line is read while the door finishes, because a door blocked on a full pty could not
    // exit. After 60 seconds the matter is left to DoorProcess.
    WaitFor([&] { return process_->Ended(); }, seconds(60));
    return process_->End();
  }
  void Signal(int number) { process_->Signal(number); }

  const std::string& LinePath() const { return line_; }

  CallerScreen caller;
  std::string received;  // every byte the caller got

 private:
  void Read(int timeoutMs) {
    // Waits for input up to the timeout and returns quietly when there is none or the read fails.
    // The callers judge by their own condition and deadline, so nothing is reported here.
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN)) return;
    char buffer[4096];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return;
    // The same bytes go to both places: the screen for what shows now, received for all that ever
    // came.
    caller.Feed(std::string_view(buffer, static_cast<size_t>(n)));
    received.append(buffer, static_cast<size_t>(n));
  }

  int master_ = -1;
  // Kept open by the test although only the door uses the line: on Linux, reading a master fails
  // once no slave is open, as would be the case before the door opens its own.
  int slave_ = -1;
  std::string line_;
  // Empty when the constructor found no pty.
  std::optional<DoorProcess> process_;
};

// Gives the lines that end in a newline; a last piece without one is dropped. "a\n\nb" gives "a"
// and an empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// The words are joined by blanks without quoting, so consoleDir must not contain any. The second
// argument is the rest of the command line, such as a node number or "--watch 1".
std::string AttachCommand(const std::string& consoleDir, const std::string& more = "") {
  return std::string(ZORBELLA_BINARY) + " attach --console " + consoleDir + (more.empty() ? "" : " " + more);
}

// A caller's row as UTF-8, trailing blanks cut, to set beside a terminal's row.
std::string CallerRowUtf8(const CallerScreen& screen, int row) {
  std::string text;
  for (int col = 1; col <= 80; ++col) text += pc::Utf8Of(screen.Char(row, col));
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
  // erased and the result is an empty string.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// One door on node 1 with its console in CONSOLE beside it, waiting for the
// caller's key at the welcome screen, and the sysop attached in tmux.
struct AttachedCall {
  // The door has to reach its prompt before the sysop attaches, as its console must exist by then.
  // A test should check ready first; it is true when both sides show the welcome screen and the
  // sysop's also shows the caller's name.
  AttachedCall() : door(dir.Path(), ConsoleDir()) {
    ready = door.WaitForCaller("Press any key to continue");
    sysop.emplace(AttachCommand(ConsoleDir()), 80, 25);
    ready = ready && sysop->WaitFor("Press any key to continue") && sysop->WaitFor("JOHN Q PUBLIC");
  }
  std::string ConsoleDir() const { return dir.Path() + "/CONSOLE"; }

  TempDirectory dir;
  // Members are initialised in the order they are declared, so this fills the directory after dir
  // exists and before door starts in it. Moving it below door would start the door without its
  // files.
  bool prepared = (PrepareCall(dir.Path(), 1), true);
  HeadlessDoor door;
  // Optional so that a test can close the sysop's terminal in mid-call with reset().
  std::optional<TmuxTerminal> sysop;
  bool ready = false;
};

TEST(ConsoleProcess, TheAttachedScreenShowsTheLocalScreenAndItsStatusLine) {
  SKIP_UNLESS_INSTALLED("tmux", "tmux");
  AttachedCall call;
  ASSERT_TRUE(call.ready);
  // Rows 24 and 25 are left out because they hold the sysop's status lines, which the caller does
  // not get.
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(call.sysop->Row(row), CallerRowUtf8(call.door.caller, row)) << "row " << row;
  }
  std::string status = call.sysop->Row(24);
  // rfind with position 0 tests for a prefix. The node and the speed are the ones PrepareCall
  // wrote to DOOR.SYS.
  EXPECT_EQ(status.rfind(" 1 ( 2400) JOHN Q PUBLIC   ", 0), 0u) << status;
  EXPECT_EQ(call.sysop->Row(25), " 12/01/26  TO = 42    Level = 20    U = 5    D = 7      [End]=Keys");

  call.sysop->SendKeys({"End"});
  EXPECT_TRUE(call.sysop->WaitFor("[F5] = Dos Shell        [F8] = Twit            [F10] = Chat"));
  // The key help replaces the status line on the sysop's side alone.
  EXPECT_FALSE(call.door.caller.Shows("Dos Shell"));
  call.door.Signal(SIGTERM);
  // 143 is 128 + 15, the usual status for an end by SIGTERM.
  EXPECT_EQ(call.door.End(), 143);
  EXPECT_EQ(call.sysop->WaitForExit(), 0) << "attach ends with 0 when the door ends";
}

// F8 ends the call in the normal way, so both the door and attach finish with 0, unlike the 143 of
// a door that was signalled.
TEST(ConsoleProcess, F8FromTheAttachedConsoleSendsTheCallerBack) {
  SKIP_UNLESS_INSTALLED("tmux", "tmux");
  AttachedCall call;
  ASSERT_TRUE(call.ready);
  call.sysop->SendKeys({"F8"});
  EXPECT_TRUE(call.door.WaitForCaller("Returning You To The BBS"));
  EXPECT_EQ(call.door.End(), 0);
  EXPECT_EQ(call.sysop->WaitForExit(), 0);
  // lstat looks at the name itself, so it fails only when nothing at all is left there.
  struct stat st {};
  EXPECT_NE(lstat((call.ConsoleDir() + "/NODE1.SOCK").c_str(), &st), 0) << "the socket is removed at the end";
}

// The minutes left as `attach --list --json` gives them; -1 when not listed.
int ListedMinutesLeft(const std::string& consoleDir) {
  // Runs a whole attach process for every question, so it sees what another program would see. It
  // reads the first door listed, which is enough for a directory with one door.
  PipedRun run = RunWithPipes({"attach", "--console", consoleDir, "--list", "--json"});
  size_t at = run.out.find("\"minutes_left\": ");
  if (run.status != 0 || at == std::string::npos) return -1;
  // 16 is the length of the quoted key with its colon and blank; atoi then reads the digits and
  // stops at the comma.
  return std::atoi(run.out.c_str() + at + 16);
}

TEST(ConsoleProcess, UpFromTheAttachedConsoleGivesFiveMinutes) {
  SKIP_UNLESS_INSTALLED("tmux", "tmux");
  AttachedCall call;
  ASSERT_TRUE(call.ready);
  ASSERT_EQ(ListedMinutesLeft(call.ConsoleDir()), 60);
  call.sysop->SendKeys({"Up"});
  // A key passes through tmux and attach before the door acts on it, so the list is asked again
  // until the number changes: 60 + 5 is 65, and two Downs then take off 10, leaving 55.
  EXPECT_TRUE(call.door.WaitFor([&] { return ListedMinutesLeft(call.ConsoleDir()) == 65; }, seconds(10)));
  call.sysop->SendKeys({"Down", "Down"});
  EXPECT_TRUE(call.door.WaitFor([&] { return ListedMinutesLeft(call.ConsoleDir()) == 55; }, seconds(10)));
}

TEST(ConsoleProcess, F10ChatsBothWaysAndDetachingMidChatLetsTheCallerPlayOn) {
  SKIP_UNLESS_INSTALLED("tmux", "tmux");
  AttachedCall call;
  ASSERT_TRUE(call.ready);
  call.sysop->SendKeys({"F10"});
  ASSERT_TRUE(call.door.WaitForCaller("Hi, This is FRED SMITH"));
  call.sysop->SendKeys({"from the sysop"}, true);
  EXPECT_TRUE(call.door.WaitForCaller("from the sysop"));
  call.door.Type("from the caller");
  EXPECT_TRUE(call.sysop->WaitFor("from the caller"));

  call.sysop->SendKeys({"C-]"});
  EXPECT_EQ(call.sysop->WaitForExit(), 0) << "Ctrl-] detaches";
  EXPECT_TRUE(call.door.KeyUntilCallerSees("View the rules?")) << "the chat's end answers no prompt: his key does";
  // A door that kept polling a closed console connection would find it ready every time and spin.
  // Measuring against a spinning process keeps the limit meaningful on a busy machine.
  double share = CpuShareBesideASpinner(call.door.Pid(), seconds(2));
  EXPECT_LT(share, 0.1) << "the door's CPU over 2 s after the console detached, as a share of a spinning process's";
  call.door.Type("y");
  EXPECT_TRUE(call.door.WaitForCaller("]: Y"));
  // The sysop leaving must not be taken for the caller hanging up.
  EXPECT_FALSE(call.door.caller.Shows("Lost Carrier!"));

  TmuxTerminal again(AttachCommand(call.ConsoleDir(), "1"), 80, 25);
  EXPECT_TRUE(again.WaitFor("JOHN Q PUBLIC")) << "the console can be attached again";
}

// The Esc that ends a chat is the sysop's: the prompt the caller was at still
// waits for his own key (a chat once ended "Press any key" by itself).
TEST(ConsoleProcess, TheKeyThatEndsAChatNeverReachesTheCallersPrompt) {
  SKIP_UNLESS_INSTALLED("tmux", "tmux");
  AttachedCall call;
  ASSERT_TRUE(call.ready);  // at "Press any key to continue"
  call.sysop->SendKeys({"F10"});
  ASSERT_TRUE(call.door.WaitForCaller("Hi, This is FRED SMITH"));
  call.sysop->SendKeys({"Escape"});
  // This wait is meant to run out, so a passing test spends the full three seconds here. The x
  // below then shows that the prompt was still waiting.
  EXPECT_FALSE(call.door.WaitFor([&] { return call.door.caller.Shows("View the rules?"); }, seconds(3)))
      << "the prompt went on without the caller";
  call.door.Type("x");
  EXPECT_TRUE(call.door.WaitForCaller("View the rules?"));
  call.door.Signal(SIGTERM);
  EXPECT_EQ(call.door.End(), 143);
}

TEST(ConsoleProcess, ClosingTheAttachedTerminalMidChatEndsTheChat) {
  SKIP_UNLESS_INSTALLED("tmux", "tmux");
  AttachedCall call;
  ASSERT_TRUE(call.ready);
  call.sysop->SendKeys({"F10"});
  ASSERT_TRUE(call.door.WaitForCaller("Hi, This is FRED SMITH"));
  // No detach key is sent here, so the door has to notice by itself that its console is gone and
  // end the chat.
  call.sysop.reset();  // the sysop's window closes
  EXPECT_TRUE(call.door.KeyUntilCallerSees("View the rules?")) << "the chat's end answers no prompt: his key does";
  call.door.Type("y");
  EXPECT_TRUE(call.door.WaitForCaller("]: Y"));
}

TEST(ConsoleProcess, F5RunsAShellOnTheAttachedTerminalAndComesBack) {
  SKIP_UNLESS_INSTALLED("tmux", "tmux");
  AttachedCall call;
  ASSERT_TRUE(call.ready);
  call.sysop->SendKeys({"F5"});
  ASSERT_TRUE(call.door.WaitForCaller("FRED SMITH Has Exited To Dos, Please Wait ..."));
  // The sum is there to tell output from typing: the typed command also appears on the screen, but
  // "shell-says-42" can only come from a shell that ran it.
  call.sysop->SendKeys({"echo shell-says-$((6*7))"}, true);
  call.sysop->SendKeys({"Enter"});
  EXPECT_TRUE(call.sysop->WaitFor("shell-says-42"));
  call.sysop->SendKeys({"exit"}, true);
  call.sysop->SendKeys({"Enter"});
  // The shell's Enter ends the wait for a key: the door goes on to its next screen.
  EXPECT_TRUE(call.door.WaitForCaller("View the rules?"));
  // Searched in received because the next screen may already have replaced this message.
  EXPECT_NE(call.door.received.find("I'm Back!"), std::string::npos);
  EXPECT_TRUE(call.sysop->WaitFor("View the rules?"));
  EXPECT_TRUE(call.sysop->WaitFor("[End]=Keys"));
  // Without the 42, the search covers both the typed command and its output.
  EXPECT_EQ(call.door.received.find("shell-says"), std::string::npos) << "the caller never sees the shell";
}

TEST(ConsoleProcess, DetachingDuringTheShellHangsItUpAndTheCallerPlaysOn) {
  SKIP_UNLESS_INSTALLED("tmux", "tmux");
  AttachedCall call;
  ASSERT_TRUE(call.ready);
  call.sysop->SendKeys({"F5"});
  ASSERT_TRUE(call.door.WaitForCaller("Has Exited To Dos, Please Wait ..."));
  call.sysop->SendKeys({"echo shell-says-$((6*7))"}, true);
  call.sysop->SendKeys({"Enter"});
  ASSERT_TRUE(call.sysop->WaitFor("shell-says-42"));
  call.sysop->SendKeys({"C-]"});
  EXPECT_EQ(call.sysop->WaitForExit(), 0);
  // Nothing is typed on the caller's line before this. Here the door moves on to the next screen
  // without his key, unlike after a chat.
  EXPECT_TRUE(call.door.WaitForCaller("View the rules?"));
  EXPECT_NE(call.door.received.find("I'm Back!"), std::string::npos);
  call.door.Type("y");
  EXPECT_TRUE(call.door.WaitForCaller("]: Y"));
}

TEST(ConsoleProcess, ASecondAttachIsRefusedNamingTheNodeAndWatchingIsNot) {
  SKIP_UNLESS_INSTALLED("tmux", "tmux");
  AttachedCall call;
  ASSERT_TRUE(call.ready);
  PipedRun second = RunWithPipes({"attach", "--console", call.ConsoleDir()});
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("node 1 already has a sysop attached"), std::string::npos) << second.err;

  TmuxTerminal watcher(AttachCommand(call.ConsoleDir(), "--watch 1"), 80, 25);
  ASSERT_TRUE(watcher.WaitFor("Press any key to continue"));
  // The watcher's F8 goes out before the sysop's End. Once the help line has come round to the
  // watcher, an F8 that counted would have had time to send the caller back.
  watcher.SendKeys({"F8"});
  call.sysop->SendKeys({"End"});
  EXPECT_TRUE(watcher.WaitFor("[F10] = Chat")) << "the watcher sees the screen live";
  EXPECT_FALSE(call.door.caller.Shows("Returning You To The BBS")) << "a watcher's keys go nowhere";
}

TEST(ConsoleProcess, AnotherUsersAttachIsRefused) {
  SKIP_UNLESS_INSTALLED("tmux", "tmux");
  BinaryForAnyone program;
  ASSERT_FALSE(program.Path().empty());
  AttachedCall call;
  ASSERT_TRUE(call.ready);
  // Attaching without a node, attaching to a named node and listing must all be refused.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"attach", "--console", call.ConsoleDir()},
        std::vector<std::string>{"attach", "--console", call.ConsoleDir(), "1"},
        std::vector<std::string>{"attach", "--console", call.ConsoleDir(), "--list"}}) {
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    DoorProcess other(program.Path(), args, [&] {
      // The group is changed first, since after setuid the process may no longer do so. Changing
      // users needs root; without it the child leaves with 125 and the status check fails.
      if (setgid(12345) != 0 || setuid(12345) != 0) _exit(125);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(err[1], 2);
      close(err[0]);
    });
    // The test's copy of the write end has to go, or reading the pipe would not come to an end
    // when the child exits.
    close(err[1]);
    std::string said;
    EXPECT_EQ(other.End(err[0], &said), 1) << args.back();
    close(err[0]);
    EXPECT_NE(said.find("Permission denied"), std::string::npos) << said;
  }
  EXPECT_FALSE(call.door.caller.Shows("Returning"));
}

TEST(ConsoleProcess, ListShowsEveryRunningDoor) {
  TempDirectory consoles;
  std::string consoleDir = consoles.Path() + "/CONSOLE";
  TempDirectory one, two, three;
  PrepareCall(one.Path(), 1);
  PrepareCall(two.Path(), 2);
  PrepareCall(three.Path(), 1);
  HeadlessDoor first(one.Path(), consoleDir);
  // The first door must be serving before the third starts on the same node: the first then holds
  // the plain name "1" and the third is listed as "1-" and its process id.
  ASSERT_TRUE(first.WaitForCaller("Press any key to continue"));
  HeadlessDoor second(two.Path(), consoleDir);
  HeadlessDoor third(three.Path(), consoleDir);
  ASSERT_TRUE(second.WaitForCaller("Press any key to continue"));
  ASSERT_TRUE(third.WaitForCaller("Press any key to continue"));

  PipedRun list = RunWithPipes({"attach", "--console", consoleDir, "--list"});
  EXPECT_EQ(list.status, 0);
  // Listed by node, with the plain "1" ahead of "1-pid". Each entry stops before the idle seconds,
  // which vary from run to run; the loop checks the text after them separately.
  std::vector<std::string> expected = {
      "1  JOHN Q PUBLIC  60 min left  " + first.LinePath() + "  2400 bps  idle ",
      "1-" + std::to_string(third.Pid()) + "  JOHN Q PUBLIC  60 min left  " + third.LinePath() +
          "  2400 bps  idle ",
      "2  JOHN Q PUBLIC  60 min left  " + second.LinePath() + "  2400 bps  idle ",
  };
  std::vector<std::string> lines = SplitLines(list.out);
  // Must stop the test on a mismatch, as the loop below indexes expected by the lines found.
  ASSERT_EQ(lines.size(), expected.size()) << list.out;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].rfind(expected[i], 0), 0u) << lines[i];
    EXPECT_NE(lines[i].find(" s  board -  no sysop attached"), std::string::npos) << lines[i];
  }

  PipedRun json = RunWithPipes({"attach", "--console", consoleDir, "--list", "--json"});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(
      json.out.rfind("[{\"node\": 1, \"caller\": \"JOHN Q PUBLIC\", \"minutes_left\": 60, \"wiring\": \"" +
                         first.LinePath() + "\", \"speed\": 2400, \"idle_seconds\": ",
                     0),
      0u)
      << json.out;
  EXPECT_NE(json.out.find("{\"node\": 2, "), std::string::npos) << json.out;
  EXPECT_EQ(json.out.substr(json.out.size() - 3), "}]\n") << json.out;
}

TEST(ConsoleProcess, ATerminalBelow80x25IsToldSo) {
  SKIP_UNLESS_INSTALLED("tmux", "tmux");
  AttachedCall call;
  ASSERT_TRUE(call.ready);
  // Watches because this call already has a sysop, and a second plain attach would be refused
  // before the size mattered.
  TmuxTerminal small(AttachCommand(call.ConsoleDir(), "--watch"), 60, 20);
  EXPECT_TRUE(small.WaitFor("ZORBELLA needs 80x25; this terminal is 60x20"));
}

TEST(ConsoleProcess, AConsoleDirectoryOpenToOthersIsNotUsedAndTheDoorSaysSo) {
  TempDirectory dir;
  PrepareCall(dir.Path(), 1);
  std::string consoleDir = dir.Path() + "/CONSOLE";
  ASSERT_EQ(mkdir(consoleDir.c_str(), 0700), 0);
  // The mode given to mkdir is cut by the umask; chmod sets exactly 0777.
  chmod(consoleDir.c_str(), 0777);
  HeadlessDoor door(dir.Path(), consoleDir);
  ASSERT_TRUE(door.WaitForCaller("Press any key to continue"));
  EXPECT_NE(ReadText(dir.Path() + "/stderr.txt")
                .find("node 1 serves no sysop console: " + consoleDir + " is open to other users"),
            std::string::npos)
      << ReadText(dir.Path() + "/stderr.txt");
  EXPECT_NE(access((consoleDir + "/NODE1.SOCK").c_str(), F_OK), 0);
  door.Type("x");
  EXPECT_TRUE(door.WaitForCaller("View the rules?")) << "the caller plays on";
}

TEST(ConsoleProcess, ADoorOnATerminalKeepsItAndServesNoConsole) {
  TempDirectory dir;
  PrepareCall(dir.Path(), 1);
  int callerMaster = -1, callerSlave = -1, master = -1, slave = -1;
  ASSERT_TRUE(OpenTerminalPty(callerMaster, callerSlave) && OpenTerminalPty(master, slave));
  std::string line = ttyname(callerSlave);
  // No --console is given, and the door has a terminal of its own, so the status line must appear
  // there and no CONSOLE directory may be made.
  DoorProcess door(ZORBELLA_BINARY, {"--com1", line}, [&] {
    close(callerMaster);
    BecomeTerminalsProcess(master, slave);
    setenv("TERM", "xterm", 1);
    if (chdir(dir.Path().c_str()) != 0) _exit(126);
  });
  close(slave);
  CallerScreen local;
  auto deadline = std::chrono::steady_clock::now() + seconds(30);
  std::string bytes;
  while (!local.Shows("[End]=Keys") && std::chrono::steady_clock::now() < deadline) {
    std::string more;
    ReadSome(master, more, 100);
    local.FeedUtf8(more);
    // The caller's side is drained as well, so that the door does not block on a full line while
    // the test watches the other pty.
    ReadSome(callerMaster, bytes, 10);
  }
  EXPECT_TRUE(local.Shows("[End]=Keys"));
  EXPECT_NE(access((dir.Path() + "/CONSOLE").c_str(), F_OK), 0);
  door.Signal(SIGTERM);
  EXPECT_EQ(door.End(master), 143);
  for (int fd : {master, callerMaster, callerSlave}) close(fd);
}

// A BBS that starts its socket doors on a pty nobody reads: the door takes the
// pty for the sysop's terminal, and --console given all the same serves the
// console there, so that the sysop can attach.
TEST(ConsoleProcess, ADoorOnATerminalGivenConsoleServesItThere) {
  TempDirectory dir;
  PrepareCall(dir.Path(), 1);
  std::string consoleDir = dir.Path() + "/given";
  int callerMaster = -1, callerSlave = -1, master = -1, slave = -1;
  ASSERT_TRUE(OpenTerminalPty(callerMaster, callerSlave) && OpenTerminalPty(master, slave));
  std::string line = ttyname(callerSlave);
  DoorProcess door(ZORBELLA_BINARY, {"--com1", line, "--console", consoleDir}, [&] {
    close(callerMaster);
    BecomeTerminalsProcess(master, slave);
    setenv("TERM", "xterm", 1);
    if (chdir(dir.Path().c_str()) != 0) _exit(126);
  });
  close(slave);
  CallerScreen caller;
  auto deadline = std::chrono::steady_clock::now() + seconds(30);
  // The mirror of the test above: the caller's screen is watched here, and the terminal's output
  // is read just to keep it flowing.
  while (!caller.Shows("Press any key to continue") && std::chrono::steady_clock::now() < deadline) {
    std::string more;
    ReadSome(callerMaster, more, 100);
    caller.Feed(more);
    ReadSome(master, more, 10);
  }
  EXPECT_TRUE(caller.Shows("Press any key to continue"));
  EXPECT_EQ(access((consoleDir + "/NODE1.SOCK").c_str(), F_OK), 0);
  // The socket file alone proves little; a listed caller shows that the door answers on it.
  PipedRun list = RunWithPipes({"attach", "--console", consoleDir, "--list"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_NE(list.out.find("JOHN Q PUBLIC"), std::string::npos) << list.out;
  door.Signal(SIGTERM);
  EXPECT_EQ(door.End(master), 143);
  for (int fd : {master, callerMaster, callerSlave}) close(fd);
}

// A console socket that is no door's: NODE1.SOCK in dir, open to everyone,
// listened on as user; whatever reaches it goes to a pipe the test reads.
class FakeConsole {
 public:
  // The child reports through a second pipe once it is listening, so ok means that clients can
  // connect. It stays false if a pipe, the fork or any step in the child fails.
  FakeConsole(const std::string& dir, uid_t user, bool bindAsUser) {
    if (pipe(received_) != 0) return;
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) Serve(dir + "/NODE1.SOCK", user, bindAsUser, ready[1]);
    // With this end closed, a child that exits early makes the read below return 0 instead of
    // waiting for ever.
    close(ready[1]);
    close(received_[1]);
    char byte = 0;
    ok = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
  }
  ~FakeConsole() {
    // The check matters: with pid_ still -1, kill would signal every process the test may signal.
    // The server loops without end, so it has to be killed, and waitpid then clears it away.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(received_[0]);
  }

  // What clients sent it so far.
  std::string Received() {
    // Waits a little for bytes still on their way, so that an empty answer means something.
    std::string bytes;
    ReadSome(received_[0], bytes, 300);
    return bytes;
  }

  bool ok = false;

 private:
  // The user is taken on either before bind, which makes the socket file his, or between bind and
  // listen. The second way lets root create the socket in a directory the user may not enter,
  // while the peer is still seen as that user.
  [[noreturn]] void Serve(const std::string& path, uid_t user, bool bindAsUser, int ready) {
    close(received_[0]);
    signal(SIGPIPE, SIG_IGN);  // a client gone before its prompt
    if (bindAsUser && (setgid(user) != 0 || setuid(user) != 0)) _exit(125);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(124);
    // Connecting to a socket file needs write permission, so it is opened to all: a refusal then
    // comes from attach's own checks.
    chmod(path.c_str(), 0777);
    if (!bindAsUser && (setgid(user) != 0 || setuid(user) != 0)) _exit(125);
    if (listen(fd, 8) != 0) _exit(123);  // the socket's peer is who listens
    (void)!write(ready, "r", 1);
    for (;;) {
      int client = accept(fd, nullptr, nullptr);
      if (client < 0) continue;
      (void)!write(client, "password: ", 10);
      char buffer[256];
      // Passes on whatever a client sends until it closes. Clients are served one at a time.
      for (ssize_t n; (n = read(client, buffer, sizeof buffer)) > 0;) (void)!write(received_[1], buffer, n);
      close(client);
    }
  }

  pid_t pid_ = -1;
  int received_[2] = {-1, -1};
};

// attach checks the console directory and the socket's peer before it sends a
// byte: another user's socket gets nothing, not even the hello.
TEST(ConsoleProcess, AttachSendsNothingToASocketThatNoDoorOfTheDoorsUserServes) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to be a second user";
  constexpr uid_t kOther = 12345;
  TempDirectory dir;
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);  // the other user reaches his directory
  // The first two cases are stopped by the directory, for its mode and then for its owner. In the
  // third the directory is in order and only the listening user is wrong, so the check of the peer
  // has to catch it.
  struct Case {
    const char* what;
    mode_t mode;
    uid_t owner;
    bool bindAsOther;
    const char* said;
  } cases[] = {
      {"a 0755 directory of another user", 0755, kOther, true, "is open to other users"},
      {"a 0700 directory of another user", 0700, kOther, true, "belongs to user 12345"},
      {"root's directory, served by another user", 0700, 0, false, "served by user 12345"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string consoleDir = dir.Path() + "/console" + std::to_string(n++);
    ASSERT_EQ(mkdir(consoleDir.c_str(), c.mode), 0);
    ASSERT_EQ(chmod(consoleDir.c_str(), c.mode), 0);
    // Done before FakeConsole starts, because a server that binds as the other user must be able
    // to create its socket in this directory.
    ASSERT_EQ(chown(consoleDir.c_str(), c.owner, c.owner), 0);
    FakeConsole fake(consoleDir, kOther, c.bindAsOther);
    ASSERT_TRUE(fake.ok) << c.what;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"attach", "--console", consoleDir, "1"},
                                                 std::vector<std::string>{"attach", "--console", consoleDir},
                                                 std::vector<std::string>{"attach", "--console", consoleDir, "--list"}}) {
      PipedRun run = RunWithPipes(args);
      EXPECT_EQ(run.status, 1) << c.what << ": " << run.err;
      EXPECT_NE(run.err.find(c.said), std::string::npos) << c.what << ": " << run.err;
      // One fake server stays up for all three commands, so each round also catches bytes that
      // came late from the one before.
      EXPECT_EQ(fake.Received(), "") << c.what << " " << args.back();
    }
  }
}

TEST(ConsoleProcess, AttachWithBadOptionsOrNoDoorSaysSo) {
  TempDirectory dir;
  PipedRun bad = RunWithPipes({"attach", "--bogus"});
  // Status 2 stands for a command line that makes no sense; a request that was understood but
  // could not be met gives 1.
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "zorbella attach: unknown argument \"--bogus\"; see zorbella attach --help\n");
  PipedRun none = RunWithPipes({"attach", "--console", dir.Path(), "3"});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("no door serves node 3"), std::string::npos) << none.err;
  PipedRun empty = RunWithPipes({"attach", "--console", dir.Path(), "--list", "--json"});
  EXPECT_EQ(empty.status, 0) << "a console directory with no door in it is an empty list";
  EXPECT_EQ(empty.out, "[]\n");
  // The first names a directory that does not exist. The second names none and runs in dir, which
  // holds no console directory either.
  for (std::vector<std::string> args : {std::vector<std::string>{"attach", "--console", dir.Path() + "/none", "--list"},
                                        {"attach", "--list"}}) {
    PipedRun none = RunWithPipes(args, dir.Path());
    EXPECT_EQ(none.status, 1) << "no console directory is nothing to list";
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("no console directory "), std::string::npos) << none.err;
  }
}

TEST(ConsoleProcess, ListShowsWhetherASysopIsAttached) {
  SKIP_UNLESS_INSTALLED("tmux", "tmux");
  AttachedCall call;
  ASSERT_TRUE(call.ready);
  PipedRun list = RunWithPipes({"attach", "--console", call.ConsoleDir(), "--list"});
  EXPECT_EQ(list.status, 0);
  // The caller is still at the welcome screen and has no board yet: the text shows this as "-",
  // the JSON as null.
  EXPECT_NE(list.out.find("  board -  sysop attached\n"), std::string::npos) << list.out;
  PipedRun json = RunWithPipes({"attach", "--console", call.ConsoleDir(), "--list", "--json"});
  EXPECT_NE(json.out.find(", \"board\": null, \"attached\": true}"), std::string::npos) << json.out;
  call.door.Signal(SIGTERM);
  EXPECT_EQ(call.door.End(), 143);
}

}  // namespace
