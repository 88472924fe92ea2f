// The console a door serves on its socket, in-process: the console directory,
// the socket's name, and what an attached sysop's connection gives the PC.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "pc/host/console_wire.h"
#include "pc/host/host_console_directory.h"
#include "pc/host/host_console_server.h"
#include "pc/services/keyboard.h"
#include "tools/program_usage.h"
#include "support/temp_directory.h"
#include "support/text_files.h"

namespace {

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st.st_mode;
}

std::unique_ptr<pc::ConsoleServer> Serve(const std::string& directory, int node,
                                         const pc::VideoMemory& video) {
  std::string reason;
  auto server = pc::ConsoleServer::Start(directory, node, video, tools::ProgramWords(), reason);
  EXPECT_TRUE(server) << reason;
  return server;
}

// What a dead door leaves: a socket file nobody listens on.
void LeaveDeadSocket(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);
}

std::string Hello(pc::ConsoleRole role) {
  return pc::WireMessage(pc::WireType::kHello, pc::HelloPayload(role));
}

std::string KeyMessage(uint16_t key) { return pc::WireMessage(pc::WireType::kKey, pc::Uint16Payload(key)); }

void SendText(int fd, const std::string& bytes) {
  ASSERT_EQ(send(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
}

// Feeds the server until the condition holds (a few hundred rounds at most).
template <typename Condition>
bool FeedUntil(pc::ConsoleServer& server, pc::KeyBuffer& keys, Condition condition) {
  for (int round = 0; round < 500 && !condition(); ++round) {
    std::vector<pollfd> fds;
    server.AddToPoll(fds);
    poll(fds.data(), fds.size(), 10);
    server.TakePollResults(fds.data(), fds.size());
    server.Feed(keys);
  }
  return condition();
}

TEST(ConsoleDirectory, IsCreatedClosedToOthersWithASocketOnlyItsUserReaches) {
  TempDirectory dir;
  pc::VideoMemory video;
  std::string consoles = dir.Path() + "/CONSOLE";
  auto server = Serve(consoles, 3, video);
  ASSERT_TRUE(server);
  EXPECT_EQ(ModeOf(consoles) & 07777, 0700u);
  EXPECT_EQ(server->SocketPath(), consoles + "/NODE3.SOCK");
  EXPECT_TRUE(S_ISSOCK(ModeOf(server->SocketPath())));
  EXPECT_EQ(ModeOf(server->SocketPath()) & 07777, 0600u);
  server.reset();
  EXPECT_NE(access((consoles + "/NODE3.SOCK").c_str(), F_OK), 0) << "the socket goes with the door";
}

TEST(ConsoleDirectory, ALinkAnotherUsersOrAnOpenDirectoryIsNeverUsed) {
  TempDirectory dir;
  std::string real = dir.Path() + "/real";
  ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
  std::string link = dir.Path() + "/link";
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  std::string open = dir.Path() + "/open";
  ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
  chmod(open.c_str(), 0755);
  std::string others = dir.Path() + "/others";
  ASSERT_EQ(mkdir(others.c_str(), 0700), 0);
  ASSERT_EQ(chown(others.c_str(), 12345, 12345), 0);
  std::string file = dir.Path() + "/file";
  WriteText(file, "");
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {{link, "is a symbolic link"},
               {open, "is open to other users"},
               {others, "belongs to another user"},
               {file, "is not a directory"}};
  pc::VideoMemory video;
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_FALSE(pc::ConsoleServer::Start(c.path, 1, video, tools::ProgramWords(), reason)) << c.path;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
  EXPECT_NE(access((real + "/NODE1.SOCK").c_str(), F_OK), 0) << "nothing was made through the link";
}

TEST(ConsoleSocket, ADeadDoorsSocketOrALinkIsReplacedAndALiveDoorsIsKept) {
  TempDirectory dir;
  pc::VideoMemory video;
  std::string consoles = dir.Path() + "/CONSOLE";
  std::string reason;
  ASSERT_TRUE(pc::PrepareConsoleDirectory(consoles, reason)) << reason;
  LeaveDeadSocket(consoles + "/NODE1.SOCK");
  std::string target = dir.Path() + "/precious";
  WriteText(target, "keep me");
  ASSERT_EQ(symlink(target.c_str(), (consoles + "/NODE2.SOCK").c_str()), 0);

  auto first = Serve(consoles, 1, video);
  auto linked = Serve(consoles, 2, video);
  ASSERT_TRUE(first && linked);
  EXPECT_EQ(first->SocketPath(), consoles + "/NODE1.SOCK");
  EXPECT_EQ(linked->SocketPath(), consoles + "/NODE2.SOCK");
  EXPECT_TRUE(S_ISSOCK(ModeOf(linked->SocketPath())));
  EXPECT_EQ(ReadText(target), "keep me");

  auto second = Serve(consoles, 1, video);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->SocketPath(), consoles + "/NODE1-" + std::to_string(getpid()) + ".SOCK");
  EXPECT_TRUE(pc::SocketIsServed(first->SocketPath())) << "the live door keeps its name";

  std::vector<pc::ServedNode> nodes;
  ASSERT_TRUE(pc::ListServedNodes(consoles, nodes, reason));
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].label, "1");
  EXPECT_EQ(nodes[1].label, "1-" + std::to_string(getpid()));
  EXPECT_EQ(nodes[2].label, "2");
}

