// The real program on the lines a BBS of today hands it: a TCP connection it
// makes back to the BBS (tcp:HOST:PORT), the socket handle DOOR32.SYS names
// (door32), a telnet client in line mode, a caller who hangs up with bytes
// still queued, and standard error that is the caller's own socket.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/door_process.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kHandle = 5;
// A generous bound for "within a second" (the door takes milliseconds), so that
// a busy machine never fails it: a quarter of the 41 s the queued keys would take
// to play, and a door in the endless subnegotiation would never end.
constexpr double kHangUpWithinSeconds = 10.0;
// A generous bound for "at once": a door that waited on a line would wait for
// the caller's key for minutes.
constexpr double kAtOnceSeconds = 20.0;
// A generous bound for the five seconds allowed a connection: an unanswered
// connect left to the kernel takes over two minutes.
constexpr double kConnectGivenUpWithinSeconds = 30.0;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A door directory with ZORBELL.CFG and the screens; the drop file is the test's.
void PrepareDoor(const std::string& dir) {
  WriteText(dir + "/ZORBELL.CFG", ".\r\nTest BBS\r\n0\r\nNONE\r\nNONE\r\n");
  CopyScreens(dir);
}

void WriteDoorSys(const std::string& dir, const std::string& name) {
  WriteText(dir + "/DOOR.SYS", DoorSysText("COM1:", "2400", name, "."));
}

// The door as a BBS without a terminal starts it: /dev/null in and out, standard
// error into a file (or onto a descriptor), the handle (if any) at kHandle.
class BbsDoor {
 public:
  BbsDoor(const std::string& dir, const std::vector<std::string>& args, int handle = -1, int errFd = -1)
      : errPath_(dir + "/stderr.txt") {
    process_ = std::make_unique<DoorProcess>(ZORBELLA_BINARY, args, [&] {
      setsid();
      if (chdir(dir.c_str()) != 0) _exit(126);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      int err = errFd >= 0 ? errFd : open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      if (handle >= 0) dup2(handle, kHandle);
      if (handle == kHandle) fcntl(kHandle, F_SETFD, 0);  // dup2 onto itself keeps close-on-exec
    });
  }

  int End(int fd = -1, std::string* output = nullptr) { return process_->End(fd, output); }
  bool Ended() { return process_->Ended(); }
  std::string Err() const { return ReadText(errPath_); }

 private:
  std::string errPath_;
  std::unique_ptr<DoorProcess> process_;
};

// A listener on a loopback address; -1 when the address family is not there.
struct Listener {
  explicit Listener(const std::string& address, int backlog = 4) {
    bool v6 = address.find(':') != std::string::npos;
    fd = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (v6) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
      a->sin6_family = AF_INET6;
      inet_pton(AF_INET6, address.c_str(), &a->sin6_addr);
      length = sizeof *a;
    } else {
      auto* a = reinterpret_cast<sockaddr_in*>(&storage);
      a->sin_family = AF_INET;
      inet_pton(AF_INET, address.c_str(), &a->sin_addr);
      length = sizeof *a;
    }
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 || listen(fd, backlog) != 0) {
      Close();
      return;
    }
    getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length);
    port = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                    : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
  }
  ~Listener() { Close(); }
  void Close() {
    if (fd >= 0) close(fd);
    fd = -1;
  }

  // The door's connection, waited for up to 10 seconds; -1 when none came.
  int Accept() const {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) return -1;
    return accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  }

  int fd = -1;
  int port = 0;
};

// A telnet client in line mode: each line ends in a bare LF.
class LineModeCaller : public CallerSide {
 public:
  explicit LineModeCaller(int fd) : fd_(fd) {}
  bool Read(std::string& seen, int timeoutMs) override { return ReadSome(fd_, seen, timeoutMs); }
  void Answer(const std::string& answer) override {
    std::string line = answer;
    for (char& c : line)
      if (c == '\r') c = '\n';
    Send(fd_, line);
  }

