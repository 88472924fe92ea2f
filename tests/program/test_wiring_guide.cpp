// The sysop's wiring guide in README.md, run as written: each test reads its
// example from between the guide's markers, lays out the boards of the examples
// (Synchronet in /sbbs, ENiGMA½ in /home/enigma, Mystic in /mystic, WWIV in
// /wwiv, each with the door installed and node 1's drop-file directory) under a
// directory of its own, substitutes what the BBS would (its specifiers: %f, %n,
// %H, {dropFilePath}, {srvPort}, %N, %E...) and starts the door exactly so.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/caller_screen.h"
#include "support/door_process.h"
#include "support/readme_blocks.h"

namespace {

using Clock = std::chrono::steady_clock;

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

// The double-quoted strings of a text, in order.
std::vector<std::string> QuotedStrings(const std::string& text) {
  std::vector<std::string> strings;
  for (size_t open = text.find('"'); open != std::string::npos; open = text.find('"', open + 1)) {
    size_t close = text.find('"', open + 1);
    if (close == std::string::npos) break;
    strings.push_back(text.substr(open + 1, close - open - 1));
    open = close;
  }
  return strings;
}

// What follows "label" in a line of the block, blanks before it and the line's
// own indentation skipped.
std::string IndentedField(const std::vector<std::string>& block, const std::string& label) {
  std::vector<std::string> trimmed;
  for (const std::string& line : block) {
    size_t start = line.find_first_not_of(' ');
    trimmed.push_back(start == std::string::npos ? "" : line.substr(start));
  }
  return Field(trimmed, label);
}

// The boards of the guide's examples, under a temporary directory, with node 1.
class GuideBoard {
 public:
  GuideBoard() {
    for (const std::string& dir : {SbbsDoorDir(), NodeDir(), TextDir(), Root() + "/sbbs/node2", EnigmaDoorDir(),
                                    EnigmaDropDir(), EnigmaTextDir(), Root() + "/home/enigma/www", MysticDoorDir(),
                                    MysticTempDir(), WwivDoorDir(), WwivTempDir()})
      std::filesystem::create_directories(dir);
    for (const std::string& dir : {SbbsDoorDir(), EnigmaDoorDir(), MysticDoorDir(), WwivDoorDir()}) {
      std::filesystem::create_symlink(ZORBELLA_BINARY, dir + "/zorbella");
      CopyScreens(dir);
      std::string config;
      for (const std::string& line : ReadmeBlock("guide", dir == EnigmaDoorDir() ? "enigma-ZORBELL.CFG" : "ZORBELL.CFG"))
        config += line + "\n";
      WriteText(dir + "/ZORBELL.CFG", Local(config));
    }
    specifiers_ = {
        {"%n", NodeDir() + "/"},
        {"%f", NodeDir() + "/DOOR.SYS"},
        {"%#", "1"},
        {"{dropFilePath}", EnigmaDropDir() + "/DOOR32.SYS"},
        {"{dropFileDir}", EnigmaDropDir() + "/"},
        {"{node}", "1"},
        {"%N", "1"},
        {"%E", WwivTempDir() + "/door32.sys"},
        {"%R", WwivTempDir() + "/door.sys"},
    };
  }

  // What the BBS puts in place of a specifier in this test (a handle, a port, the
  // drop file it wrote).
  void Specify(const std::string& specifier, const std::string& value) { specifiers_[specifier] = value; }

  // The text with the guide's paths moved under this board's root and the BBS's
  // specifiers replaced for node 1.
  std::string Local(const std::string& text) const {
    std::string local = text;
    for (const char* top : {"/sbbs/", "/home/enigma/", "/mystic/", "/wwiv/"}) local = ReplaceAll(local, top, Root() + top);
    for (const auto& [specifier, value] : specifiers_) local = ReplaceAll(local, specifier, value);
    return local;
  }

  // A Synchronet entry of the guide ("Start-up Directory:", "Command Line:").
  DoorEntry Entry(const std::string& name) const {
    std::vector<std::string> block = ReadmeBlock("guide", name);
    return {Local(Field(block, "Start-up Directory:")), Words(Local(Field(block, "Command Line:")))};
  }

