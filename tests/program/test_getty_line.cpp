// A modem line under a getty: the door is started with the caller's terminal as
// its standard input and output and that same device as COM1. The terminal then
// carries the caller only; it never becomes the sysop's console (whose keys open
// a shell).
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "support/door_process.h"

namespace {

TEST(GettyLine, TheCallersTerminalOnStandardInputNeverBecomesTheSysopsConsole) {
  TempDirectory dir;
  CopyScreens(dir.Path());
  WriteText(dir.Path() + "/ZORBELL.CFG", dir.Path() + "\r\nTest BBS\r\n0\r\nNONE\r\nNONE\r\n");
  WriteText(dir.Path() + "/DOOR.SYS", DoorSysText("COM1:", "2400", "GUS GETTY", dir.Path()));
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  std::string device = ttyname(slave);

  DoorProcess door(ZORBELLA_BINARY, {"--com1", device}, [&] {
    if (chdir(dir.Path().c_str()) != 0) _exit(126);
    setenv("TERM", "xterm", 1);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    close(master);
    if (slave > 2) close(slave);
  });
  close(slave);

  std::string seen;
  EXPECT_TRUE(WaitForText(master, seen, "ZORBELLA")) << seen;
  // A curses screen would switch the caller's terminal to its alternate screen.
  EXPECT_EQ(seen.find("\x1b[?1049h"), std::string::npos);
  door.Signal(SIGTERM);
  EXPECT_EQ(door.End(master, &seen), 143);
  close(master);
}

}  // namespace