TEST(ConsoleSocket, TheHighestNodeADoorServerHasIsServedAndListed) {
  TempDirectory dir;
  pc::VideoMemory video;
  std::string consoles = dir.Path() + "/CONSOLE";
  auto last = Serve(consoles, 32767, video);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->SocketPath(), consoles + "/NODE32767.SOCK");
  std::vector<pc::ServedNode> nodes;
  std::string reason;
  ASSERT_TRUE(pc::ListServedNodes(consoles, nodes, reason)) << reason;
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].node, 32767);
  EXPECT_EQ(nodes[0].label, "32767");
}

TEST(ConsoleServer, TheAttachedSysopsKeysGoToTheKeyboardAndItsEventsAreKept) {
  TempDirectory dir;
  pc::VideoMemory video;
  video.cells[0][0] = {'Z', 0x1E};
  auto server = Serve(dir.Path() + "/CONSOLE", 1, video);
  ASSERT_TRUE(server);
  int fd = pc::ConnectToConsole(server->SocketPath());
  ASSERT_GE(fd, 0);
  SendText(fd, Hello(pc::ConsoleRole::kAttach) + KeyMessage(pc::kScanF8 << 8) + KeyMessage(0x1E61));
  pc::KeyBuffer keys;
  ASSERT_TRUE(FeedUntil(*server, keys, [&] { return keys.Size() == 2; }));
  EXPECT_TRUE(server->Attached());
  EXPECT_EQ(keys.Pop(), pc::kScanF8 << 8);
  EXPECT_EQ(keys.Pop(), 0x1E61);

  std::string got;
  pc::WireType type;
  std::string payload;
  char buffer[8192];
  while (pc::TakeWireMessage(got, type, payload) == pc::WireTake::kNone) {
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    ASSERT_GT(n, 0);
    got.append(buffer, static_cast<size_t>(n));
  }
  EXPECT_EQ(type, pc::WireType::kFrame);
  pc::VideoMemory seen;
  ASSERT_TRUE(pc::ReadFramePayload(payload, seen));
  EXPECT_EQ(seen.cells[0][0].ch, 'Z');
  EXPECT_EQ(seen.cells[0][0].attr, 0x1E);

  close(fd);
  ASSERT_TRUE(FeedUntil(*server, keys, [&] { return !server->Attached(); }));
  std::vector<pc::ConsoleEvent> events = server->TakeEvents();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, pc::ConsoleEventKind::kAttached);
  EXPECT_EQ(events[1].kind, pc::ConsoleEventKind::kSendBackKey);
  EXPECT_EQ(events[2].kind, pc::ConsoleEventKind::kDetached);
}

TEST(ConsoleWire, AMessageIsTakenWholeAndAnOverlongOneIsBroken) {
  std::string message = pc::WireMessage(pc::WireType::kKey, pc::Uint16Payload(0x4200));
  pc::WireType type;
  std::string payload;
  std::string part = message.substr(0, 4);
  EXPECT_EQ(pc::TakeWireMessage(part, type, payload), pc::WireTake::kNone);
  std::string two = message + message;
  EXPECT_EQ(pc::TakeWireMessage(two, type, payload), pc::WireTake::kMessage);
  EXPECT_EQ(type, pc::WireType::kKey);
  EXPECT_EQ(pc::ReadUint16(payload, 0), 0x4200);
  EXPECT_EQ(two, message);
  std::string overlong = std::string("K") + std::string("\xff\xff\xff\x7f", 4);
  EXPECT_EQ(pc::TakeWireMessage(overlong, type, payload), pc::WireTake::kBroken);
}

TEST(ConsoleServer, AConnectionSendingNoiseIsDroppedAndTheNextOneAttaches) {
  TempDirectory dir;
  pc::VideoMemory video;
  auto server = Serve(dir.Path() + "/CONSOLE", 1, video);
  ASSERT_TRUE(server);
  int noisy = pc::ConnectToConsole(server->SocketPath());
  ASSERT_GE(noisy, 0);
  SendText(noisy, "\xff\xff\xff\xff\xff\xff line noise");
  pc::KeyBuffer keys;
  char byte;
  ASSERT_TRUE(FeedUntil(*server, keys, [&] { return recv(noisy, &byte, 1, MSG_DONTWAIT) == 0; }))
      << "the noisy connection is closed";
  close(noisy);
  int fd = pc::ConnectToConsole(server->SocketPath());
  ASSERT_GE(fd, 0);
  SendText(fd, Hello(pc::ConsoleRole::kAttach));
  EXPECT_TRUE(FeedUntil(*server, keys, [&] { return server->Attached(); }));
  EXPECT_EQ(keys.Size(), 0u);
  close(fd);
}