  // An ENiGMA½ abracadabra entry of the guide: cwd, cmd and the args array.
  DoorEntry EnigmaEntry(const std::string& name) const {
    std::vector<std::string> block = ReadmeBlock("guide", name);
    DoorEntry entry{Local(IndentedField(block, "cwd:")), {Local(IndentedField(block, "cmd:"))}};
    for (const std::string& arg : QuotedStrings(IndentedField(block, "args:"))) entry.args.push_back(Local(arg));
    return entry;
  }

  // An entry the BBS runs with /bin/sh from its own directory: the line after
  // label (Mystic's "Data:", WWIV's "Filename:").
  DoorEntry ShellEntry(const std::string& name, const std::string& label) const {
    return {Root(), {"/bin/sh", "-c", Local(Field(ReadmeBlock("guide", name), label))}};
  }

  std::string Root() const { return root_.Path(); }
  std::string DoorDir() const { return SbbsDoorDir(); }
  std::string SbbsDoorDir() const { return Root() + "/sbbs/xtrn/zorbella"; }
  std::string NodeDir() const { return Root() + "/sbbs/node1"; }
  std::string TextDir() const { return Root() + "/sbbs/text"; }
  std::string EnigmaDoorDir() const { return Root() + "/home/enigma/doors/zorbella"; }
  std::string EnigmaDropDir() const { return Root() + "/home/enigma/drop/node1"; }
  std::string EnigmaTextDir() const { return Root() + "/home/enigma/text"; }
  std::string EnigmaPage() const { return Root() + "/home/enigma/www/zorbella.html"; }
  std::string MysticDoorDir() const { return Root() + "/mystic/doors/zorbella"; }
  std::string MysticTempDir() const { return Root() + "/mystic/temp1"; }
  std::string WwivDoorDir() const { return Root() + "/wwiv/doors/zorbella"; }
  std::string WwivTempDir() const { return Root() + "/wwiv/e/1/temp"; }

