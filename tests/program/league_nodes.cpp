/*
 * Builds a league in a temporary directory by running the program's own league commands, and plays
 * calls whose callers look at the league's Top 5. The coordinator's key has to exist before any
 * board is set up, because each board's configuration quotes it, and the registry is signed once
 * the boards are in it. Boards added after construction need another "registry sign", and they are
 * not put into tags, so Round passes them by. Failed commands are recorded as test failures
 * without stopping the set-up.
 */
#include "league_nodes.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include <filesystem>
#include <regex>

#include "support/child_process.h"
#include "support/readme_blocks.h"
#include "support/text_files.h"

std::string PrintedKey(const std::string& keygenOutput) {
  std::smatch match;
  // Searches anywhere in the output and returns just the 64 hex digits, without the words before
  // them; output with no such key gives an empty string.
  if (!std::regex_search(keygenOutput, match, std::regex("public key ([0-9a-f]{64})"))) return "";
  return match[1];
}

LeagueNodes::LeagueNodes(const std::vector<std::string>& boardTags, bool directBoxes)
    : tags(boardTags), direct_(directBoxes) {
  std::filesystem::create_directories(Hub());
  coordinator_ = PrintedKey(League(Hub(), {"keygen", "ZORCOORD.KEY"}).out);
  WriteText(Hub() + "/ZORLEAG.CFG",
            "LEAGUE ZORLEAGUE-2027\nCOORDINATOR " + coordinator_ + "\nMEMBERS boxes\nSTATE STATE\n");
  int node = 1;
  // Addresses count up in the order of the tags: the first board gets 2:250/1, the second 2:250/2.
  for (const std::string& tag : tags) AddBoard(tag, "2:250/" + std::to_string(node++));
  EXPECT_EQ(League(Hub(), {"registry", "sign"}).status, 0);
}

void LeagueNodes::AddBoard(const std::string& tag, const std::string& address) {
  std::filesystem::create_directories(Board(tag));
  // The key is stored before the registry command below, which passes it on to the hub; PublicKey
  // reads it from here later.
  keys_[tag] = PrintedKey(League(Board(tag), {"keygen"}).out);
  EXPECT_EQ(League(Hub(), {"registry", "add", tag, keys_[tag], address}).status, 0);
  WriteText(Board(tag) + "/ZORLEAG.CFG", "LEAGUE ZORLEAGUE-2027\nBOARD " + tag + "\nCOORDINATOR " + coordinator_ +
                                             "\nOUTBOX " + Outbox(tag) + "\nINBOX " + Inbox(tag) +
                                             "\nBULLETIN ZORLEAG.TXT\nANSI ZORLEAG.ANS\nPAGE ZORLEAG.HTM\n");
}

std::string LeagueNodes::AddServer(const std::string& name, const std::vector<std::string>& boards,
                                   const std::string& address, const std::string& outbox, const std::string& inbox) {
  std::string server = Root() + "/" + name;
  std::string host;
  for (const std::string& tag : boards) {
    std::filesystem::create_directories(server + "/BOARDS/" + tag);
    // Each board gets a key of its own, though all boards of the server are registered under the
    // same address.
    keys_[tag] = PrintedKey(League(server + "/BOARDS/" + tag, {"keygen"}).out);
    EXPECT_EQ(League(Hub(), {"registry", "add", tag, keys_[tag], address}).status, 0);
    host += tag + " - 60 Board " + tag + "\n";
  }
  CopyScreens(server);
  WriteText(server + "/ZORHOST.CFG", host);
  std::string config;
  // Starts from the README's example, so the documented configuration is what gets tested; four
  // keywords get this league's values and the other lines stay as they are.
  for (const std::string& line : ReadmeBlock("league", "server-ZORLEAG.CFG")) {
    // In a line without a blank, find returns npos and the whole line is the keyword.
    std::string keyword = line.substr(0, line.find(' '));
    std::string tags;
    // This local list hides the member of the same name. Each tag brings its own leading blank, so
    // boards A and B give "BOARDS A B".
    for (const std::string& tag : boards) tags += " " + tag;
    config += keyword == "COORDINATOR" ? "COORDINATOR " + coordinator_
              : keyword == "OUTBOX"    ? "OUTBOX " + outbox
              : keyword == "INBOX"     ? "INBOX " + inbox
              : keyword == "BOARDS"    ? "BOARDS" + tags
                                       : line;
    config += "\n";
  }
  WriteText(server + "/ZORLEAG.CFG", config);
  return server;
}

std::string LeagueNodes::Outbox(const std::string& tag) const {
  return direct_ ? HubIn(tag) : Board(tag) + "/outbox";
}

std::string LeagueNodes::Inbox(const std::string& tag) const {
  return direct_ ? HubOut(tag) : Board(tag) + "/inbox";
}

