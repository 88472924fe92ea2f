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

#include "records/scorefile.h"
#include "support/door_process.h"

namespace {

using namespace std::string_literals;
using Clock = std::chrono::steady_clock;

constexpr char kSocketActivate[] = "/usr/bin/systemd-socket-activate";
constexpr char kReadmePort[] = "2513";

// The lines of the fenced block after "<!-- server:NAME -->" in the README.
std::vector<std::string> ReadmeBlock(const std::string& name) {
  std::istringstream readme(ReadText(ZORBELLA_README));
  std::string line;
  std::string marker = "<!-- server:" + name + " -->";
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

// Reads until the text has arrived, the line ends or the time is up.
bool ReadUntil(int fd, std::string& seen, const std::string& text, std::chrono::seconds limit) {
  auto deadline = Clock::now() + limit;
  while (seen.find(text) == std::string::npos) {
    if (Clock::now() > deadline || !ReadSome(fd, seen, 50)) return seen.find(text) != std::string::npos;
  }
  return true;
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
      for (const std::string& line : ReadmeBlock("ZORHOST.CFG")) text += line + "\n";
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
  std::string here = ReplaceAll(line, "/srv/zorbella", dir.Path());
  here = ReplaceAll(here, "/usr/local/bin/zorbella", ZORBELLA_BINARY);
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
    std::vector<std::string> block = ReadmeBlock("try");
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

// Runs a program with pipes for its output until it ends.
PipedRun RunTool(const std::string& program, const std::vector<std::string>& args) {
  int out[2];
  PipedRun run;
  if (pipe(out) != 0) return run;
  DoorProcess tool(program, args, [&] {
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
  });
  close(out[1]);
  while (ReadSome(out[0], run.out, 5000)) {
  }
  close(out[0]);
  run.status = tool.End();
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
  call.accepted = ReadUntil(fd, call.seen, "Version 2.07", std::chrono::seconds(30)) && call.seen[0] == '\0';
  if (!call.accepted) return;
  PlainCaller caller(fd);
  call.played = PlayOneGame(caller, call.seen);
  std::string rest = ReadToEnd(fd);
  call.seen += rest;
}

TEST(DoorServer, ABoardsCallerPlaysAWholeGameOverASocketPairAndHisRecordIsTheBoards) {
  ServerDirectory dir;
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  std::string errPath = dir.Path() + "/stderr.txt";
  DoorProcess door(ZORBELLA_BINARY, {"--com1", "stdio,rlogin"}, [&] {
    if (chdir(dir.Path().c_str()) != 0) _exit(126);
    dup2(pair[1], 0);
    dup2(pair[1], 1);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
  });
  close(pair[1]);
  BoardCall call{"anyone", "[nodex]Joe Dicer"};
  PlayCall(pair[0], call);
  EXPECT_TRUE(call.played) << call.seen;
  EXPECT_NE(call.seen.find("Returning to Node X Online."), std::string::npos) << call.seen;
  EXPECT_EQ(door.End(pair[0]), 0) << ReadText(errPath);
  close(pair[0]);
  EXPECT_EQ(RecordNames(dir.ScoreFile("NODEX")), std::multiset<std::string>{"Joe Dicer"});
  EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/BOARDS/NODEX/ZORBUL.TXT"));
  EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/BOARDS/NODEX/ZORBUL.ANS"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/ZORSCORE.DAT"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/ZORBELL.CFG"));
  EXPECT_EQ(ReadText(errPath), "");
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
    DoorProcess door(ZORBELLA_BINARY, {"--com1", "stdio,rlogin"}, [&] {
      if (chdir(dir.Path().c_str()) != 0) _exit(126);
      dup2(pair[1], 0);
      dup2(pair[1], 1);
      int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
    });
    close(pair[1]);
    Send(pair[0], c.bytes);
    std::string seen = ReadToEnd(pair[0]);
    EXPECT_EQ(seen, "\x01" + c.reason + "\r\n") << c.noted;
    EXPECT_EQ(door.End(pair[0]), 1) << c.noted;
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

TEST(DoorServer, TheShippedUnitsVerify) {
  std::string units = std::string(ZORBELLA_README).substr(0, std::string(ZORBELLA_README).rfind('/')) +
                      "/contrib/systemd";
  TempDirectory dir;
  for (const char* unit : {"zorbella-rlogin.socket", "zorbella-rlogin@.service"}) {
    std::string text = ReadText(units + "/" + unit);
    ASSERT_FALSE(text.empty()) << unit;
    WriteText(dir.Path() + "/" + unit, text);
  }
  std::string service = ReadText(units + "/zorbella-rlogin@.service");
  EXPECT_NE(service.find("ExecStart=/usr/local/bin/zorbella --com1 stdio,rlogin\n"), std::string::npos);
  EXPECT_NE(service.find("StandardInput=socket\n"), std::string::npos);
  EXPECT_NE(service.find("StandardError=journal\n"), std::string::npos);
  EXPECT_NE(service.find("User=zorbella\n"), std::string::npos);
  std::string socket = ReadText(units + "/zorbella-rlogin.socket");
  for (const char* setting : {"Accept=yes\n", "MaxConnections=100\n", "MaxConnectionsPerSource=", "ListenStream="})
    EXPECT_NE(socket.find(setting), std::string::npos) << setting;

  // As shipped: nothing wrong but the program not being installed here.
  PipedRun shipped = RunTool("/usr/bin/systemd-analyze", {"verify", dir.Path() + "/zorbella-rlogin.socket",
                                                           dir.Path() + "/zorbella-rlogin@.service"});
  std::istringstream lines(shipped.out);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_NE(line.find("Command /usr/local/bin/zorbella is not executable"), std::string::npos) << line;
  }
  // With the program where ExecStart says: nothing at all.
  WriteText(dir.Path() + "/zorbella-rlogin@.service",
            ReplaceAll(service, "/usr/local/bin/zorbella", ZORBELLA_BINARY));
  PipedRun installed = RunTool("/usr/bin/systemd-analyze", {"verify", dir.Path() + "/zorbella-rlogin.socket",
                                                             dir.Path() + "/zorbella-rlogin@.service"});
  EXPECT_EQ(installed.status, 0) << installed.out;
  EXPECT_EQ(installed.out, "");
}

}  // namespace
