// A league carried by real binkd on loopback: a hub and three boards, each with
// its own directories, binkd on its own port, a password per link and file
// boxes as contrib/binkd/ sets them up; games played through the real door; the
// hub's exec line relaying and the boards' tossing. Skipped without binkd.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <thread>

#include "door_calls.h"
#include "league_nodes.h"
#include "support/child_process.h"
#include "support/readme_blocks.h"
#include "support/door_process.h"
#include "support/installed_programs.h"
#include "support/text_files.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A port on loopback nobody listens on now.
int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), size);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

const std::vector<std::string> kTags = {"ALPHA", "BETA", "GAMMA"};

class BinkdLeague : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_UNLESS_INSTALLED("binkd", "binkd");
    binkd = InstalledProgram("binkd");
    nodes = std::make_unique<LeagueNodes>(kTags, false);
    ports["hub"] = FreePort();
    for (size_t i = 0; i < kTags.size(); ++i) {
      ports[kTags[i]] = FreePort();
      addresses[kTags[i]] = "2:250/" + std::to_string(i + 1) + "@fidonet";
      std::string door = nodes->Board(kTags[i]);
      PrepareSharedDoor(door, {"NONE", "NONE"});
      WriteConfig(door, addresses[kTags[i]], ports[kTags[i]], MemberLines(kTags[i]));
    }
    WriteHubConfig();
    // The coordinator publishes the registry: the relay puts it in every box.
    ASSERT_EQ(nodes->League(nodes->Hub(), {"relay"}).status, 0);
    for (const std::string& name : {std::string("hub"), kTags[0], kTags[1], kTags[2]}) Start(name);
  }

  void TearDown() override {
    for (auto& [name, process] : mailers) Stop(name);
  }

  // The README's node and exec lines of a member, as written there, with this
  // test's directories, port and password.
  std::string MemberLines(const std::string& tag) {
    std::string lines = MemberLinesIn(nodes->Board(tag), nodes->Outbox(tag), nodes->Inbox(tag), "secret" + tag,
                                      tag == "BETA" ? "-bw 200000 " : "");
    EXPECT_NE(lines.find("node 2:250/100@fidonet"), std::string::npos) << lines;
    return lines;
  }

  std::string MemberLinesIn(const std::string& dir, const std::string& outbox, const std::string& inbox,
                            const std::string& password, const std::string& options = "") {
    std::string lines;
    for (std::string line : ReadmeBlock("league", "member-binkd")) {
      line = ReplaceAll(line, "hub.example.org:24554", options + "127.0.0.1:" + std::to_string(ports["hub"]));
      line = ReplaceAll(line, "alphaSecret", password);
      line = ReplaceAll(line, "/srv/bbs/doors/zorbella/league/out", outbox);
      line = ReplaceAll(line, "/srv/bbs/doors/zorbella/league/in", inbox);
      line = ReplaceAll(line, "/srv/bbs/doors/zorbella", dir);
      lines += ReplaceAll(line, "/usr/bin/zorbella", ZORBELLA_BINARY) + "\n";
    }
    fs::create_directories(outbox);
    fs::create_directories(inbox);
    return lines;
  }

  // The hub's binkd.cfg: its exec line and a node line per member's link, plus extra.
  void WriteHubConfig(const std::string& extra = "") {
    std::string hubLines = HubExecLine();
    for (const std::string& tag : kTags)
      hubLines += NodeLine(addresses[tag], tag, tag, nodes->HubOut(tag), nodes->HubIn(tag));
    WriteConfig(nodes->Hub(), "2:250/100@fidonet", ports["hub"], hubLines + extra);
  }

  // The exec line of contrib/binkd/hub-binkd.cfg with this test's hub directory.
  std::string HubExecLine() {
    std::string config = ReadText(fs::path(ZORBELLA_README).parent_path().string() + "/contrib/binkd/hub-binkd.cfg");
    size_t at = config.find("\nexec ");
    EXPECT_NE(at, std::string::npos);
    std::string line = config.substr(at + 1, config.find('\n', at + 1) - at);
    line = ReplaceAll(line, "/srv/zorbella-hub", nodes->Hub());
    return ReplaceAll(line, "/usr/bin/zorbella", ZORBELLA_BINARY);
  }

  std::string Dir(const std::string& name) const { return name == "hub" ? nodes->Hub() : nodes->Board(name); }

 // A node line; options such as "-bw RATE " (BETA sends at 200 kB/s, so that a
  // transfer of its can be caught in the middle).
  std::string NodeLine(const std::string& address, const std::string& peer, const std::string& tag,
                       const std::string& outbox, const std::string& inbox, const std::string& options = "") {
    fs::create_directories(outbox);
    fs::create_directories(inbox);
    return "node " + address + " " + options + "127.0.0.1:" + std::to_string(ports[peer]) + " secret" + tag + " c " + outbox + " " +
           inbox + "\n";
  }

  void WriteConfig(const std::string& dir, const std::string& address, int port, const std::string& lines) {
    for (const char* sub : {"/ftn/outbound", "/ftn/inbound", "/ftn/insecure", "/ftn/temp"}) fs::create_directories(dir + sub);
    WriteText(dir + "/binkd.cfg",
              "domain fidonet " + dir + "/ftn/outbound 2\naddress " + address +
                  "\nsysname \"test\"\nsysop \"test\"\nlocation \"loopback\"\nnodeinfo 115200,TCP,BINKP\niport " +
                  std::to_string(port) + "\nlog " + dir + "/binkd.log\nloglevel 4\nconlog 0\npid-file " + dir +
                  "/ftn/binkd.pid\ninbound " + dir + "/ftn/inbound\ninbound-nonsecure " + dir +
                  "/ftn/insecure\ntemp-inbound " + dir + "/ftn/temp\nkill-old-bsy 10m\nrescan-delay 1\ncall-delay 1\n" +
                  lines);
  }

  // The unit's ExecStartPre: binkd's stale .bsy and .csy files removed before it starts.
  void Start(const std::string& name) {
    std::string dir = Dir(name);
    RunProgramWithPipes("/usr/bin/find", {dir, "-name", "*.[bc]sy", "-type", "f", "-delete"});
    mailers[name] = std::make_unique<DoorProcess>(binkd, std::vector<std::string>{"-q", dir + "/binkd.cfg"},
                                                   [dir] {
                                                     if (chdir(dir.c_str()) != 0) _exit(126);
                                                     int out = open((dir + "/binkd.out").c_str(),
                                                                    O_WRONLY | O_CREAT | O_APPEND, 0644);
                                                     dup2(out, 1);
                                                     dup2(out, 2);
                                                     close(out);
                                                     setsid();
                                                   });
  }

  void Stop(const std::string& name, int signal = SIGTERM) {
    auto found = mailers.find(name);
    if (found == mailers.end() || !found->second) return;
    // binkd forks managers of its own: the whole process group goes, as systemd
    // ends a unit's processes.
    pid_t group = found->second->Pid();
    kill(-group, signal);
    found->second->End();
    kill(-group, SIGKILL);
    found->second.reset();
  }

  void Play(const std::string& tag, const std::string& caller) {
    std::string node = PrepareNode(nodes->Root() + "/calls/" + tag, 1, caller);
    std::string seen;
    ASSERT_EQ(PlayALeagueCall(nodes->Board(tag), node, seen), 0) << tag;
  }

  // Epoch and sequence of each board as a node holds them.
  std::map<std::string, std::string> Held(const std::string& name) {
    std::map<std::string, std::string> held;
    std::string out = nodes->League(Dir(name), {"status", "--json"}).out;
    std::regex board("\"tag\":\"([A-Z0-9]+)\",\"epoch\":(\\d+),\"sequence\":(\\d+)");
    for (std::sregex_iterator it(out.begin(), out.end(), board), end; it != end; ++it)
      held[(*it)[1]] = std::string((*it)[2]) + "/" + std::string((*it)[3]);
    return held;
  }

  // What every node should hold: each board's last snapshot.
  std::map<std::string, std::string> Sent() {
    std::map<std::string, std::string> sent;
    for (const std::string& tag : kTags) {
      std::string own = Held(tag)[tag];
      if (!own.empty()) sent[tag] = own;
    }
    return sent;
  }

  // True once every node holds every board's last snapshot and one league.
  bool Converged(std::chrono::seconds within = std::chrono::seconds(60)) {
    auto deadline = Clock::now() + within;
    while (Clock::now() < deadline) {
      auto sent = Sent();
      bool all = true;
      for (const std::string& name : {std::string("hub"), kTags[0], kTags[1], kTags[2]}) all = all && Held(name) == sent;
      std::string digest = nodes->Digest(nodes->Hub());
      for (const std::string& tag : kTags) all = all && nodes->Digest(nodes->Board(tag)) == digest;
      if (all) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    return false;
  }

  std::string binkd;
  std::unique_ptr<LeagueNodes> nodes;
  std::map<std::string, int> ports;
  std::map<std::string, std::string> addresses;
  std::map<std::string, std::unique_ptr<DoorProcess>> mailers;
};

