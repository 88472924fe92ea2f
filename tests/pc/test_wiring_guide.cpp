// The sysop's wiring guide in README.md, run as written: each test reads its
// example from between the guide's markers, lays out the board of the examples
// (/sbbs, the door in /sbbs/xtrn/zorbella, node 1 in /sbbs/node1/) under a
// directory of its own, substitutes what the BBS would (%n, %f, %#) and starts
// the door exactly so.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/caller_screen.h"
#include "support/door_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// The lines of the fenced block that follows "<!-- guide:NAME -->" in the README;
// empty when the README has no such block.
std::vector<std::string> GuideBlock(const std::string& name) {
  std::istringstream readme(ReadText(ZORBELLA_README));
  std::string line;
  std::string marker = "<!-- guide:" + name + " -->";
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

// What follows "label" on a line of the block, blanks before it skipped.
std::string Field(const std::vector<std::string>& block, const std::string& label) {
  for (const std::string& line : block) {
    if (line.rfind(label, 0) != 0) continue;
    size_t start = line.find_first_not_of(' ', label.size());
    return start == std::string::npos ? "" : line.substr(start);
  }
  return "";
}

// A BBS entry: the start-up directory and the command line, as the BBS runs it.
struct DoorEntry {
  std::string directory;
  std::vector<std::string> args;  // args[0] is the program
};

// The board of the guide's examples, under a temporary directory.
class GuideBoard {
 public:
  GuideBoard() {
    for (const char* dir : {"/sbbs/xtrn/zorbella", "/sbbs/node1", "/sbbs/text"})
      std::filesystem::create_directories(root_.Path() + dir);
    std::filesystem::create_symlink(ZORBELLA_BINARY, DoorDir() + "/zorbella");
    CopyScreens(DoorDir());
    std::string config;
    for (const std::string& line : GuideBlock("ZORBELL.CFG")) config += line + "\n";
    WriteText(DoorDir() + "/ZORBELL.CFG", Local(config));
  }

  // The text with the guide's paths moved under this board's root and the BBS's
  // specifiers replaced for node 1.
  std::string Local(const std::string& text) const {
    std::string local = ReplaceAll(text, "/sbbs/", Root() + "/sbbs/");
    local = ReplaceAll(local, "%n", NodeDir() + "/");
    local = ReplaceAll(local, "%f", NodeDir() + "/DOOR.SYS");
    return ReplaceAll(local, "%#", "1");
  }

  // A BBS entry of the guide ("Start-up directory:", "Command line:").
  DoorEntry Entry(const std::string& name) const {
    std::vector<std::string> block = GuideBlock(name);
    return {Local(Field(block, "Start-up directory:")), Words(Local(Field(block, "Command line:")))};
  }

  std::string Root() const { return root_.Path(); }
  std::string DoorDir() const { return Root() + "/sbbs/xtrn/zorbella"; }
  std::string NodeDir() const { return Root() + "/sbbs/node1"; }
  std::string TextDir() const { return Root() + "/sbbs/text"; }

 private:
  TempDirectory root_;
};

// Runs a shell command line of the guide on the board; its exit status.
int RunShellLine(const GuideBoard& board, const std::string& line) {
  DoorProcess shell("/bin/sh", {"-c", board.Local(line)}, [] {});
  return shell.End();
}

// The caller's pty as a BBS with intercepted I/O gives it to a native door.
struct CallerPty {
  CallerPty() { OpenTerminalPty(master, slave); }
  ~CallerPty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  // In the child: the pty as standard input and output, standard error to a file.
  void BecomeStdio(const std::string& dir, const std::string& errPath) const {
    if (chdir(dir.c_str()) != 0) _exit(126);
    setsid();
    dup2(slave, 0);
    dup2(slave, 1);
    FILE* err = fopen(errPath.c_str(), "w");
    if (err) dup2(fileno(err), 2);
    close(master);
    close(slave);
  }
  int master = -1;
  int slave = -1;
};

// Starts a BBS entry of the guide with the caller on a pty.
std::unique_ptr<DoorProcess> StartOnPty(const DoorEntry& entry, CallerPty& pty, const std::string& errPath) {
  std::vector<std::string> args(entry.args.begin() + 1, entry.args.end());
  auto door = std::make_unique<DoorProcess>(entry.args[0], args, [&] { pty.BecomeStdio(entry.directory, errPath); });
  close(pty.slave);
  pty.slave = -1;
  return door;
}

// Runs the guide's pty entry with a caller who plays one whole game; the door's
// exit status, with its standard error in errPath.
int PlayAWholeGameOnThePtyEntry(GuideBoard& board, const std::string& errPath) {
  CallerPty pty;
  auto door = StartOnPty(board.Entry("pty"), pty, errPath);
  PlainCaller caller(pty.master);
  std::string seen;
  EXPECT_TRUE(PlayOneGame(caller, seen)) << seen;
  return door->End(pty.master, &seen);
}

TEST(WiringGuide, TheReadmeHoldsEveryExample) {
  for (const char* name : {"ZORBELL.CFG", "pty", "pty-utf8", "socket", "modem", "local", "DUMMYLOK.DAT"})
    EXPECT_FALSE(GuideBlock(name).empty()) << name;
  GuideBoard board;
  for (const char* name : {"pty", "pty-utf8", "socket"}) {
    DoorEntry entry = board.Entry(name);
    EXPECT_EQ(entry.directory, board.DoorDir()) << name;
    ASSERT_FALSE(entry.args.empty()) << name;
    EXPECT_EQ(entry.args[0], board.DoorDir() + "/zorbella") << name;
  }
}

// A Synchronet-style node: DOOR.SYS in the node directory, the DUMMYLOK.DAT
// marker made as the guide says, the door started from its own directory with %n
// (ending in a slash) as D:. The caller plays a whole game; the score file and
// the bulletins are where the one ZORBELL.CFG names them.
TEST(WiringGuide, APtyNodeWithDoorSysPlaysAWholeGame) {
  GuideBoard board;
  WriteText(board.NodeDir() + "/DOOR.SYS", DoorSysText("COM1:", "2400", "ALICE ANDERS", board.Root() + "/sbbs"));
  std::vector<std::string> marker = GuideBlock("DUMMYLOK.DAT");
  ASSERT_EQ(marker.size(), 1u);
  EXPECT_EQ(RunShellLine(board, marker[0]), 0);
  EXPECT_TRUE(std::filesystem::exists(board.Root() + "/sbbs/DUMMYLOK.DAT"));

  std::string errPath = board.Root() + "/stderr.txt";
  EXPECT_EQ(PlayAWholeGameOnThePtyEntry(board, errPath), 0) << ReadText(errPath);

  EXPECT_EQ(ReadText(errPath), "");
  EXPECT_EQ(ReadText(board.DoorDir() + "/ZORSCORE.DAT").substr(0, 12), "ALICE ANDERS");
  EXPECT_FALSE(std::filesystem::exists(board.NodeDir() + "/ZORSCORE.DAT"));
  EXPECT_NE(ReadText(board.TextDir() + "/zorbella.txt").find("ALICE ANDERS"), std::string::npos);
  EXPECT_NE(ReadText(board.TextDir() + "/zorbella.ans").find("ALICE ANDERS"), std::string::npos);
}

// The same entry with the BBS writing door32.sys instead.
TEST(WiringGuide, APtyNodeWithDoor32SysPlaysAWholeGame) {
  GuideBoard board;
  WriteText(board.NodeDir() + "/door32.sys", Door32SysText(2, 0, "2400", "BOB BAKER", 1));

  std::string errPath = board.Root() + "/stderr.txt";
  EXPECT_EQ(PlayAWholeGameOnThePtyEntry(board, errPath), 0) << ReadText(errPath);

  EXPECT_EQ(ReadText(board.DoorDir() + "/ZORSCORE.DAT").substr(0, 9), "BOB BAKER");
  EXPECT_NE(ReadText(board.TextDir() + "/zorbella.txt").find("BOB BAKER"), std::string::npos);
}

// Waits until text has arrived after from; false when the line ends or time is up.
bool WaitForText(int fd, std::string& seen, const std::string& text, size_t from = 0) {
  auto deadline = Clock::now() + kProcessGiveUpAfter;
  while (seen.find(text, from) == std::string::npos) {
    if (Clock::now() > deadline || !ReadSome(fd, seen, 50)) return false;
  }
  return true;
}

// Where the next character shown after pos is: ANSI sequences, blanks and
// backspaces skipped.
size_t NextShown(const std::string& seen, size_t pos) {
  while (pos < seen.size()) {
    if (seen[pos] == ' ' || seen[pos] == '\b') {
      ++pos;
    } else if (seen[pos] == '\x1b') {
      pos = seen.find_first_of("ABCDHJKmsu", pos + 2);
      if (pos == std::string::npos) return seen.size();
      ++pos;
    } else {
      break;
    }
  }
  return pos;
}

// What the caller typed back at each complete instance of a prompt: the first
// character shown after its "]: ".
std::string EchoesAt(const std::string& seen, const std::string& prompt) {
  std::string echoes;
  for (size_t at = seen.find(prompt); at != std::string::npos; at = seen.find(prompt, at + 1)) {
    size_t pos = seen.find("]: ", at);
    if (pos == std::string::npos) break;
    pos = NextShown(seen, pos + 3);
    if (pos < seen.size()) echoes += seen[pos];
  }
  return echoes;
}

// A caller on a UTF-8 terminal: the welcome screen's frame arrives as UTF-8; a
// typed € (which CP437 lacks) is one "?", a key that continues; a typed é before
// the answer N is one character the prompt ignores, and N goes on.
TEST(WiringGuide, AUtf8CallerSeesTheFramesAndTypesUtf8) {
  GuideBoard board;
  WriteText(board.NodeDir() + "/DOOR.SYS", DoorSysText("COM1:", "2400", "CARL CLARK", board.Root() + "/sbbs"));
  CallerPty pty;
  std::string errPath = board.Root() + "/stderr.txt";
  auto door = StartOnPty(board.Entry("pty-utf8"), pty, errPath);

  std::string seen;
  ASSERT_TRUE(WaitForText(pty.master, seen, "to continue")) << seen;
  EXPECT_NE(seen.find("╔═"), std::string::npos);
  EXPECT_EQ(seen.find('\xc9'), std::string::npos);  // nor the CP437 byte of it
  Send(pty.master, "€");
  size_t rules = seen.size();
  ASSERT_TRUE(WaitForText(pty.master, seen, "View the rules? [", rules)) << seen.substr(rules);
  ASSERT_TRUE(WaitForText(pty.master, seen, "]: ", rules)) << seen.substr(rules);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  Send(pty.master, "éN\r");
  ASSERT_TRUE(WaitForText(pty.master, seen, "Change or Play it? ", rules)) << seen.substr(rules);
  EXPECT_EQ(EchoesAt(seen.substr(rules), "View the rules? ["), "N") << seen.substr(rules);

  door->Signal(SIGTERM);
  EXPECT_EQ(door->End(pty.master, &seen), 143);
  EXPECT_EQ(ReadText(errPath), "");
}

// A DOOR.SYS at 57600, as modern BBSes write it: the caller's turn and the
// computer's (which pauses at each roll at this speed) are played into the next
// round.
TEST(WiringGuide, ADoorSysAt57600Plays) {
  GuideBoard board;
  WriteText(board.NodeDir() + "/DOOR.SYS", DoorSysText("COM1:", "57600", "FAY FOSTER", board.Root() + "/sbbs"));
  CallerPty pty;
  std::string errPath = board.Root() + "/stderr.txt";
  auto door = StartOnPty(board.Entry("pty"), pty, errPath);
  PlainCaller caller(pty.master);
  std::string seen;
  // Any key, the rules, play, the first round's roll.
  ASSERT_TRUE(PlayOneGame(caller, seen, 4)) << seen;
  size_t computer = seen.size();
  EXPECT_TRUE(WaitForText(pty.master, seen, "Change or Play it? ", computer)) << seen.substr(computer);

  door->Signal(SIGTERM);
  EXPECT_EQ(door->End(pty.master, &seen), 143);
  EXPECT_EQ(ReadText(errPath), "");
}

// A telnet client on a socket: it keeps the door's bytes apart from its telnet
// commands (IAC IAC is a 0xFF of the door's), and surrounds every answer with what
// clients send unasked: a window-size report whose bytes include "C" before it, a
// NOP before it and another before its Enter, which is CR NUL or CR LF by turns.
class TelnetCaller : public CallerSide {
 public:
  explicit TelnetCaller(int fd) : fd_(fd) {}

  bool Read(std::string& seen, int timeoutMs) override {
    std::string bytes;
    bool open = ReadSome(fd_, bytes, timeoutMs);
    raw += bytes;
    for (char ch : bytes) Take(static_cast<unsigned char>(ch), seen);
    return open;
  }

  void Answer(const std::string& answer) override {
    Send(fd_, std::string("\xff\xfa\x1f\x00\x43\x00\x43\xff\xf0", 9));  // NAWS 67 x 67
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::string line = kNop;
    for (char ch : answer) line += ch == '\r' ? kNop + (crNul_ ? std::string("\r\0", 2) : "\r\n") : std::string(1, ch);
    crNul_ = !crNul_;
    Send(fd_, line);
  }

  static inline const std::string kNop = "\xff\xf1";

  std::string raw;       // everything the door sent
  std::string commands;  // its telnet commands, each as IAC, verb and option
 private:
  enum class Phase { kData, kIac, kOption, kSub, kSubIac };

  void Take(unsigned char byte, std::string& seen) {
    switch (phase_) {
      case Phase::kData:
        if (byte == 0xFF) phase_ = Phase::kIac; else seen += static_cast<char>(byte);
        return;
      case Phase::kIac:
        if (byte == 0xFF) seen += '\xff';
        phase_ = byte == 0xFF ? Phase::kData : byte == 0xFA ? Phase::kSub : byte >= 0xFB ? Phase::kOption : Phase::kData;
        if (byte >= 0xFB && byte != 0xFF) commands += std::string("\xff") + static_cast<char>(byte);
        return;
      case Phase::kOption:
        commands += static_cast<char>(byte);
        phase_ = Phase::kData;
        return;
      case Phase::kSub:
        if (byte == 0xFF) phase_ = Phase::kSubIac;
        return;
      case Phase::kSubIac:
        phase_ = byte == 0xF0 ? Phase::kData : Phase::kSub;
        return;
    }
  }

  int fd_;
  Phase phase_ = Phase::kData;
  bool crNul_ = true;
};

// The socket entry with a socket pair: the door offers character mode and
// binary, refuses the window size, keeps every command and report away from the
// game (no "C" from a report ever answers the first-roll prompt), takes CR NUL and
// CR LF as Enter, and doubles the 0xFF in the caller's name.
TEST(WiringGuide, ATelnetCallerOnAHandedOverSocketPlaysAWholeGame) {
  GuideBoard board;
  constexpr int kHandle = 5;
  WriteText(board.NodeDir() + "/DOOR32.SYS", Door32SysText(2, kHandle, "2400", "J\xffN DOE", 1));
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  DoorEntry entry = board.Entry("socket");
  std::vector<std::string> args;
  for (size_t i = 1; i < entry.args.size(); ++i) args.push_back(ReplaceAll(entry.args[i], "fd:N", "fd:" + std::to_string(kHandle)));
  std::string errPath = board.Root() + "/stderr.txt";
  DoorProcess door(entry.args[0], args, [&] {
    if (chdir(entry.directory.c_str()) != 0) _exit(126);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    FILE* err = fopen(errPath.c_str(), "w");
    if (err) dup2(fileno(err), 2);
    dup2(fds[1], kHandle);
    close(fds[0]);
  });
  close(fds[1]);
  int client = fds[0];

  TelnetCaller caller(client);
  std::string seen;
  auto deadline = Clock::now() + std::chrono::seconds(30);
  while (caller.raw.size() < 15 && Clock::now() < deadline) caller.Read(seen, 50);
  EXPECT_EQ(caller.raw.substr(0, 15), std::string("\xff\xfb\x01\xff\xfb\x03\xff\xfd\x03\xff\xfb\x00\xff\xfd\x00", 15));
  // The client's answers, and an offer of the window size.
  Send(client, std::string("\xff\xfd\x01\xff\xfd\x03\xff\xfb\x03\xff\xfd\x00\xff\xfb\x00\xff\xfb\x1f", 18));

  EXPECT_TRUE(PlayOneGame(caller, seen)) << seen;
  EXPECT_EQ(door.End(), 0) << ReadText(errPath);
  while (caller.Read(seen, 50)) {
  }
  close(client);

  EXPECT_NE(caller.commands.find("\xff\xfe\x1f"), std::string::npos);  // DONT NAWS
  std::string firstRolls = EchoesAt(seen, "C/R/Q");
  EXPECT_EQ(firstRolls, std::string(firstRolls.size(), 'N'));
  EXPECT_EQ(firstRolls.size(), 10u);
  EXPECT_NE(caller.raw.find("J\xff\xffn Doe"), std::string::npos);
  EXPECT_NE(seen.find("J\xffn Doe"), std::string::npos);
  EXPECT_EQ(ReadText(board.DoorDir() + "/ZORSCORE.DAT").substr(0, 7), "J\xffN DOE");
}

// The modem script, with a pty standing in for /dev/ttyS0: the caller plays on
// the line, nothing reaches the script's standard output, the log stays empty.
TEST(WiringGuide, TheModemScriptPlaysOnTheSerialLine) {
  GuideBoard board;
  WriteText(board.NodeDir() + "/DOOR.SYS", DoorSysText("COM1:", "2400", "DORA DIXON", board.Root() + "/sbbs"));
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  std::string script;
  for (const std::string& line : GuideBlock("modem")) script += line + "\n";
  script = ReplaceAll(board.Local(script), "/dev/ttyS0", ttyname(slave));
  WriteText(board.Root() + "/zorbella-modem", script);

  std::string out = board.Root() + "/stdout.txt";
  DoorProcess door("/bin/sh", {board.Root() + "/zorbella-modem"}, [&] {
    FILE* file = fopen(out.c_str(), "w");
    if (file) dup2(fileno(file), 1);
    close(master);
    close(slave);
  });
  PlainCaller caller(master);
  std::string seen;
  EXPECT_TRUE(PlayOneGame(caller, seen)) << seen;
  EXPECT_EQ(door.End(master, &seen), 0) << ReadText(board.DoorDir() + "/zorbella.log");
  close(master);
  close(slave);

  EXPECT_EQ(ReadText(board.DoorDir() + "/zorbella.log"), "");
  EXPECT_EQ(ReadText(out), "");
  EXPECT_EQ(ReadText(board.DoorDir() + "/ZORSCORE.DAT").substr(0, 10), "DORA DIXON");
}

// The local test: a COM0: DOOR.SYS, the door on a terminal of its own, which
// shows the game and the status line; SIGTERM ends it.
TEST(WiringGuide, TheLocalTestPlaysOnTheTerminal) {
  GuideBoard board;
  WriteText(board.NodeDir() + "/DOOR.SYS", DoorSysText("COM0:", "0", "EVE EVANS", board.Root() + "/sbbs"));
  std::vector<std::string> block = GuideBlock("local");
  ASSERT_EQ(block.size(), 2u);
  ASSERT_EQ(block[0].rfind("cd ", 0), 0u);
  std::string dir = board.Local(block[0].substr(3));
  std::vector<std::string> command = Words(board.Local(block[1]));
  ASSERT_FALSE(command.empty());
  std::string program = command[0].rfind("./", 0) == 0 ? dir + command[0].substr(1) : command[0];

  int console = -1, terminal = -1;
  ASSERT_TRUE(OpenTerminalPty(console, terminal));
  struct CloseAtEnd {
    int fd;
    ~CloseAtEnd() { close(fd); }
  } closeConsole{console};  // after the door is ended
  DoorProcess door(program, std::vector<std::string>(command.begin() + 1, command.end()), [&] {
    BecomeTerminalsProcess(console, terminal);
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm", 1);
    setenv("LANG", "C.UTF-8", 1);
  });
  close(terminal);

  CallerScreen screen;
  auto waitFor = [&](const std::string& text) {
    auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!screen.Shows(text) && Clock::now() < deadline) {
      std::string bytes;
      if (!ReadSome(console, bytes, 50)) return false;
      screen.FeedUtf8(bytes);
    }
    return screen.Shows(text);
  };
  EXPECT_TRUE(waitFor("Press any key to continue"));
  EXPECT_TRUE(waitFor("EVE EVANS"));  // the status line
  Send(console, " ");
  EXPECT_TRUE(waitFor("This is your first visit to ZORBELLA!!!"));

  door.Signal(SIGTERM);
  std::string bytes;
  EXPECT_EQ(door.End(console, &bytes), 143);
  EXPECT_TRUE(door.Exited()) << "ended by a signal, not by exiting";
}

}  // namespace