 private:
  TempDirectory root_;
  std::map<std::string, std::string> specifiers_;
};

// Runs a shell command line of the guide on the board, from the board's root (so
// that a wrong line leaves nothing outside it); its exit status.
int RunShellLine(const GuideBoard& board, const std::string& line) {
  std::string root = board.Root();
  DoorProcess shell("/bin/sh", {"-c", board.Local(line)}, [&] {
    if (chdir(root.c_str()) != 0) _exit(126);
  });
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

// Runs a BBS entry with a caller on a pty who plays one whole game; the door's
// exit status, with its standard error in errPath.
int PlayAWholeGameOnAPty(const DoorEntry& entry, const std::string& errPath) {
  CallerPty pty;
  auto door = StartOnPty(entry, pty, errPath);
  PlainCaller caller(pty.master);
  std::string seen;
  EXPECT_TRUE(PlayOneGame(caller, seen)) << seen;
  return door->End(pty.master, &seen);
}

int PlayAWholeGameOnThePtyEntry(GuideBoard& board, const std::string& errPath) {
  return PlayAWholeGameOnAPty(board.Entry("pty"), errPath);
}

bool HasArgument(const DoorEntry& entry, const std::string& arg) {
  for (const std::string& given : entry.args)
    if (given == arg || given.find(" " + arg + " ") != std::string::npos) return true;
  return false;
}

TEST(WiringGuide, TheReadmeHoldsEveryExample) {
  for (const char* name : {"ZORBELL.CFG", "pty", "socket", "DUMMYLOK.DAT", "enigma-stdio", "enigma-socket",
                           "enigma-submit", "enigma-doorsys", "enigma-DUMMYLOK.DAT", "enigma-ZORBELL.CFG", "mystic",
                           "wwiv-stdio", "wwiv-socket", "wwiv-stdio-utf8", "modem", "local"})
    EXPECT_FALSE(ReadmeBlock("guide", name).empty()) << name;
  GuideBoard board;
  std::vector<std::pair<std::string, DoorEntry>> entries;
  for (const char* name : {"pty", "socket"}) {
    DoorEntry entry = board.Entry(name);
    EXPECT_EQ(entry.directory, board.SbbsDoorDir()) << name;
    ASSERT_FALSE(entry.args.empty()) << name;
    EXPECT_EQ(entry.args[0], board.SbbsDoorDir() + "/zorbella") << name;
    entries.emplace_back(name, entry);
  }
  for (const char* name : {"enigma-stdio", "enigma-socket", "enigma-doorsys"}) {
    DoorEntry entry = board.EnigmaEntry(name);
    EXPECT_EQ(entry.directory, board.EnigmaDoorDir()) << name;
    EXPECT_EQ(entry.args[0], board.EnigmaDoorDir() + "/zorbella") << name;
    entries.emplace_back(name, entry);
  }
  entries.emplace_back("mystic", board.ShellEntry("mystic", "Data:"));
  entries.emplace_back("wwiv-stdio", board.ShellEntry("wwiv-stdio", "Filename:"));
  entries.emplace_back("wwiv-socket", board.ShellEntry("wwiv-socket", "Filename:"));
  entries.emplace_back("wwiv-stdio-utf8", board.ShellEntry("wwiv-stdio-utf8", "Filename:"));
  // Every entry names its drop file and logs its calls; only the raw telnet
  // sockets speak telnet; ENiGMA½'s entries serve the console, whatever pty
  // ENiGMA½ gives them; no Synchronet or ENiGMA½ entry sends UTF-8, which
  // those BBSes make of the door's CP437 themselves.
  for (const auto& [name, entry] : entries) {
    EXPECT_TRUE(HasArgument(entry, "--drop-file")) << name;
    EXPECT_TRUE(HasArgument(entry, "--log")) << name;
    bool enigma = name.rfind("enigma", 0) == 0;
    EXPECT_EQ(HasArgument(entry, "--console"), enigma) << name;
    bool utf8 = false;
    for (const std::string& arg : entry.args) utf8 = utf8 || arg.find("utf8") != std::string::npos;
    EXPECT_EQ(utf8, name == "wwiv-stdio-utf8") << name;
    bool telnet = false;
    for (const std::string& arg : entry.args) telnet = telnet || arg.find("telnet") != std::string::npos;
    EXPECT_EQ(telnet, name == "mystic" || name == "wwiv-socket") << name;
  }
}

// The doors menu's submit entry of the guide starts the guide's socket entry.
TEST(WiringGuide, TheEnigmaSubmitEntryStartsTheSocketEntry) {
  std::string submit;
  for (const std::string& line : ReadmeBlock("guide", "enigma-submit")) submit += line + "\n";
  EXPECT_NE(submit.find("submit: ["), std::string::npos) << submit;
  EXPECT_NE(submit.find("value: { command: \""), std::string::npos) << submit;
  std::vector<std::string> socket = ReadmeBlock("guide", "enigma-socket");
  ASSERT_FALSE(socket.empty());
  std::string name = socket[0].substr(0, socket[0].find(':'));
  EXPECT_NE(submit.find("action: @menu:" + name + "\n"), std::string::npos) << submit;
}

// A Synchronet node with intercepted I/O: DOOR.SYS in the node directory with the
// node's own directory on line 33, the DUMMYLOK.DAT markers made as the guide
// says, the door started from its own directory with %f. The caller plays a whole
// game; the score file and the bulletins are where the one ZORBELL.CFG names them.
TEST(WiringGuide, APtyNodeWithDoorSysPlaysAWholeGame) {
  GuideBoard board;
  WriteText(board.NodeDir() + "/DOOR.SYS", DoorSysText("COM1:", "2400", "ALICE ANDERS", board.NodeDir() + "/"));
  std::vector<std::string> marker = ReadmeBlock("guide", "DUMMYLOK.DAT");
  ASSERT_EQ(marker.size(), 1u);
  EXPECT_EQ(RunShellLine(board, marker[0]), 0);
  EXPECT_TRUE(std::filesystem::exists(board.NodeDir() + "/DUMMYLOK.DAT"));
  EXPECT_TRUE(std::filesystem::exists(board.Root() + "/sbbs/node2/DUMMYLOK.DAT"));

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
  board.Specify("%f", board.NodeDir() + "/door32.sys");

  std::string errPath = board.Root() + "/stderr.txt";
  EXPECT_EQ(PlayAWholeGameOnThePtyEntry(board, errPath), 0) << ReadText(errPath);

  EXPECT_EQ(ReadText(board.DoorDir() + "/ZORSCORE.DAT").substr(0, 9), "BOB BAKER");
  EXPECT_NE(ReadText(board.TextDir() + "/zorbella.txt").find("BOB BAKER"), std::string::npos);
  // Filed under his alias: his real name is on no bulletin and in no record.
  for (const std::string& file : {board.DoorDir() + "/ZORSCORE.DAT", board.TextDir() + "/zorbella.txt",
                                  board.TextDir() + "/zorbella.ans", board.DoorDir() + "/calls.log"})
    EXPECT_EQ(ReadText(file).find("Private Realname"), std::string::npos) << file;
  EXPECT_NE(ReadText(board.DoorDir() + "/calls.log").find("BOB BAKER"), std::string::npos);
}

// DOOR32.SYS as Synchronet writes it for intercepted I/O: LF line ends, comm type
// 0 and handle -1. An older DOOR.SYS of another caller lies beside it and is newer
// than nothing: the file %f names is the one read.
TEST(WiringGuide, SynchronetsDoor32SysOfInterceptedIoPlays) {
  GuideBoard board;
  WriteText(board.NodeDir() + "/DOOR.SYS", DoorSysText("COM1:", "2400", "PREVIOUS CALLER", board.NodeDir() + "/"));
  WriteText(board.NodeDir() + "/DOOR32.SYS", ReplaceAll(Door32SysText(0, -1, "2400", "GUS GRANT", 1), "\r\n", "\n"));
  board.Specify("%f", board.NodeDir() + "/DOOR32.SYS");

  std::string errPath = board.Root() + "/stderr.txt";
  EXPECT_EQ(PlayAWholeGameOnThePtyEntry(board, errPath), 0) << ReadText(errPath);

  EXPECT_EQ(ReadText(errPath), "");
  std::string scores = ReadText(board.DoorDir() + "/ZORSCORE.DAT");
  EXPECT_EQ(scores.substr(0, 9), "GUS GRANT");
  EXPECT_EQ(scores.find("PREVIOUS"), std::string::npos);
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
  WriteText(board.WwivTempDir() + "/door32.sys", Door32SysText(2, 0, "2400", "CARL CLARK", 1));
  CallerPty pty;
  std::string errPath = board.Root() + "/stderr.txt";
  auto door = StartOnPty(board.ShellEntry("wwiv-stdio-utf8", "Filename:"), pty, errPath);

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

// Starts an entry with handle as the caller's socket (the other end of a socket
// pair, returned in client), standard input and output on /dev/null and standard
// error in errPath.
std::unique_ptr<DoorProcess> StartOnSocket(const DoorEntry& entry, int handle, int& client, const std::string& errPath) {
  int fds[2];
  client = -1;
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return nullptr;
  std::vector<std::string> args(entry.args.begin() + 1, entry.args.end());
  auto door = std::make_unique<DoorProcess>(entry.args[0], args, [&] {
    if (chdir(entry.directory.c_str()) != 0) _exit(126);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    FILE* err = fopen(errPath.c_str(), "w");
    if (err) dup2(fileno(err), 2);
    dup2(fds[1], handle);
    close(fds[0]);
  });
  close(fds[1]);
  client = fds[0];
  return door;
}

// A telnet client plays a whole game on an entry that is given its raw socket as
// handle 5 (by %H or through line 2 of the DOOR32.SYS at door32Path): the door
// offers character mode and binary, refuses the window size, keeps every command
// and report away from the game (no "C" from a report ever answers the first-roll
// prompt), takes CR NUL and CR LF as Enter, and doubles the 0xFF in the caller's
// name.
void PlayAsATelnetClient(GuideBoard& board, const DoorEntry& entry, const std::string& door32Path,
                         const std::string& doorDir) {
  constexpr int kHandle = 5;
  WriteText(door32Path, Door32SysText(2, kHandle, "2400", "J\xffN DOE", 1));
  std::string errPath = board.Root() + "/stderr.txt";
  int client = -1;
  auto door = StartOnSocket(entry, kHandle, client, errPath);
  ASSERT_TRUE(door);

  TelnetCaller caller(client);
  std::string seen;
  auto deadline = Clock::now() + std::chrono::seconds(30);
  while (caller.raw.size() < 15 && Clock::now() < deadline) caller.Read(seen, 50);
  EXPECT_EQ(caller.raw.substr(0, 15), std::string("\xff\xfb\x01\xff\xfb\x03\xff\xfd\x03\xff\xfb\x00\xff\xfd\x00", 15));
  // The client's answers, and an offer of the window size.
  Send(client, std::string("\xff\xfd\x01\xff\xfd\x03\xff\xfb\x03\xff\xfd\x00\xff\xfb\x00\xff\xfb\x1f", 18));

  EXPECT_TRUE(PlayOneGame(caller, seen)) << seen;
  EXPECT_EQ(door->End(), 0) << ReadText(errPath);
  while (caller.Read(seen, 50)) {
  }
  close(client);

  EXPECT_NE(caller.commands.find("\xff\xfe\x1f"), std::string::npos);  // DONT NAWS
  std::string firstRolls = EchoesAt(seen, "C/R/Q");
  EXPECT_EQ(firstRolls, std::string(firstRolls.size(), 'N'));
  EXPECT_EQ(firstRolls.size(), 10u);
  EXPECT_NE(caller.raw.find("J\xff\xffn Doe"), std::string::npos);
  EXPECT_NE(seen.find("J\xffn Doe"), std::string::npos);
  EXPECT_EQ(ReadText(doorDir + "/ZORSCORE.DAT").substr(0, 7), "J\xffN DOE");
}

// WWIV's socket chain: the raw telnet socket as %H.
TEST(WiringGuide, ATelnetCallerOnAWwivSocketChainPlaysAWholeGame) {
  GuideBoard board;
  board.Specify("%H", "5");
  PlayAsATelnetClient(board, board.ShellEntry("wwiv-socket", "Filename:"), board.WwivTempDir() + "/door32.sys",
                      board.WwivDoorDir());
}

// Mystic's D3 door: the raw telnet socket named on line 2 of its door32.sys in
// the node's temporary directory. (The door32 line is built elsewhere.)
TEST(WiringGuide, ATelnetCallerOnAMysticDoorPlaysAWholeGame) {
  GuideBoard board;
  PlayAsATelnetClient(board, board.ShellEntry("mystic", "Data:"), board.MysticTempDir() + "/door32.sys",
                      board.MysticDoorDir());
}

// Synchronet's socket without intercepted I/O: a copy of the caller's bytes that
// the BBS has already freed of telnet, given as %H. The door plays a whole game on
// it as a plain line: it starts no telnet negotiation, and the 0xFF in the
// caller's name goes out as one byte, not doubled.
TEST(WiringGuide, ASynchronetSocketIsAPlainLine) {
  GuideBoard board;
  board.Specify("%H", "5");
  WriteText(board.NodeDir() + "/DOOR32.SYS", Door32SysText(2, 5, "2400", "J\xffN DOE", 1));
  board.Specify("%f", board.NodeDir() + "/DOOR32.SYS");
  std::string errPath = board.Root() + "/stderr.txt";
  int client = -1;
  auto door = StartOnSocket(board.Entry("socket"), 5, client, errPath);
  ASSERT_TRUE(door);
  PlainCaller caller(client);
  std::string seen;
  EXPECT_TRUE(PlayOneGame(caller, seen)) << seen;
  EXPECT_EQ(door->End(client, &seen), 0) << ReadText(errPath);
  close(client);

  EXPECT_NE(seen.rfind("\xff", 0), 0u) << "the door began with a telnet command";
  EXPECT_NE(seen.find("J\xffn Doe"), std::string::npos);
  EXPECT_EQ(seen.find("J\xff\xffn Doe"), std::string::npos);
  EXPECT_EQ(ReadText(board.DoorDir() + "/ZORSCORE.DAT").substr(0, 7), "J\xffN DOE");
}

// WWIV's STDIO chain: door32.sys (%E) in the instance's temporary directory, the
// caller on an 80x25 pty.
TEST(WiringGuide, AWwivStdioChainPlaysAWholeGame) {
  GuideBoard board;
  WriteText(board.WwivTempDir() + "/door32.sys", Door32SysText(2, 0, "2400", "WANDA WEST", 1));
  std::string errPath = board.Root() + "/stderr.txt";
  EXPECT_EQ(PlayAWholeGameOnAPty(board.ShellEntry("wwiv-stdio", "Filename:"), errPath), 0) << ReadText(errPath);
  EXPECT_EQ(ReadText(errPath), "");
  EXPECT_EQ(ReadText(board.WwivDoorDir() + "/ZORSCORE.DAT").substr(0, 10), "WANDA WEST");
}

// What an ENiGMA½ entry of the guide leaves after a call that ended normally:
// the bulletins and the page where the ENiGMA½ ZORBELL.CFG names them, holding
// the caller, and the call's line in the entry's log.
void ExpectEnigmasBulletinsPageAndLog(const GuideBoard& board, const std::string& caller) {
  EXPECT_NE(ReadText(board.EnigmaTextDir() + "/zorbella.txt").find(caller), std::string::npos);
  EXPECT_NE(ReadText(board.EnigmaTextDir() + "/zorbella.ans").find(caller), std::string::npos);
  EXPECT_NE(ReadText(board.EnigmaPage()).find(caller), std::string::npos);
  EXPECT_NE(ReadText(board.EnigmaDoorDir() + "/calls.log").find(caller), std::string::npos)
      << ReadText(board.EnigmaDoorDir() + "/calls.log");
}

// ENiGMA½ with io: stdio and DOOR32.SYS (comm type 2, no handle). A newer DOOR.SYS
// of the previous caller, as a crash leaves it, lies beside it: {dropFilePath}
// names the file to read, and the new caller plays.
TEST(WiringGuide, AnEnigmaStdioDoorPlaysAWholeGame) {
  GuideBoard board;
  WriteText(board.EnigmaDropDir() + "/DOOR32.SYS", Door32SysText(2, -1, "2400", "ERIN ENIGMA", 1));
  WriteText(board.EnigmaDropDir() + "/DOOR.SYS", DoorSysText("COM1:", "57600", "PREVIOUS CALLER", "X:\\MAIN\\"));
  std::string errPath = board.Root() + "/stderr.txt";
  EXPECT_EQ(PlayAWholeGameOnAPty(board.EnigmaEntry("enigma-stdio"), errPath), 0) << ReadText(errPath);
  EXPECT_EQ(ReadText(errPath), "");
  std::string scores = ReadText(board.EnigmaDoorDir() + "/ZORSCORE.DAT");
  EXPECT_EQ(scores.substr(0, 11), "ERIN ENIGMA");
  EXPECT_EQ(scores.find("PREVIOUS"), std::string::npos);
  ExpectEnigmasBulletinsPageAndLog(board, "ERIN ENIGMA");
}

// ENiGMA½'s listener for a socket door on {srvPort}, which the door connects back
// to, and the node-pty ENiGMA½ gives the door as its terminal, which nobody but
// a drain reads.
class EnigmaSocketDoor {
 public:
  EnigmaSocketDoor(GuideBoard& board, const std::string& name) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 1) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "no listener";
      return;
    }
    board.Specify("{srvPort}", std::to_string(ntohs(address.sin_port)));
    DoorEntry entry = board.EnigmaEntry(name);
    errPath_ = board.Root() + "/stderr.txt";
    OpenTerminalPty(master_, slave_);
    int master = master_, slave = slave_, listener = listener_;
    std::string errPath = errPath_;
    door_ = std::make_unique<DoorProcess>(entry.args[0], std::vector<std::string>(entry.args.begin() + 1, entry.args.end()),
                                          [=] {
                                            BecomeTerminalsProcess(master, slave);
                                            setenv("TERM", "xterm", 1);
                                            if (chdir(entry.directory.c_str()) != 0) _exit(126);
                                            FILE* err = fopen(errPath.c_str(), "w");
                                            if (err) dup2(fileno(err), 2);
                                            close(listener);
                                          });
    close(slave_);
    slave_ = -1;
    drain_ = std::thread([this] {
      std::string ignored;
      while (!stop_ && ReadSome(master_, ignored, 50)) ignored.clear();
    });
    pollfd waiting{listener_, POLLIN, 0};
    client = poll(&waiting, 1, 10000) == 1 ? accept(listener_, nullptr, nullptr) : -1;
  }
  ~EnigmaSocketDoor() {
    stop_ = true;
    if (drain_.joinable()) drain_.join();
    for (int fd : {client, listener_, master_, slave_})
      if (fd >= 0) close(fd);
  }
  int End(std::string& seen) { return door_->End(client, &seen); }
  std::string Errors() const { return ReadText(errPath_); }