PipedRun LeagueNodes::League(const std::string& dir, std::vector<std::string> args) const {
  // The options go in front of the caller's words: {"relay"} for the hub becomes league --dir HUB
  // --log HUB/league.log relay.
  args.insert(args.begin(), {"league", "--dir", dir, "--log", dir + "/league.log"});
  return RunWithPipes(args);
}

void LeagueNodes::Round() {
  // All boards send before the single relay, and toss only after it, so one round can bring each
  // board's results to the others. Without direct boxes Round carries nothing between these steps
  // itself.
  for (const std::string& tag : tags) EXPECT_EQ(League(Board(tag), {"send"}).status, 0) << tag;
  PipedRun relay = League(Hub(), {"relay"});
  EXPECT_EQ(relay.status, 0) << relay.err;
  for (const std::string& tag : tags) EXPECT_EQ(League(Board(tag), {"toss"}).status, 0) << tag;
}

std::string LeagueNodes::Digest(const std::string& dir) const {
  std::smatch match;
  // The output needs a variable of its own because match points into it; a temporary would be gone
  // before match[1] is read.
  std::string out = League(dir, {"status", "--json"}).out;
  // The output goes into the returned text, so a failed comparison shows what the command printed
  // instead.
  if (!std::regex_search(out, match, std::regex("\"digest\":\"([0-9a-f]{64})\""))) return "no digest in " + out;
  return match[1];
}

// Reads the caller's side until text has arrived after from, for at most 20 s.
static bool WaitFor(CallerSide& caller, std::string& seen, const std::string& text, size_t from = 0) {
  auto read = [&caller](std::string& into, int timeoutMs) { return caller.Read(into, timeoutMs); };
  return WaitForText(read, seen, text, from, std::chrono::seconds(20));
}

// One call of the caller on the door in doorDir: a whole game, then the league's
// Top 5 asked for. Returns the door's exit status; seen gets what he saw.
int PlayALeagueCall(const std::string& doorDir, const std::string& nodeDir, std::string& seen) {
  int master = -1, slave = -1;
  if (!OpenTerminalPty(master, slave)) return -1;
  DoorProcess door(ZORBELLA_BINARY, {"--com1", "stdio", "--drive", "D=" + nodeDir}, [&] {
    if (chdir(doorDir.c_str()) != 0) _exit(126);
    setsid();
    dup2(slave, 0);
    dup2(slave, 1);
    close(master);
    close(slave);
  });
  close(slave);
  PlainCaller caller(master);
  bool played = PlayOneGame(caller, seen);
  // Marks where the game's output ends, so that a "]: " from one of its earlier prompts can't
  // satisfy the waits below.
  size_t from = seen.size();
  // After the first failed step the && chain skips the rest, so a stuck call costs one timeout and
  // not several.
  played = played && WaitFor(caller, seen, "View League Top 5? [", from) && WaitFor(caller, seen, "]: ", from);
  if (played) caller.Answer("Y\r");
  played = played && WaitFor(caller, seen, "to continue", from);
  if (played) caller.Answer(" ");
  int status = door.End(master, &seen);
  close(master);
  return played ? status : -1;
}


// One caller of the board tag on the door server in dir over a socket pair:
// a whole game, the league's Top 5 looked at. Returns the door's exit status.
int PlayALeagueCallOnServer(const std::string& dir, const std::string& tag, const std::string& name, std::string& seen) {
  int pair[2];
  // Close-on-exec shuts both original ends when the door starts, while the dup2 copies on 0 and 1
  // stay open. This is why the child closes nothing itself.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
  DoorProcess door(ZORBELLA_BINARY, {"--com1", "stdio,rlogin"}, [&] {
    if (chdir(dir.c_str()) != 0) _exit(126);
    dup2(pair[1], 0);
    dup2(pair[1], 1);
  });
  // With the test's copy of the door's end closed, reading pair[0] can report the end once the
  // door is gone.
  close(pair[1]);
  using namespace std::string_literals;
  // The rlogin opening: a NUL, then three strings each ended by a NUL. Tag ABC and name Ann make
  // the second one "[ABC]Ann". The s suffix keeps the embedded NULs, at which a plain C string
  // would stop.
  Send(pair[0], "\0anyone\0["s + tag + "]" + name + "\0ansi/2400\0"s);
  PlainCaller caller(pair[0]);
  // This search starts at the beginning of seen, so seen should come in empty; text left from an
  // earlier call could match at once.
  bool played = WaitFor(caller, seen, "Version 2.07") && PlayOneGame(caller, seen);
  size_t from = seen.size();
  played = played && WaitFor(caller, seen, "View League Top 5? [", from) && WaitFor(caller, seen, "]: ", from);
  if (played) caller.Answer("Y\r");
  played = played && WaitFor(caller, seen, "to continue", from);
  if (played) caller.Answer(" ");
  // Called on the failure path as well, so the door is ended and its last output collected before
  // the socket closes.
  int status = door.End(pair[0], &seen);
  close(pair[0]);
  return played ? status : -1;
}