TEST_F(BinkdLeague, BoardsConvergeThroughTheHubAlsoWithABoardDownAndAMailerKilled) {
  Play("ALPHA", "JOHN DOE");
  Play("BETA", "MARY SMITH");
  Play("GAMMA", "JOE COOL");
  ASSERT_TRUE(Converged()) << ReadText(nodes->Hub() + "/league.log");
  std::string bulletin = ReadText(nodes->Board("ALPHA") + "/ZORLEAG.TXT");
  for (const std::string& tag : kTags) EXPECT_EQ(ReadText(nodes->Board(tag) + "/ZORLEAG.TXT"), bulletin) << tag;
  EXPECT_NE(bulletin.find("MARY SMITH@BETA"), std::string::npos) << bulletin;

  // GAMMA is down while the others play; its own game waits in its outbox.
  Stop("GAMMA");
  Play("ALPHA", "JOHN DOE");
  Play("GAMMA", "JOE COOL");
  Start("GAMMA");
  ASSERT_TRUE(Converged()) << ReadText(nodes->Hub() + "/league.log");

  // The hub's binkd killed outright in the middle of receiving BETA's snapshot
  // (5,000 players, some 400 kB at 200 kB/s), stale locks and all; the unit's
  // clean-up lets the link come back and the snapshot arrive.
  std::string many;
  for (int i = 0; i < 5000; ++i) many += ScoreRecord("PLAYER " + std::to_string(i), 1, 1, 0, static_cast<int16_t>(i));
  WriteText(nodes->Board("BETA") + "/ZORSCORE.DAT", many);
  Play("BETA", "MARY SMITH");
  auto deadline = Clock::now() + std::chrono::seconds(30);
  bool midTransfer = false;
  while (!midTransfer && Clock::now() < deadline) {
    for (const auto& entry : fs::directory_iterator(nodes->Hub() + "/ftn/temp"))
      midTransfer = midTransfer || (entry.path().extension() == ".dt" && entry.file_size() > 0);
    if (!midTransfer) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(midTransfer) << "no partial file of BETA's snapshot at the hub";
  Stop("hub", SIGKILL);
  Start("hub");
  ASSERT_TRUE(Converged()) << ReadText(nodes->Hub() + "/league.log");
}

TEST_F(BinkdLeague, APacketThreeTimesAndAForgedOneChangeNothing) {
  Play("ALPHA", "JOHN DOE");
  Play("BETA", "MARY SMITH");
  ASSERT_TRUE(Converged());
  std::string digest = nodes->Digest(nodes->Board("GAMMA"));
  std::string packet = ReadText(nodes->Board("ALPHA") + "/LEAGUE/OWN.ZLP");
  // Three times the same file through the hub's box of GAMMA: binkd renames the repeats.
  for (int i = 0; i < 3; ++i) {
    WriteText(nodes->HubOut("GAMMA") + "/ALPHA-again.zlp", packet);
    auto deadline = Clock::now() + std::chrono::seconds(30);
    while (fs::exists(nodes->HubOut("GAMMA") + "/ALPHA-again.zlp") && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  std::string forged = packet;
  forged.replace(forged.find("\nrow ") + 5, 1, "9");
  WriteText(nodes->Board("GAMMA") + "/inbox/ALPHA-forged.zlp", forged);
  nodes->League(nodes->Board("GAMMA"), {"toss"});
  EXPECT_EQ(nodes->Digest(nodes->Board("GAMMA")), digest);
  std::string log = ReadText(nodes->Board("GAMMA") + "/league.log");
  EXPECT_NE(log.find("league-refused\t-\t-\t" + nodes->Board("GAMMA") + "/inbox/ALPHA-forged.zlp: bad signature"),
            std::string::npos)
      << log;
  EXPECT_TRUE(fs::exists(nodes->Board("GAMMA") + "/LEAGUE/bad/ALPHA-forged.zlp"));
  size_t repeats = 0;
  for (const auto& entry : fs::directory_iterator(nodes->Board("GAMMA") + "/LEAGUE/done"))
    repeats += entry.path().filename().string().rfind("ALPHA-again.zlp", 0) == 0 ? 1 : 0;
  EXPECT_EQ(repeats, 3u);
}

// A door server joins with two boards, each its own member, over one binkd link
// of its own: a caller on one board and the other's "send" reach every member,
// and the server holds the league every member holds.
TEST_F(BinkdLeague, ADoorServersBoardsJoinThroughOneLinkOfTheirOwn) {
  Play("GAMMA", "JOE COOL");
  ports["SERVER"] = FreePort();
  std::string address = "2:250/20@fidonet";
  std::string outbox = nodes->Board("SERVER") + "/outbox";
  std::string inbox = nodes->Board("SERVER") + "/inbox";
  std::string server = nodes->AddServer("SERVER", {"SRVA", "SRVB"}, address, outbox, inbox);
  WriteText(server + "/BOARDS/SRVB/ZORSCORE.DAT", ScoreRecord("ANN", 7, 1, 0, 900));
  ASSERT_EQ(nodes->League(nodes->Hub(), {"registry", "sign"}).status, 0);
  WriteConfig(server, address, ports["SERVER"],
              MemberLinesIn(server, outbox, inbox, "secretSERVER"));
  Stop("hub");
  WriteHubConfig(NodeLine(address, "SERVER", "SERVER", nodes->HubOut("SRVA"), nodes->HubIn("SRVA")));
  Start("hub");
  Start("SERVER");
  ASSERT_EQ(nodes->League(nodes->Hub(), {"relay"}).status, 0);  // the new registry into every box
  auto deadline = Clock::now() + std::chrono::seconds(30);
  while (Held("SERVER").count("GAMMA") == 0 && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_EQ(Held("SERVER").count("GAMMA"), 1u) << ReadText(server + "/league.log");

  std::string seen;
  ASSERT_EQ(PlayALeagueCallOnServer(server, "srva", "Joe Dicer", seen), 0) << seen;
  ASSERT_EQ(nodes->League(server, {"send", "--board", "SRVB"}).status, 0);
  std::map<std::string, std::string> want = {{"GAMMA", Held("GAMMA")["GAMMA"]}, {"SRVA", "1/1"}, {"SRVB", "1/1"}};
  deadline = Clock::now() + std::chrono::seconds(60);
  auto together = [&] {
    nodes->League(server, {"toss"});  // as cron would: the board "send" wrote is taken in at a toss
    std::string digest = nodes->Digest(server);
    return Held("SERVER") == want && Held("GAMMA") == want && Held("hub") == want && nodes->Digest(nodes->Board("GAMMA")) == digest &&
           nodes->Digest(nodes->Hub()) == digest;
  };
  while (!together() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(together()) << ReadText(nodes->Hub() + "/league.log");
  std::string bulletin = ReadText(nodes->Board("GAMMA") + "/ZORLEAG.TXT");
  EXPECT_NE(bulletin.find("Joe Dicer@SRVA"), std::string::npos) << bulletin;
  EXPECT_NE(bulletin.find("ANN@SRVB"), std::string::npos) << bulletin;
  EXPECT_EQ(ReadText(server + "/ZORLEAG.TXT"), bulletin);
}

}  // namespace
