// Whole calls on nodes for the sysop's tools' tests.
#include "door_calls.h"

#include <fcntl.h>
#include <grp.h>
#include <unistd.h>

#include <filesystem>

#include "support/door_process.h"

void PrepareSharedDoor(const std::string& doorDir, const std::vector<std::string>& tail) {
  std::string config = "D:\r\nTest BBS\r\n0\r\n";
  for (const std::string& line : tail) config += line + "\r\n";
  WriteText(doorDir + "/ZORBELL.CFG", config);
  CopyScreens(doorDir);
}

std::string PrepareNode(const std::string& base, int node, const std::string& caller) {
  std::string nodeDir = base + "/node" + std::to_string(node);
  std::filesystem::create_directories(nodeDir);
  WriteText(nodeDir + "/DOOR.SYS", DoorSysText("COM1:", "2400", caller, "."));
  return nodeDir;
}

namespace {

// A call on a pty as PlayACall makes it; with play the caller plays one game,
// without it he only waits for the door to end.
int RunACall(const std::string& doorDir, const std::string& nodeDir, const std::vector<std::string>& extraArgs,
             const std::string& program, bool play, int uid = -1, int gid = -1) {
  int master = -1, slave = -1;
  if (!OpenTerminalPty(master, slave)) return -1;
  std::vector<std::string> args = {"--com1", "stdio", "--drive", "D=" + nodeDir};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  std::string errPath = nodeDir + "/stderr.txt";
  DoorProcess door(program, args, [&] {
    // _exit ends the child without running the test process's exit handlers; 126 marks a failed
    // chdir, 125 below a failed change of user.
    if (chdir(doorDir.c_str()) != 0) _exit(126);
    // Opened after the chdir, so a relative nodeDir would be taken from doorDir, and before the
    // change of user, so the file is created with the test's own rights.
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    close(err);
    setsid();
    dup2(slave, 0);
    dup2(slave, 1);
    // A master left open in the door would keep the pty from hanging up when the test closes its
    // own copy.
    close(master);
    close(slave);
    if (uid < 0) return;
    gid_t group = static_cast<gid_t>(gid);
    // The groups go first: once setuid has given up root, the process may no longer change them.
    // setgroups also drops the supplementary groups inherited from the test.
    if (setgroups(1, &group) != 0 || setgid(group) != 0 || setuid(static_cast<uid_t>(uid)) != 0) _exit(125);
  });
  close(slave);
  std::string seen;
  PlainCaller caller(master);
  bool played = !play || PlayOneGame(caller, seen);
  // End runs after a failed game too, while the master is still open; the status is then replaced
  // by -1.
  int status = door.End(master, &seen);
  close(master);
  return played ? status : -1;
}

}  // namespace

int PlayACall(const std::string& doorDir, const std::string& nodeDir, const std::vector<std::string>& extraArgs,
              const std::string& program) {
  return RunACall(doorDir, nodeDir, extraArgs, program, true);
}

int PlayACallAs(unsigned uid, unsigned gid, const std::string& doorDir, const std::string& nodeDir,
                const std::vector<std::string>& extraArgs) {
  return RunACall(doorDir, nodeDir, extraArgs, ZORBELLA_BINARY, true, static_cast<int>(uid), static_cast<int>(gid));
}

int CallEndingAtStartUp(const std::string& doorDir, const std::string& nodeDir) {
  return RunACall(doorDir, nodeDir, {}, ZORBELLA_BINARY, false);
}

std::string ScoreRecord(const std::string& name, int16_t won, int16_t lost, int16_t tied, int16_t hiScore) {
  std::string bytes = name;
  // Pads a short name with blanks and cuts a longer one; 25 bytes and four 2-byte numbers make 33.
  bytes.resize(25, ' ');
  for (int16_t value : {won, lost, tied, hiScore}) {
    // Low byte first: 300 (0x012C) is stored as 2C 01, and -2, made unsigned before the shift, as
    // FE FF.
    bytes.push_back(static_cast<char>(static_cast<uint16_t>(value) & 0xFF));
    bytes.push_back(static_cast<char>(static_cast<uint16_t>(value) >> 8));
  }
  return bytes;
}

std::vector<std::string> RecordNames(const std::string& bytes) {
  std::vector<std::string> names;
  // An incomplete record at the end is skipped: 70 bytes give the records at 0 and 33, and the
  // last 4 bytes are ignored.
  for (size_t at = 0; at + 33 <= bytes.size(); at += 33) {
    std::string name = bytes.substr(at, 25);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    names.push_back(name);
  }
  return names;
}
