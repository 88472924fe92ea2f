// The door server as sysops run it: the real program with --com1 stdio,rlogin,
// one process per connection, boards calling over socket pairs and loopback TCP
// under systemd-socket-activate, the README's "Running a door server" section
// run as written (its ZORHOST.CFG, its inetd line, its commands), the shipped
// systemd units verified, the Debian rlogin client in tmux, and fifty callers
// of three boards at once.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/player_records.h"
#include "records/scorefile.h"
#include "support/door_process.h"
#include "support/installed_programs.h"
#include "support/readme_blocks.h"

namespace {

using namespace std::string_literals;
using Clock = std::chrono::steady_clock;

constexpr char kSocketActivate[] = "/usr/bin/systemd-socket-activate";
constexpr char kReadmePort[] = "2513";

std::string Handshake(const std::string& client, const std::string& server, const std::string& terminal) {
  return "\0"s + client + "\0"s + server + "\0"s + terminal + "\0"s;
}

// A free TCP port on the loopback interface (free when asked).
int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

// True when something listens on the loopback port (read from /proc, so that no
// probe connection starts a door).
bool Listening(int port) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%04X", port);
  std::ifstream table("/proc/net/tcp");
  std::string line;
  while (std::getline(table, line)) {
    std::vector<std::string> fields = Words(line);
    if (fields.size() > 3 && fields[1] == "0100007F:" + std::string(hex) && fields[3] == "0A") return true;
  }
  return false;
}

// A connection to the loopback port; -1 when none is made.
int Connect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  close(fd);
  return -1;
}

// Everything the far side sends until it closes (or the time is up).
std::string ReadToEnd(int fd, std::chrono::seconds limit = std::chrono::seconds(20)) {
  std::string seen;
  auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline && ReadSome(fd, seen, 50)) {
  }
  return seen;
}

// The door's directory as the README lays it out: its ZORHOST.CFG and the screens.
class ServerDirectory {
 public:
  explicit ServerDirectory(const std::string& config = "") {
    std::string text = config;
    if (text.empty())
      for (const std::string& line : ReadmeBlock("server", "ZORHOST.CFG")) text += line + "\n";
    WriteText(Path() + "/ZORHOST.CFG", text);
    CopyScreens(Path());
  }
  const std::string& Path() const { return dir_.Path(); }
  std::string ScoreFile(const std::string& tag) const { return Path() + "/BOARDS/" + tag + "/ZORSCORE.DAT"; }
  bool HasRecords() const {
    return std::filesystem::exists(Path() + "/BOARDS") || std::filesystem::exists(Path() + "/ZORSCORE.DAT");
  }

 private:
  TempDirectory dir_;
};

// A line of the README with the example's paths and port made this test's.
std::string AsHere(const std::string& line, const ServerDirectory& dir, int port) {
  std::string here = ReplaceAll(line, "/var/lib/zorbella", dir.Path());
  here = ReplaceAll(here, "/usr/bin/zorbella", ZORBELLA_BINARY);
  here = ReplaceAll(here, "/var/log/zorbella/server.log", dir.Path() + "/server.log");
  return ReplaceAll(here, kReadmePort, std::to_string(port));
}

// The names of a score file's records, blanks trimmed.
std::multiset<std::string> RecordNames(const std::string& path) {
  std::string bytes = ReadText(path);
  std::multiset<std::string> names;
  for (size_t at = 0; at + kPlayerRecordSize <= bytes.size(); at += kPlayerRecordSize) {
    std::string name = bytes.substr(at, kPlayerNameLength);
    names.insert(name.substr(0, name.find_last_not_of(' ') + 1));
  }
  return names;
}