 private:
  int fd_;
};

struct TcpCase {
  const char* listenOn;
  const char* wiredAs;  // HOST as the sysop writes it
};

// A scripted peer listening on loopback plays a whole game with the door that
// connects to it, by IPv4 address, IPv6 address and host name.
TEST(TcpLine, AScriptedPeerOnLoopbackPlaysAWholeGame) {
  const TcpCase cases[] = {{"127.0.0.1", "127.0.0.1"}, {"::1", "[::1]"}, {"127.0.0.1", "localhost"}};
  for (const TcpCase& c : cases) {
    Listener listener(c.listenOn);
    if (listener.fd < 0) {
      ADD_FAILURE() << "cannot listen on " << c.listenOn;
      continue;
    }
    TempDirectory dir;
    PrepareDoor(dir.Path());
    WriteDoorSys(dir.Path(), "TINA TCP");
    std::string line = std::string("tcp:") + c.wiredAs + ":" + std::to_string(listener.port);
    BbsDoor door(dir.Path(), {"--com1", line});
    int peer = listener.Accept();
    ASSERT_GE(peer, 0) << line << ": " << door.Err();
    PlainCaller caller(peer);
    std::string seen;
    EXPECT_TRUE(PlayOneGame(caller, seen)) << line << ": " << seen;
    EXPECT_EQ(door.End(peer), 0) << line << ": " << door.Err();
    close(peer);
    EXPECT_EQ(ReadText(dir.Path() + "/ZORSCORE.DAT").substr(0, 8), "TINA TCP") << line;
  }
}

// Under telnet a client in line mode (Enter is a bare LF) answers every prompt.
TEST(TcpLine, ATelnetClientInLineModeAnswersEveryPrompt) {
  Listener listener("127.0.0.1");
  ASSERT_GE(listener.fd, 0);
  TempDirectory dir;
  PrepareDoor(dir.Path());
  WriteDoorSys(dir.Path(), "LINDA LF");
  BbsDoor door(dir.Path(), {"--com1", "tcp:127.0.0.1:" + std::to_string(listener.port) + ",telnet"});
  int peer = listener.Accept();
  ASSERT_GE(peer, 0) << door.Err();
  LineModeCaller caller(peer);
  std::string seen;
  EXPECT_TRUE(PlayOneGame(caller, seen)) << seen;
  EXPECT_EQ(door.End(peer), 0) << door.Err();
  close(peer);
  EXPECT_EQ(ReadText(dir.Path() + "/ZORSCORE.DAT").substr(0, 8), "LINDA LF");
}

struct TcpFailure {
  const char* name;
  std::string address;
  const char* reason;
};

// Refused, unknown and unanswered addresses end the door with status 1 and a
// message naming the address and the reason, within the five seconds allowed.
TEST(TcpLine, AConnectionThatCannotBeMadeEndsWithStatus1NamingTheAddressAndTheReason) {
  Listener closed("127.0.0.1");
  std::string refused = "127.0.0.1:" + std::to_string(closed.port);
  closed.Close();
  // A listener whose queue is full drops the door's connection request unanswered.
  Listener full("127.0.0.1", 0);
  std::vector<int> queued;
  for (int i = 0; i < 4; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(full.port);
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    queued.push_back(fd);
  }
  const TcpFailure cases[] = {
      {"refused", refused, "Connection refused"},
      {"unknown host", "no-such-host.invalid:23", ""},
      {"no answer", "127.0.0.1:" + std::to_string(full.port), "timed out"},
  };
  for (const TcpFailure& c : cases) {
    TempDirectory dir;
    PrepareDoor(dir.Path());
    WriteDoorSys(dir.Path(), "NOBODY");
    auto start = Clock::now();
    BbsDoor door(dir.Path(), {"--com1", "tcp:" + c.address + ",telnet"});
    EXPECT_EQ(door.End(), 1) << c.name;
    EXPECT_LT(SecondsSince(start), kConnectGivenUpWithinSeconds) << c.name;
    std::string err = door.Err();
    EXPECT_NE(err.find("COM1 has no line: cannot connect to " + c.address + ": "), std::string::npos)
        << c.name << ": " << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << c.name << ": " << err;
  }
  for (int fd : queued) close(fd);
}