TEST(ConsoleServer, AListingShowsControlCharactersAsQuestionMarks) {
  TempDirectory dir;
  pc::VideoMemory video;
  auto server = Serve(dir.Path() + "/CONSOLE", 4, video);
  ASSERT_TRUE(server);
  server->SetCallFacts({"EVIL\x1b[2JNAME\x07", 42, 14400, 9, "AB\x1b"});
  int fd = pc::ConnectToConsole(server->SocketPath());
  ASSERT_GE(fd, 0);
  SendText(fd, Hello(pc::ConsoleRole::kList));
  pc::KeyBuffer keys;
  std::string got, payload;
  pc::WireType type;
  char buffer[512];
  FeedUntil(*server, keys, [&] {
    ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) got.append(buffer, static_cast<size_t>(n));
    return pc::TakeWireMessage(got, type, payload) == pc::WireTake::kMessage;
  });
  close(fd);
  ASSERT_EQ(type, pc::WireType::kCallFacts);
  pc::CallListing listing;
  ASSERT_TRUE(pc::ReadCallListingPayload(payload, listing));
  EXPECT_EQ(listing.node, 4);
  EXPECT_EQ(listing.caller, "EVIL?[2JNAME?");
  EXPECT_EQ(listing.minutesLeft, 42);
  EXPECT_EQ(listing.speed, 14400);
  EXPECT_EQ(listing.idleSeconds, 9);
  EXPECT_EQ(listing.board, "AB?");
  EXPECT_FALSE(listing.attached);
  EXPECT_FALSE(server->Attached());
}

// With the directory and socket opened to everyone, another user still gets in
// no further than the door's refusal: the peer's credentials are checked.
TEST(ConsoleServer, AnotherUserIsRefusedByHisCredentialsAlone) {
  TempDirectory dir;
  pc::VideoMemory video;
  std::string consoles = dir.Path() + "/CONSOLE";
  auto server = Serve(consoles, 1, video);
  ASSERT_TRUE(server);
  chmod(dir.Path().c_str(), 0777);
  chmod(consoles.c_str(), 0777);
  chmod(server->SocketPath().c_str(), 0777);
  pid_t child = fork();
  if (child == 0) {
    if (setgid(12345) != 0 || setuid(12345) != 0) _exit(2);
    int fd = pc::ConnectToConsole(server->SocketPath());
    if (fd < 0) _exit(3);
    std::string hello = Hello(pc::ConsoleRole::kAttach);
    (void)!send(fd, hello.data(), hello.size(), MSG_NOSIGNAL);
    std::string got, payload;
    pc::WireType type;
    char buffer[512];
    while (pc::TakeWireMessage(got, type, payload) == pc::WireTake::kNone) {
      ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) _exit(4);
      got.append(buffer, static_cast<size_t>(n));
    }
    bool refused =
        type == pc::WireType::kRefused && payload.find("only the door's own user") != std::string::npos;
    _exit(refused ? 0 : 5);
  }
  pc::KeyBuffer keys;
  int status = -1;
  FeedUntil(*server, keys, [&] { return waitpid(child, &status, WNOHANG) == child; });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(server->Attached());
  EXPECT_TRUE(server->TakeEvents().empty());
}

TEST(ConsoleServer, AHelloOfAnotherWireVersionIsRefusedNamingBothVersions) {
  TempDirectory dir;
  pc::VideoMemory video;
  auto server = Serve(dir.Path() + "/CONSOLE", 1, video);
  ASSERT_TRUE(server);
  struct Case {
    std::string hello;
    pc::WireType answer;
    std::string text;
  } cases[] = {
      {std::string(1, 'A'), pc::WireType::kRefused, "the door speaks console version 2 and this zorbella attach version 1"},
      {std::string(1, 'A') + pc::Uint16Payload(3), pc::WireType::kRefused,
       "the door speaks console version 2 and this zorbella attach version 3"},
      {pc::HelloPayload(pc::ConsoleRole::kWatch), pc::WireType::kFrame, ""},
  };
  pc::KeyBuffer keys;
  for (const Case& c : cases) {
    int fd = pc::ConnectToConsole(server->SocketPath());
    ASSERT_GE(fd, 0);
    SendText(fd, pc::WireMessage(pc::WireType::kHello, c.hello));
    std::string got, payload;
    pc::WireType type = pc::WireType::kKey;
    FeedUntil(*server, keys, [&] {
      char buffer[8192];
      ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) got.append(buffer, static_cast<size_t>(n));
      std::string copy = got;
      return pc::TakeWireMessage(copy, type, payload) == pc::WireTake::kMessage;
    });
    EXPECT_EQ(type, c.answer) << c.text;
    EXPECT_NE(payload.find(c.text), std::string::npos) << payload;
    close(fd);
  }
  EXPECT_FALSE(server->Attached());
}

}  // namespace