// The pid holding the lock of a node's file; 0 when none does.
pid_t NodeHolder(const std::string& dir, int node) {
  int fd = open((dir + "/NODES/NODE" + std::to_string(node) + ".LCK").c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return 0;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  pid_t holder = fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK ? lock.l_pid : 0;
  close(fd);
  return holder;
}

// systemd-socket-activate serving the loopback port the inetd way, as the
// README's "try" block starts it; ended (with every door it started being
// ended by its callers) when the object goes.
class SocketActivatedServer {
 public:
  SocketActivatedServer(const ServerDirectory& dir, int port) : port_(port) {
    std::vector<std::string> block = ReadmeBlock("server", "try");
    EXPECT_EQ(block.size(), 3u);
    std::vector<std::string> words = Words(AsHere(block.size() > 1 ? block[1] : "", dir, port));
    EXPECT_FALSE(words.empty());
    if (words.empty()) return;
    words[0] = kSocketActivate;
    std::string program = words[0];
    std::vector<std::string> args(words.begin() + 1, words.end());
    std::string errPath = dir.Path() + "/server.err";
    server_ = std::make_unique<DoorProcess>(program, args, [&] {
      if (chdir(dir.Path().c_str()) != 0) _exit(126);
      int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      dup2(err, 2);
      close(err);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      close(null);
    });
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!Listening(port) && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  bool Ready() const { return server_ && Listening(port_); }

 private:
  int port_;
  std::unique_ptr<DoorProcess> server_;
};

// Runs a program until it ends, its output (both streams) into a file, so that
// a daemon it leaves behind (tmux's server) holds no pipe of the test's.
PipedRun RunTool(const std::string& program, const std::vector<std::string>& args) {
  TempDirectory dir;
  std::string outPath = dir.Path() + "/out.txt";
  PipedRun run;
  {
    DoorProcess tool(program, args, [&] {
      int null = open("/dev/null", O_RDONLY);
      int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(null, 0);
      dup2(out, 1);
      dup2(out, 2);
    });
    run.status = tool.End();
  }
  run.out = ReadText(outPath);
  return run;
}

// One caller of a board on an open connection: handshake, then a whole game.
struct BoardCall {
  std::string client, server, terminal = "ansi/2400";
  std::string seen;
  bool accepted = false;
  bool played = false;
};

void PlayCall(int fd, BoardCall& call) {
  Send(fd, Handshake(call.client, call.server, call.terminal));
  call.accepted = WaitForText(fd, call.seen, "Version 2.07", 0, std::chrono::seconds(30)) && call.seen[0] == '\0';
  if (!call.accepted) return;
  PlainCaller caller(fd);
  call.played = PlayOneGame(caller, call.seen);
  std::string rest = ReadToEnd(fd);
  call.seen += rest;
}

// A door-server door in dir on one end of a socket pair (standard input and
// output, as inetd hands over a connection), its standard error in errPath.
std::unique_ptr<DoorProcess> StartDoorOnSocket(const std::string& dir, int socket, const std::string& errPath) {
  return std::make_unique<DoorProcess>(ZORBELLA_BINARY, std::vector<std::string>{"--com1", "stdio,rlogin"}, [&] {
    if (chdir(dir.c_str()) != 0) _exit(126);
    dup2(socket, 0);
    dup2(socket, 1);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
  });
}

TEST(DoorServer, ABoardsCallerPlaysAWholeGameOverASocketPairAndHisRecordIsTheBoards) {
  ServerDirectory dir;
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  std::string errPath = dir.Path() + "/stderr.txt";
  auto door = StartDoorOnSocket(dir.Path(), pair[1], errPath);
  close(pair[1]);
  BoardCall call;
  call.client = "anyone";
  call.server = "[nodex]Joe Dicer";
  PlayCall(pair[0], call);
  EXPECT_TRUE(call.played) << call.seen;
  EXPECT_NE(call.seen.find("Returning to Node X Online."), std::string::npos) << call.seen;
  EXPECT_EQ(door->End(pair[0]), 0) << ReadText(errPath);
  close(pair[0]);
  EXPECT_EQ(RecordNames(dir.ScoreFile("NODEX")), std::multiset<std::string>{"Joe Dicer"});
  EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/BOARDS/NODEX/ZORBUL.TXT"));
  EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/BOARDS/NODEX/ZORBUL.ANS"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/ZORSCORE.DAT"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/ZORBELL.CFG"));
  EXPECT_EQ(ReadText(errPath), "");
}

// Another user plants his link as node 1's lock file in a shared NODES: the
// door neither follows it nor locks what it names; it takes node 2 and says so.
TEST(DoorServer, ANodeLockFileThatIsAnotherUsersLinkIsSkippedAndNoted) {
  if (geteuid() != 0) GTEST_SKIP() << "another user's link needs root to make";
  ServerDirectory dir;
  std::string nodes = dir.Path() + "/NODES";
  ASSERT_TRUE(std::filesystem::create_directory(nodes));
  ASSERT_EQ(chmod(nodes.c_str(), 01777), 0);
  std::string victim = dir.Path() + "/victim.txt";
  WriteText(victim, "precious");
  std::string link = nodes + "/NODE1.LCK";
  ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
  ASSERT_EQ(lchown(link.c_str(), 12345, 12345), 0);
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  std::string errPath = dir.Path() + "/stderr.txt";
  auto door = StartDoorOnSocket(dir.Path(), pair[1], errPath);
  close(pair[1]);
  BoardCall call;
  call.client = "anyone";
  call.server = "[NODEX]Joe";
  Send(pair[0], Handshake(call.client, call.server, call.terminal));
  ASSERT_TRUE(WaitForText(pair[0], call.seen, "Version 2.07", 0, std::chrono::seconds(30))) << call.seen;
  EXPECT_NE(NodeHolder(dir.Path(), 2), 0);  // the call is on node 2
  close(pair[0]);
  door->End();
  EXPECT_EQ(ReadText(victim), "precious");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  std::string err = ReadText(errPath);
  EXPECT_NE(err.find("node 1 skipped: NODES/NODE1.LCK is a symbolic link owned by another user"), std::string::npos)
      << err;
}

TEST(DoorServer, RefusedCallsGetTheByte1AndAReasonStatus1AndTheirAddressOnStandardError) {
  struct Case {
    std::string bytes, reason, noted;
  } cases[] = {
      {Handshake("guess", "[DRAGON]Joe", "ansi"), "Access denied", "wrong secret"},
      {Handshake("x", "[NOBODY]Joe", "ansi"), "Access denied", "no board NOBODY"},
      {"junk\0"s, "Bad rlogin handshake.", "does not begin with a NUL"},
  };
  for (const Case& c : cases) {
    ServerDirectory dir;
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    std::string errPath = dir.Path() + "/stderr.txt";
    auto door = StartDoorOnSocket(dir.Path(), pair[1], errPath);
    close(pair[1]);
    Send(pair[0], c.bytes);
    std::string seen = ReadToEnd(pair[0]);
    EXPECT_EQ(seen, "\x01" + c.reason + "\r\n") << c.noted;
    EXPECT_EQ(door->End(pair[0]), 1) << c.noted;
    close(pair[0]);
    std::string err = ReadText(errPath);
    EXPECT_NE(err.find("zorbella: refused a call from an unknown address: " + c.reason), std::string::npos) << err;
    EXPECT_NE(err.find(c.noted), std::string::npos) << err;
    EXPECT_EQ(err.find("local screen"), std::string::npos) << err;
    EXPECT_FALSE(dir.HasRecords()) << c.noted;
  }
}

TEST(DoorServer, WithStandardErrorOnTheConnectionTheCallerGetsOnlyTheRefusal) {
  ServerDirectory dir;
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  DoorProcess door(ZORBELLA_BINARY, {"--com1", "stdio,rlogin"}, [&] {
    if (chdir(dir.Path().c_str()) != 0) _exit(126);
    for (int fd : {0, 1, 2}) dup2(pair[1], fd);
  });
  close(pair[1]);
  Send(pair[0], Handshake("guess", "[DRAGON]Joe", "ansi"));
  EXPECT_EQ(ReadToEnd(pair[0]), "\x01"s + "Access denied\r\n");
  EXPECT_EQ(door.End(pair[0]), 1);
  close(pair[0]);
}

// The units as installed into a prefix name the program and the state directory
// under that prefix, and systemd finds nothing wrong with them.
TEST(DoorServer, TheInstalledUnitsNameTheInstalledProgramAndVerify) {
  SKIP_UNLESS_INSTALLED("/usr/bin/systemd-analyze", "systemd");
  TempDirectory prefix;
  PipedRun install = RunTool("/usr/bin/cmake", {"--install", ZORBELLA_BUILD_DIR, "--prefix", prefix.Path()});
  ASSERT_EQ(install.status, 0) << install.out;
  std::string units = prefix.Path() + "/lib/systemd/system";
  std::string service = ReadText(units + "/zorbella-rlogin@.service");
  EXPECT_NE(service.find("ExecStart=" + prefix.Path() + "/bin/zorbella --com1 stdio,rlogin\n"), std::string::npos)
      << service;
  EXPECT_NE(service.find("WorkingDirectory=" + prefix.Path() + "/var/lib/zorbella\n"), std::string::npos);
  EXPECT_NE(service.find("ReadWritePaths=" + prefix.Path() + "/var/lib/zorbella\n"), std::string::npos);
  EXPECT_NE(service.find("StandardInput=socket\n"), std::string::npos);
  EXPECT_NE(service.find("StandardError=journal\n"), std::string::npos);
  EXPECT_NE(service.find("User=zorbella\n"), std::string::npos);
  EXPECT_EQ(service.find('@' + std::string("ZORBELLA")), std::string::npos) << "a name left unconfigured";
  std::string socket = ReadText(units + "/zorbella-rlogin.socket");
  for (const char* setting : {"Accept=yes\n", "MaxConnections=100\n", "MaxConnectionsPerSource=", "ListenStream="})
    EXPECT_NE(socket.find(setting), std::string::npos) << setting;

  // The units' Documentation= names the man page, which systemd looks up.
  PipedRun verify = RunTool("/usr/bin/env", {"MANPATH=" + prefix.Path() + "/share/man", "/usr/bin/systemd-analyze",
                                             "verify", units + "/zorbella-rlogin.socket",
                                             units + "/zorbella-rlogin@.service"});
  EXPECT_EQ(verify.status, 0) << verify.out;
  EXPECT_EQ(verify.out, "");
}

// Connects, gives the handshake and reads up to the title panel.
void Arrive(int port, BoardCall& call, int& fd) {
  fd = Connect(port);
  if (fd < 0) return;
  Send(fd, Handshake(call.client, call.server, call.terminal));
  call.accepted = WaitForText(fd, call.seen, "Version 2.07", 0, std::chrono::seconds(30)) && call.seen[0] == '\0';
}

// Plays the rest of the game of a caller who has arrived, to the door's end.
void PlayOn(int fd, BoardCall& call) {
  PlainCaller caller(fd);
  call.played = PlayOneGame(caller, call.seen);
  call.seen += ReadToEnd(fd);
}

// The refusal a call gets on a new connection.
std::string RefusalFor(int port, const std::string& bytes) {
  int fd = Connect(port);
  if (fd < 0) return "<no connection>";
  Send(fd, bytes);
  std::string seen = ReadToEnd(fd);
  close(fd);
  return seen;
}

TEST(DoorServer, TheReadmesServerTakesSeveralCallersAtOnceOverTcpAndRefusesAnAddressNotAllowed) {
  SKIP_UNLESS_INSTALLED(kSocketActivate, "systemd");
  ServerDirectory dir;
  int port = FreePort();
  SocketActivatedServer server(dir, port);
  ASSERT_TRUE(server.Ready()) << ReadText(dir.Path() + "/server.err");
  std::vector<BoardCall> calls(4);
  std::vector<int> fds(calls.size(), -1);
  for (size_t i = 0; i < calls.size(); ++i) {
    calls[i].client = "board";
    calls[i].server = "[NODEX]Caller " + std::to_string(i + 1);
    Arrive(port, calls[i], fds[i]);
    ASSERT_TRUE(calls[i].accepted) << calls[i].seen;
  }
  std::vector<std::thread> players;
  for (size_t i = 0; i < calls.size(); ++i) players.emplace_back(PlayOn, fds[i], std::ref(calls[i]));
  for (std::thread& player : players) player.join();
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_TRUE(calls[i].played) << calls[i].seen;
    close(fds[i]);
  }
  EXPECT_EQ(RecordNames(dir.ScoreFile("NODEX")),
            (std::multiset<std::string>{"Caller 1", "Caller 2", "Caller 3", "Caller 4"}));
  // DRAGON takes calls from 192.0.2.7 and 2001:db8::/32 only, its secret or not.
  EXPECT_EQ(RefusalFor(port, Handshake("t0pS3cr3t", "[DRAGON]Joe", "ansi")), "\x01"s + "Access denied\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/BOARDS/DRAGON"));
  auto deadline = Clock::now() + std::chrono::seconds(10);
  while (ReadText(dir.Path() + "/server.err").find("refused") == std::string::npos && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_NE(ReadText(dir.Path() + "/server.err")
                .find("zorbella: refused a call from 127.0.0.1: Access denied (\"[DRAGON]Joe\": address not allowed)"),
            std::string::npos)
      << ReadText(dir.Path() + "/server.err");
}

TEST(DoorServer, TheReadmesInetdLineStartsADoorOnTheConnection) {
  std::vector<std::string> block = ReadmeBlock("server", "inetd.conf");
  ASSERT_EQ(block.size(), 1u);
  ServerDirectory dir;
  std::vector<std::string> fields = Words(AsHere(block[0], dir, 2513));
  ASSERT_GE(fields.size(), 7u);
  EXPECT_EQ(fields[1], "stream");
  EXPECT_EQ(fields[2], "tcp");
  EXPECT_EQ(fields[3], "nowait");
  EXPECT_NE(fields[4], "root");
  std::vector<std::string> args(fields.begin() + 7, fields.end());
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  DoorProcess door(fields[5], args, [&] {
    for (int fd : {0, 1, 2}) dup2(pair[1], fd);  // as inetd hands over the connection
  });
  close(pair[1]);
  BoardCall call;
  call.client = "board";
  call.server = "[NODEX]Inetd Caller";
  PlayCall(pair[0], call);
  EXPECT_TRUE(call.played) << call.seen;
  EXPECT_EQ(door.End(pair[0]), 0);
  close(pair[0]);
  EXPECT_EQ(RecordNames(dir.ScoreFile("NODEX")), std::multiset<std::string>{"Inetd Caller"});
}

// A tmux server on a private socket, killed when the object goes.
class PrivateTmux {
 public:
  explicit PrivateTmux(const std::string& dir) : socket_(dir + "/tmux.sock") {}
  ~PrivateTmux() { Run({"kill-server"}); }
  PipedRun Run(const std::vector<std::string>& args) const {
    std::vector<std::string> all = {"-S", socket_};
    all.insert(all.end(), args.begin(), args.end());
    return RunTool("/usr/bin/tmux", all);
  }

 private:
  std::string socket_;
};

// The README's ZORHOST.CFG without its ALLOW lines: a socket pair has no address.
std::string ReadmeBoardsFromAnywhere() {
  std::string text;
  for (const std::string& line : ReadmeBlock("server", "ZORHOST.CFG"))
    if (line.rfind("ALLOW ", 0) != 0) text += line + "\n";
  return text;
}

// The value after a flag in the words ("-c" and the secret), every one of them
// joined when the flag is given more than once.
std::string FlagValues(const std::vector<std::string>& words, const std::string& flag) {
  std::string value;
  for (size_t i = 0; i + 1 < words.size(); ++i)
    if (words[i] == flag) value += words[i + 1];
  return value;
}

// The handshake a board's gateway sends for the alias, as the README's entry
// for it is written: Synchronet's ?rlogin module (client name -c, server name
// the -s values with %a the alias, terminal -t or the caller's own type and
// speed), ENiGMA½'s combatnet module (password, bbsTag and the user name, its
// recognised terminal program and 57600).
std::string HandshakeOfEntry(const std::string& name, const std::string& alias) {
  std::vector<std::string> block = ReadmeBlock("server", name);
  if (name == "enigma") {
    std::string tag, password;
    for (const std::string& line : block) {
      std::vector<std::string> words = Words(line);
      if (words.size() == 2 && words[0] == "bbsTag:") tag = ReplaceAll(words[1], "\"", "");
      if (words.size() == 2 && words[0] == "password:") password = words[1];
    }
    return Handshake(password, tag + alias, "unknown/57600");
  }
  std::vector<std::string> words = Words(block.empty() ? "" : block[0]);
  std::string terminal = FlagValues(words, "-t");
  return Handshake(FlagValues(words, "-c"), ReplaceAll(FlagValues(words, "-s"), "%a", alias),
                   terminal.empty() ? "ansi/115200" : terminal);
}

// Each board-side entry of the README calls in as its gateway would: the caller
// plays under his alias on DRAGON; the UTF-8 entry's caller, and every caller of
// the board listed as UTF-8, sees the welcome screen's frame and logo as UTF-8.
TEST(DoorServer, TheReadmesBoardEntriesCallInAndUtf8CallersSeeTheFrames) {
  struct Case {
    const char* entry;
    std::string tag;
    bool utf8;
  } cases[] = {{"synchronet", "[DRAGON]", false}, {"synchronet-utf8", "[DRAGON]", true}, {"enigma", "[DRAGON]", false}};
  for (const Case& c : cases) {
    ServerDirectory dir(ReadmeBoardsFromAnywhere());
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    std::string errPath = dir.Path() + "/stderr.txt";
    auto door = StartDoorOnSocket(dir.Path(), pair[1], errPath);
    close(pair[1]);
    std::string handshake = HandshakeOfEntry(c.entry, "Joe Dicer");
    ASSERT_NE(handshake.find(c.tag + "Joe Dicer"), std::string::npos) << c.entry;
    Send(pair[0], handshake);
    std::string seen;
    EXPECT_TRUE(WaitForText(pair[0], seen, "Version 2.07", 0, std::chrono::seconds(30))) << c.entry << ": " << seen;
    EXPECT_EQ(seen.find("\u2554\u2550") != std::string::npos, c.utf8) << c.entry << ": " << seen;
    EXPECT_EQ(seen.find('\xc9') != std::string::npos, !c.utf8) << c.entry;
    close(pair[0]);
    door->End();
  }
  // NEWAGE's callers speak UTF-8, whatever terminal type their board sends.
  ServerDirectory dir(ReadmeBoardsFromAnywhere());
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  auto door = StartDoorOnSocket(dir.Path(), pair[1], dir.Path() + "/stderr.txt");
  close(pair[1]);
  BoardCall call;
  call.client = "anyone";
  call.server = "[NEWAGE]Ursula";
  PlayCall(pair[0], call);
  EXPECT_TRUE(call.played) << call.seen;
  EXPECT_NE(call.seen.find("\u2554\u2550"), std::string::npos);
  EXPECT_EQ(call.seen.find('\xc9'), std::string::npos);
  EXPECT_EQ(door->End(pair[0]), 0);
  close(pair[0]);
  EXPECT_EQ(RecordNames(dir.ScoreFile("NEWAGE")), std::multiset<std::string>{"Ursula"});
}

TEST(DoorServer, TheDebianRloginClientInTmuxSeesTheTitlePanel) {
  SKIP_UNLESS_INSTALLED(kSocketActivate, "systemd");
  SKIP_UNLESS_INSTALLED("/usr/bin/tmux", "tmux");
  SKIP_UNLESS_INSTALLED("rsh-redone-rlogin", "rsh-redone-client");
  ServerDirectory dir;
  int port = FreePort();
  SocketActivatedServer server(dir, port);
  ASSERT_TRUE(server.Ready()) << ReadText(dir.Path() + "/server.err");
  std::vector<std::string> block = ReadmeBlock("server", "try");
  ASSERT_EQ(block.size(), 3u);
  std::string client = AsHere(block[2], dir, port);
  ASSERT_EQ(client.rfind("rsh-redone-rlogin ", 0), 0u) << client;
  TempDirectory tmuxDir;
  PrivateTmux tmux(tmuxDir.Path());
  PipedRun started = tmux.Run({"-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25", client});
  ASSERT_EQ(started.status, 0) << started.out;
  std::string screen;
  auto deadline = Clock::now() + std::chrono::seconds(20);
  while (screen.find("Version 2.07") == std::string::npos && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    screen = tmux.Run({"capture-pane", "-p"}).out;
  }
  EXPECT_NE(screen.find("Version 2.07"), std::string::npos) << screen << ReadText(dir.Path() + "/server.err");
  EXPECT_NE(screen.find("ZORBELLA"), std::string::npos) << screen;
}

TEST(DoorServer, FiftyCallersOfThreeBoardsAtOnceEachRecordInItsBoardNoNodeTwiceNoneLeftHeld) {
  SKIP_UNLESS_INSTALLED(kSocketActivate, "systemd");
  constexpr int kCallers = 50;
  const std::string tags[] = {"AAA", "BBB", "CCC"};
  ServerDirectory dir("AAA - 30 Board A\nBBB - 30 Board B\nCCC pw 30 Board C\nNODES 50\n");
  int port = FreePort();
  SocketActivatedServer server(dir, port);
  ASSERT_TRUE(server.Ready()) << ReadText(dir.Path() + "/server.err");
  std::vector<BoardCall> calls(kCallers);
  std::vector<int> fds(kCallers, -1);
  std::map<std::string, std::multiset<std::string>> expected;
  for (int i = 0; i < kCallers; ++i) {
    const std::string& tag = tags[i % 3];
    std::string alias = i < 3 ? "Joe" : "Player " + std::to_string(i);  // Joe on every board
    calls[i].client = tag == "CCC" ? "pw" : "board";
    calls[i].server = "[" + tag + "]" + alias;
    expected[tag].insert(alias);
  }
  for (int i = 0; i < kCallers; ++i) {
    Arrive(port, calls[i], fds[i]);
    ASSERT_TRUE(calls[i].accepted) << i << ": " << calls[i].seen << ReadText(dir.Path() + "/server.err");
  }
  // Every call holds a node of its own, 1 to 50; a 51st finds none free.
  std::set<pid_t> holders;
  for (int node = 1; node <= kCallers; ++node) {
    pid_t holder = NodeHolder(dir.Path(), node);
    EXPECT_NE(holder, 0) << "node " << node;
    holders.insert(holder);
  }
  EXPECT_EQ(holders.size(), static_cast<size_t>(kCallers));
  EXPECT_EQ(RefusalFor(port, Handshake("board", "[AAA]Late", "ansi")),
            "\x01"s + "All nodes are busy; please call again later.\r\n");

  std::vector<std::thread> players;
  for (int i = 0; i < kCallers; ++i) players.emplace_back(PlayOn, fds[i], std::ref(calls[i]));
  for (std::thread& player : players) player.join();
  for (int i = 0; i < kCallers; ++i) {
    EXPECT_TRUE(calls[i].played) << i << ": " << calls[i].seen;
    close(fds[i]);
  }
  for (const std::string& tag : tags) EXPECT_EQ(RecordNames(dir.ScoreFile(tag)), expected[tag]) << tag;
  auto deadline = Clock::now() + std::chrono::seconds(10);
  int held = kCallers;
  while (held > 0 && Clock::now() < deadline) {
    held = 0;
    for (int node = 1; node <= kCallers; ++node) held += NodeHolder(dir.Path(), node) != 0;
    if (held > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(held, 0);
}

TEST(DoorServer, AKilledDoorsNodeIsFreeAtOnce) {
  SKIP_UNLESS_INSTALLED(kSocketActivate, "systemd");
  ServerDirectory dir;
  int port = FreePort();
  SocketActivatedServer server(dir, port);
  ASSERT_TRUE(server.Ready());
  BoardCall first;
  first.client = "x";
  first.server = "[NODEX]First";
  int fd = -1;
  Arrive(port, first, fd);
  ASSERT_TRUE(first.accepted) << first.seen;
  pid_t holder = NodeHolder(dir.Path(), 1);
  ASSERT_NE(holder, 0);
  kill(holder, SIGKILL);
  ReadToEnd(fd);
  close(fd);
  auto deadline = Clock::now() + std::chrono::seconds(5);
  while (NodeHolder(dir.Path(), 1) != 0 && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(NodeHolder(dir.Path(), 1), 0);
  BoardCall second;
  second.client = "x";
  second.server = "[NODEX]Second";
  Arrive(port, second, fd);
  ASSERT_TRUE(second.accepted) << second.seen;
  EXPECT_NE(NodeHolder(dir.Path(), 1), 0);
  EXPECT_EQ(NodeHolder(dir.Path(), 2), 0);
  close(fd);
}

// Between busy nodes too: the door holding node 2 of three is killed, and the
// next call takes node 2, not node 4.
TEST(DoorServer, AKilledDoorsNodeBetweenBusyOnesIsTheNextCallsNode) {
  SKIP_UNLESS_INSTALLED(kSocketActivate, "systemd");
  ServerDirectory dir;
  int port = FreePort();
  SocketActivatedServer server(dir, port);
  ASSERT_TRUE(server.Ready());
  std::vector<int> fds(4, -1);
  std::vector<BoardCall> calls(4);
  for (size_t i = 0; i < calls.size(); ++i) {
    calls[i].client = "x";
    calls[i].server = "[NODEX]Caller " + std::to_string(i);
  }
  for (size_t i = 0; i < 3; ++i) {
    Arrive(port, calls[i], fds[i]);
    ASSERT_TRUE(calls[i].accepted) << calls[i].seen;
  }
  pid_t holder = NodeHolder(dir.Path(), 2);
  ASSERT_NE(holder, 0);
  kill(holder, SIGKILL);
  ReadToEnd(fds[1]);
  auto deadline = Clock::now() + std::chrono::seconds(5);
  while (NodeHolder(dir.Path(), 2) != 0 && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  Arrive(port, calls[3], fds[3]);
  ASSERT_TRUE(calls[3].accepted) << calls[3].seen;
  EXPECT_NE(NodeHolder(dir.Path(), 2), 0);
  EXPECT_NE(NodeHolder(dir.Path(), 2), holder);
  EXPECT_EQ(NodeHolder(dir.Path(), 4), 0);
  for (int fd : fds) close(fd);
}

// One LEAGUE line in ZORHOST.CFG ranks the server's boards together: the caller
// is offered the league's Top 5 after the player listing, and his exit writes
// the league's bulletins and page beside ZORHOST.CFG.
TEST(DoorServer, ALeagueLineRanksAllTheServersBoardsTogether) {
  ServerDirectory dir("AAA - 60 Board A\nBBB - 60 Board B\nCCC - 60 Board C\nLEAGUE The Three Boards\n");
  auto record = [](std::string name, int16_t won, int16_t best) {
    name.resize(25, ' ');
    for (int16_t value : {won, int16_t{1}, int16_t{0}, best}) {
      name.push_back(static_cast<char>(value & 0xFF));
      name.push_back(static_cast<char>((value >> 8) & 0xFF));
    }
    return name;
  };
  std::filesystem::create_directories(dir.Path() + "/BOARDS/AAA");
  std::filesystem::create_directories(dir.Path() + "/BOARDS/BBB");
  WriteText(dir.ScoreFile("AAA"), record("Ann", 9, 30000));
  WriteText(dir.ScoreFile("BBB"), record("Ann", 2, 20000));
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  std::string errPath = dir.Path() + "/stderr.txt";
  auto door = StartDoorOnSocket(dir.Path(), pair[1], errPath);
  close(pair[1]);
  BoardCall call;
  call.client = "anyone";
  call.server = "[ccc]Joe Dicer";
  Send(pair[0], Handshake(call.client, call.server, call.terminal));
  ASSERT_TRUE(WaitForText(pair[0], call.seen, "Version 2.07", 0, std::chrono::seconds(30)));
  PlainCaller caller(pair[0]);
  ASSERT_TRUE(PlayOneGame(caller, call.seen)) << call.seen;
  ASSERT_TRUE(WaitForText(pair[0], call.seen, "View League Top 5? [", 0, std::chrono::seconds(20))) << call.seen;
  ASSERT_TRUE(WaitForText(pair[0], call.seen, "]: \x1b[0;1;37m", 0, std::chrono::seconds(20))) << call.seen;
  Send(pair[0], "Y\r");
  ASSERT_TRUE(WaitForText(pair[0], call.seen, "to continue", 0, std::chrono::seconds(20))) << call.seen;
  Send(pair[0], " ");
  call.seen += ReadToEnd(pair[0]);
  EXPECT_EQ(door->End(pair[0]), 0) << ReadText(errPath);
  close(pair[0]);
  EXPECT_NE(call.seen.find("The Three Boards league as of "), std::string::npos) << call.seen;
  EXPECT_NE(call.seen.find("Ann@AAA"), std::string::npos);
  std::string bulletin = ReadText(dir.Path() + "/ZORLEAG.TXT");
  EXPECT_NE(bulletin.find("  1  Ann@AAA "), std::string::npos) << bulletin;
  EXPECT_NE(bulletin.find("  2  Ann@BBB "), std::string::npos) << bulletin;
  EXPECT_NE(bulletin.find("Joe Dicer@CCC"), std::string::npos) << bulletin;
  EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/ZORLEAG.ANS"));
  EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/ZORLEAG.HTM"));
}

}  // namespace