// With --log the same failure is the call's line in the log, the address and
// the reason under it, and nothing reaches standard error (which a BBS may pass
// on to the caller).
TEST(TcpLine, AConnectionThatCannotBeMadeGoesToTheLogAloneWhenThereIsOne) {
  Listener closed("127.0.0.1");
  std::string refused = "127.0.0.1:" + std::to_string(closed.port);
  closed.Close();
  TempDirectory dir;
  PrepareDoor(dir.Path());
  WriteDoorSys(dir.Path(), "NOBODY");
  std::string log = dir.Path() + "/calls.log";
  BbsDoor door(dir.Path(), {"--com1", "tcp:" + refused, "--log", log});
  EXPECT_EQ(door.End(), 1);
  EXPECT_EQ(door.Err(), "");
  std::string logged = ReadText(log);
  EXPECT_NE(logged.find("\tfailed\t-\t-\tCOM1 has no line\tcannot connect to " + refused + ": "), std::string::npos)
      << logged;
  EXPECT_NE(logged.find("Connection refused"), std::string::npos) << logged;
}

// The socket handle on line 2 of DOOR32.SYS is COM1's line, telnet and all.
TEST(Door32Line, ASocketHandleNamedInDoor32SysPlaysAWholeGame) {
  for (bool telnet : {false, true}) {
    TempDirectory dir;
    PrepareDoor(dir.Path());
    WriteText(dir.Path() + "/DOOR32.SYS", Door32SysText(2, kHandle, "2400", "DORA THIRTYTWO", 1));
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    BbsDoor door(dir.Path(), {"--com1", telnet ? "door32,telnet" : "door32"}, fds[1]);
    close(fds[1]);
    PlainCaller caller(fds[0]);
    std::string seen;
    EXPECT_TRUE(PlayOneGame(caller, seen)) << telnet << ": " << seen;
    EXPECT_EQ(door.End(fds[0]), 0) << door.Err();
    close(fds[0]);
    EXPECT_EQ(seen.find("\xff\xfb\x01") != std::string::npos, telnet) << "the telnet offers";
    EXPECT_EQ(ReadText(dir.Path() + "/ZORSCORE.DAT").substr(0, 14), "DORA THIRTYTWO");
  }
}

struct Door32Failure {
  const char* name;
  std::string dropFiles;  // "door32 TYPE HANDLE" or "door.sys"
  int commType;
  int handle;
  const char* message;
};

TEST(Door32Line, AMisconfiguredDoor32LineEndsAtOnceWithStatus1NamingDoor32Sys) {
  const Door32Failure cases[] = {
      {"no DOOR32.SYS", "door.sys", 0, 0, "COM1 Is Wired To door32, But No DOOR32.SYS Was Read"},
      {"comm type 0", "door32", 0, -1, "DOOR32.SYS Holds Comm Type 0, Handle -1: No Line For COM1 (door32)"},
      {"a closed handle", "door32", 2, 77, "DOOR32.SYS Holds Comm Type 2, Handle 77: Not An Open Descriptor"},
  };
  for (const Door32Failure& c : cases) {
    TempDirectory dir;
    PrepareDoor(dir.Path());
    if (c.dropFiles == "door.sys") {
      WriteDoorSys(dir.Path(), "DORA DOORSYS");
    } else {
      WriteText(dir.Path() + "/DOOR32.SYS", Door32SysText(c.commType, c.handle, "2400", "DORA", 1));
    }
    auto start = Clock::now();
    BbsDoor door(dir.Path(), {"--com1", "door32,telnet"});
    EXPECT_EQ(door.End(), 1) << c.name;
    EXPECT_LT(SecondsSince(start), kAtOnceSeconds) << c.name;
    EXPECT_NE(door.Err().find(c.message), std::string::npos) << c.name << ": " << door.Err();
  }
}