  int client = -1;

 private:
  int listener_ = -1, master_ = -1, slave_ = -1;
  std::string errPath_;
  std::unique_ptr<DoorProcess> door_;
  std::atomic<bool> stop_{false};
  std::thread drain_;
};

// ENiGMA½ with io: socket: the door connects back to the listener on {srvPort}
// and plays a whole game there, serving its console although ENiGMA½ gave it a
// pty; the bulletins, the page and the log are written. (The tcp: line is built
// elsewhere.)
TEST(WiringGuide, AnEnigmaSocketDoorConnectsBackAndPlays) {
  GuideBoard board;
  WriteText(board.EnigmaDropDir() + "/DOOR32.SYS", Door32SysText(2, -1, "2400", "SAM SOCKET", 1));
  EnigmaSocketDoor door(board, "enigma-socket");
  ASSERT_GE(door.client, 0) << "the door did not connect back: " << door.Errors();
  PlainCaller caller(door.client);
  std::string seen;
  ASSERT_TRUE(WaitForText(door.client, seen, "to continue")) << seen;
  EXPECT_TRUE(std::filesystem::exists(board.EnigmaDoorDir() + "/CONSOLE/NODE1.SOCK")) << door.Errors();
  EXPECT_TRUE(PlayOneGame(caller, seen)) << seen;
  EXPECT_EQ(door.End(seen), 0) << door.Errors();
  EXPECT_EQ(ReadText(board.EnigmaDoorDir() + "/ZORSCORE.DAT").substr(0, 10), "SAM SOCKET");
  ExpectEnigmasBulletinsPageAndLog(board, "SAM SOCKET");
  EXPECT_EQ(door.Errors(), "");
}