// A caller who hangs up with bytes still queued (10,000 keys at 2400 bps would
// take 41 s to play) is gone within a second, as is one who hangs up inside an
// endless telnet subnegotiation of a megabyte; both end as a lost carrier.
TEST(LineHangUp, QueuedBytesAreDroppedAndTheDoorEndsWithinASecond) {
  struct Case {
    const char* name;
    const char* line;
    std::string bytes;
  } cases[] = {
      {"10,000 queued keys", "fd:5", std::string(10000, 'x')},
      {"an unfinished 1 MB subnegotiation", "fd:5,telnet", std::string("\xff\xfa\x18", 3) + std::string(1 << 20, 'x')},
  };
  for (const Case& c : cases) {
    TempDirectory dir;
    PrepareDoor(dir.Path());
    WriteDoorSys(dir.Path(), "HANK HANGUP");
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    BbsDoor door(dir.Path(), {"--com1", c.line}, fds[1]);
    close(fds[1]);
    std::string seen;
    auto deadline = Clock::now() + std::chrono::seconds(30);
    ASSERT_TRUE(WaitForText(fds[0], seen, "to continue", 0, std::chrono::seconds(30)))
        << c.name << ": " << door.Err() << seen;

    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    size_t sent = 0;
    while (sent < c.bytes.size() && Clock::now() < deadline) {
      ssize_t n = write(fds[0], c.bytes.data() + sent, c.bytes.size() - sent);
      if (n > 0) sent += static_cast<size_t>(n);
      ReadSome(fds[0], seen, 1);  // the door's echoes must not fill its side
    }
    ASSERT_EQ(sent, c.bytes.size()) << c.name;
    auto hungUp = Clock::now();
    close(fds[0]);
    while (!door.Ended() && SecondsSince(hungUp) < 30) poll(nullptr, 0, 5);
    EXPECT_LT(SecondsSince(hungUp), kHangUpWithinSeconds) << c.name;
    EXPECT_EQ(door.End(), 0) << c.name << ": " << door.Err();
  }
}

// Standard error that is the caller's own socket (an fd:N or door32 line) gets
// nothing but the door's screen: a run-time error's report stays off it.
TEST(LineStandardError, WhenItIsTheCallersSocketTheFailureReportStaysOffIt) {
  for (const char* line : {"fd:5", "door32"}) {
    TempDirectory dir;
    PrepareDoor(dir.Path());
    WriteText(dir.Path() + "/DOOR32.SYS", Door32SysText(2, kHandle, "2400", "ERRA ERROR", 1));
    // the score file cannot be opened: it names a file in a directory that is not there
    symlink("NODIR/ZORSCORE.DAT", (dir.Path() + "/ZORSCORE.DAT").c_str());
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    BbsDoor door(dir.Path(), {"--com1", line}, fds[1], fds[1]);
    close(fds[1]);
    std::string seen;
    auto deadline = Clock::now() + std::chrono::seconds(30);
    while (seen.find("Error in Module VANDOOR") == std::string::npos && Clock::now() < deadline) {
      if (!ReadSome(fds[0], seen, 50)) break;
      if (seen.find("to continue") != std::string::npos) Send(fds[0], "x");
    }
    EXPECT_EQ(door.End(fds[0], &seen), 1) << line << ": " << seen;
    close(fds[0]);
    EXPECT_NE(seen.find("Error in Module VANDOOR"), std::string::npos) << line << ": " << seen;
    EXPECT_EQ(seen.find("zorbella"), std::string::npos) << line << ": " << seen;
  }
}

}  // namespace