// ENiGMA½'s DOOR.SYS with X:\MAIN\ on line 33, the door's directory mapped as X:
// (the speed is 2400 here, where ENiGMA½ writes 57600, so that a whole game is
// quick). The marker command of the guide puts DUMMYLOK.DAT where X:\MAIN\ then
// lies; the caller plays a whole game, and the Linux paths of the bulletins, the
// page and the log are those files, not places on X:.
TEST(WiringGuide, AnEnigmaDoorSysDoorWithXMappedWritesItsBulletinsPageAndLog) {
  GuideBoard board;
  WriteText(board.EnigmaDropDir() + "/DOOR.SYS", DoorSysText("COM1:", "2400", "EDDA EDWARDS", "X:\\MAIN\\"));
  board.Specify("{dropFilePath}", board.EnigmaDropDir() + "/DOOR.SYS");
  std::vector<std::string> marker = ReadmeBlock("guide", "enigma-DUMMYLOK.DAT");
  ASSERT_EQ(marker.size(), 1u);
  EXPECT_EQ(RunShellLine(board, marker[0]), 0);
  EXPECT_TRUE(std::filesystem::exists(board.EnigmaDoorDir() + "/MAIN/DUMMYLOK.DAT"));

  EnigmaSocketDoor door(board, "enigma-doorsys");
  ASSERT_GE(door.client, 0) << "the door did not connect back: " << door.Errors();
  PlainCaller caller(door.client);
  std::string seen;
  EXPECT_TRUE(PlayOneGame(caller, seen)) << seen;
  EXPECT_EQ(door.End(seen), 0) << door.Errors() << seen;
  EXPECT_EQ(ReadText(board.EnigmaDoorDir() + "/ZORSCORE.DAT").substr(0, 12), "EDDA EDWARDS");
  ExpectEnigmasBulletinsPageAndLog(board, "EDDA EDWARDS");
  EXPECT_NE(ReadText(board.EnigmaDoorDir() + "/calls.log").find("\t1\t"), std::string::npos)
      << "node 1, kept by the marker: " << ReadText(board.EnigmaDoorDir() + "/calls.log");
  EXPECT_EQ(door.Errors(), "");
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
  for (const std::string& line : ReadmeBlock("guide", "modem")) script += line + "\n";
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
  std::vector<std::string> block = ReadmeBlock("guide", "local");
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
