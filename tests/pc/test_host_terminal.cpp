// The sysop's terminal: key decoding, colours, and a real curses session on a
// pty whose output is rendered by libvterm.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "pc/host/host_colors.h"
#include "pc/host/host_keys.h"
#include "pc/host/host_terminal.h"

namespace pc {
namespace {

TEST(HostKeys, DecodesIntoPcKeys) {
  struct Case {
    int code;
    bool isKeyCode;
    uint16_t pcKey;
  };
  const Case cases[] = {
      {'a', false, 0x1E61},       {'A', false, 0x1E41},      {'y', false, 0x1579},
      {'1', false, 0x0231},       {'!', false, 0x0221},      {' ', false, 0x3920},
      {'/', false, 0x352F},       {'?', false, 0x353F},      {'~', false, 0x297E},
      {13, false, 0x1C0D},        {KEY_ENTER, true, 0x1C0D}, {8, false, 0x0E08},
      {127, false, 0x0E08},       {KEY_BACKSPACE, true, 0x0E08}, {9, false, 0x0F09},
      {27, false, 0x011B},        {1, false, 0x1E01},        {3, false, 0x2E03},
      {26, false, 0x2C1A},        {10, false, 0x240A},
      {KEY_F(1), true, 0x3B00},   {KEY_F(5), true, 0x3F00},  {KEY_F(8), true, 0x4200},
      {KEY_F(10), true, 0x4400},  {KEY_F(34), true, 0x6700}, {KEY_F(13), true, 0x5400},
      {KEY_F(58), true, 0x7100},
      {KEY_HOME, true, 0x4700},   {KEY_END, true, 0x4F00},   {KEY_PPAGE, true, 0x4900},
      {KEY_NPAGE, true, 0x5100},  {KEY_UP, true, 0x4800},    {KEY_DOWN, true, 0x5000},
      {KEY_LEFT, true, 0x4B00},   {KEY_RIGHT, true, 0x4D00}, {KEY_IC, true, 0x5200},
      {KEY_DC, true, 0x5300},     {KEY_FIND, true, 0x4700},
      {0xE9, false, 0x0082},      {0x2591, false, 0x00B0},   {0xA0, false, 0x00FF},
  };
  for (const Case& c : cases) {
    uint16_t key = 0;
    EXPECT_TRUE(DecodeCursesKey(c.code, c.isKeyCode, key)) << c.code;
    EXPECT_EQ(key, c.pcKey) << std::hex << "code " << c.code << " got " << key;
  }
}

TEST(HostKeys, KeysThePcDoesNotHaveAreDropped) {
  struct Case {
    int code;
    bool isKeyCode;
  };
  const Case cases[] = {
      {KEY_F(11), true}, {KEY_F(12), true}, {KEY_F(0), true},    {KEY_MOUSE, true},
      {KEY_RESIZE, true}, {0x20AC, false},  {0x263A, false},     {0x4E2D, false},
  };
  for (const Case& c : cases) {
    uint16_t key = 0;
    EXPECT_FALSE(DecodeCursesKey(c.code, c.isKeyCode, key)) << std::hex << c.code;
  }
}

TEST(HostColors, PcAttributesOnColourTerminals) {
  struct Case {
    uint8_t attr;
    int colors;
    int fg, bg;
    bool bold, blink;
  };
  const Case cases[] = {
      {0x07, 256, COLOR_WHITE, COLOR_BLACK, false, false},
      {0x70, 256, COLOR_BLACK, COLOR_WHITE, false, false},  // the status line
      {0x1E, 256, COLOR_YELLOW + 8, COLOR_BLUE, false, false},
      {0x0E, 8, COLOR_YELLOW, COLOR_BLACK, true, false},     // brown made bright by bold
      {0x06, 8, COLOR_YELLOW, COLOR_BLACK, false, false},
      {0x8C, 16, COLOR_RED + 8, COLOR_BLACK, false, true},
      {0x43, 16, COLOR_CYAN, COLOR_RED, false, false},
      {0x25, 8, COLOR_MAGENTA, COLOR_GREEN, false, false},
      {0xF9, 8, COLOR_BLUE, COLOR_WHITE, true, true},
  };
  for (const Case& c : cases) {
    CellStyle s = StyleForAttribute(c.attr, c.colors);
    EXPECT_EQ(s.foreground, c.fg) << std::hex << int(c.attr);
    EXPECT_EQ(s.background, c.bg) << std::hex << int(c.attr);
    EXPECT_EQ(s.bold, c.bold) << std::hex << int(c.attr);
    EXPECT_EQ(s.blink, c.blink) << std::hex << int(c.attr);
    EXPECT_FALSE(s.reverse);
  }
}

TEST(HostColors, MonochromeTerminalsUseReverseAndBold) {
  CellStyle status = StyleForAttribute(0x70, 0);
  EXPECT_TRUE(status.reverse);
  EXPECT_FALSE(status.bold);
  CellStyle bright = StyleForAttribute(0x0F, 0);
  EXPECT_FALSE(bright.reverse);
  EXPECT_TRUE(bright.bold);
}

// Runs code in a child process; returns its exit status (-1 when it did not exit).
template <typename Code>
int InChild(Code code) {
  pid_t child = fork();
  if (child == 0) _exit(code());
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HostTerminal, NoTerminalWhenStandardOutputIsNotOne) {
  int status = InChild([] {
    int fds[2];
    if (pipe(fds) != 0) return 2;
    dup2(fds[1], STDOUT_FILENO);
    return HostTerminal::Open("ZORBELLA") == nullptr ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}

// A curses session on a pty: the child draws a screen and reports the keys it
// reads; the parent plays the terminal, rendering everything with libvterm.
class HostTerminalOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    winsize size{kScreenRows, kScreenCols, 0, 0};
    ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
    ASSERT_EQ(pipe(report), 0);
    vt = vterm_new(kScreenRows, kScreenCols);
    vterm_set_utf8(vt, 1);
    screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
  }
  void TearDown() override {
    vterm_free(vt);
    close(master);
  }

  // In the child: opens the terminal on the pty, draws the test screen, runs
  // body and ends curses; exits with body's status (2 when no terminal opened).
  template <typename Body>
  [[noreturn]] void RunChild(Body body) {
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    close(slave);
    close(report[0]);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LINES");
    unsetenv("COLUMNS");
    auto terminal = HostTerminal::Open("ZORBELLA");
    if (!terminal) _exit(2);
    Cell cells[kScreenRows][kScreenCols];
    cells[0][0] = {0xDB, 0x1E};
    cells[0][1] = {0xB0, 0x1E};
    cells[0][2] = {0xC9, 0x8C};
    cells[2][5] = {'Z', 0x07};
    const std::string status = " 1 (Local) ";
    for (int c = 0; c < kScreenCols; ++c) cells[23][c] = {' ', 0x70};
    for (size_t i = 0; i < status.size(); ++i) cells[23][i] = {uint8_t(status[i]), 0x70};
    terminal->Draw(cells, 5, 10, 0x0607);
    cells[2][5] = {'Q', 0x07};  // the second draw changes one cell
    terminal->Draw(cells, 5, 10, 0x0607);
    int result = body(*terminal);
    terminal.reset();
    if (!InCookedMode()) result = 4;  // the terminal must be left sane
    _exit(result);
  }

  static bool InCookedMode() {
    termios settings;
    return tcgetattr(STDIN_FILENO, &settings) == 0 && (settings.c_lflag & ICANON) && (settings.c_lflag & ECHO);
  }

  void Report(const void* data, size_t size) {
    if (write(report[1], data, size) != ssize_t(size)) _exit(3);
  }

  // Tells the parent the screen is drawn, then reports up to keysWanted keys.
  int ReportKeys(HostTerminal& terminal, int keysWanted) {
    Report("D", 1);
    int got = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (got < keysWanted && std::chrono::steady_clock::now() < deadline) {
      pollfd p{terminal.KeyDescriptor(), POLLIN, 0};
      poll(&p, 1, 50);
      uint16_t key;
      while (terminal.ReadKey(key)) {
        Report(&key, sizeof key);
        ++got;
      }
    }
    return 0;
  }

  // Starts the child and renders its output; returns its exit status.
  template <typename Body>
  int Run(Body body, const std::string& keys, std::vector<uint16_t>& reported) {
    pid_t child = fork();
    if (child == 0) RunChild(body);
    close(report[1]);
    std::thread renderer([this] { RenderUntilChildEnds(); });
    char drawn = 0;
    if (read(report[0], &drawn, 1) == 1 && !keys.empty()) {
      if (write(master, keys.data(), keys.size()) != ssize_t(keys.size())) ADD_FAILURE() << "keys not sent";
    }
    uint16_t key;
    while (read(report[0], &key, sizeof key) == sizeof key) reported.push_back(key);
    int status = 0;
    waitpid(child, &status, 0);
    renderer.join();
    close(report[0]);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // In the parent: renders what the child sends until it is gone.
  void RenderUntilChildEnds() {
    char buffer[4096];
    for (;;) {
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) return;
      vterm_input_write(vt, buffer, static_cast<size_t>(n));
    }
  }

  VTermScreenCell CellAt(int row, int col) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
    return cell;
  }

  static int Index(const VTermColor& color) { return VTERM_COLOR_IS_INDEXED(&color) ? color.indexed.idx : -1; }

  int master = -1;
  int report[2] = {-1, -1};
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
};

TEST_F(HostTerminalOnPty, DrawsGlyphsAndColoursAndDecodesKeys) {
  const std::string keys = "\033[21;5~" "\033OP" "\033[H" "y" "\r" "\xC3\xA9" "\x7f" "\033[A";
  const std::vector<uint16_t> expected = {0x6700, 0x3B00, 0x4700, 0x1579, 0x1C0D, 0x0082, 0x0E08, 0x4800};
  std::vector<uint16_t> got;
  int keysWanted = static_cast<int>(expected.size());
  ASSERT_EQ(Run([&](HostTerminal& t) { return ReportKeys(t, keysWanted); }, keys, got), 0);
  EXPECT_EQ(got, expected);

  EXPECT_EQ(CellAt(0, 0).chars[0], 0x2588u);
  EXPECT_EQ(CellAt(0, 1).chars[0], 0x2591u);
  EXPECT_EQ(CellAt(0, 2).chars[0], 0x2554u);
  EXPECT_EQ(Index(CellAt(0, 0).fg), COLOR_YELLOW + 8);
  EXPECT_EQ(Index(CellAt(0, 0).bg), COLOR_BLUE);
  EXPECT_EQ(Index(CellAt(0, 2).fg), COLOR_RED + 8);
  EXPECT_TRUE(CellAt(0, 2).attrs.blink);
  EXPECT_EQ(CellAt(2, 5).chars[0], uint32_t('Q'));
  EXPECT_EQ(Index(CellAt(2, 5).fg), COLOR_WHITE);
  EXPECT_EQ(Index(CellAt(2, 5).bg), COLOR_BLACK);
  EXPECT_EQ(CellAt(23, 4).chars[0], uint32_t('L'));
  EXPECT_EQ(Index(CellAt(23, 4).fg), COLOR_BLACK);
  EXPECT_EQ(Index(CellAt(23, 4).bg), COLOR_WHITE);
  EXPECT_EQ(Index(CellAt(23, 79).bg), COLOR_WHITE);
}

TEST_F(HostTerminalOnPty, SuspendHandsTheTerminalBackAndResumeRepaints) {
  std::vector<uint16_t> got;
  int status = Run(
      [&](HostTerminal& t) {
        t.Suspend();
        if (!InCookedMode()) return 10;
        const char shell[] = "\033[H\033[2Jsysop@bbs:~$ exit\r\n";
        if (write(STDOUT_FILENO, shell, sizeof shell - 1) < 0) return 11;
        t.Resume();
        if (InCookedMode()) return 12;
        Report("D", 1);
        return 0;
      },
      "", got);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(CellAt(0, 0).chars[0], 0x2588u) << "the door's screen is back after the shell";
  EXPECT_EQ(CellAt(2, 5).chars[0], uint32_t('Q'));
  EXPECT_EQ(CellAt(23, 4).chars[0], uint32_t('L'));
  EXPECT_EQ(Index(CellAt(23, 4).bg), COLOR_WHITE);
}

}  // namespace
}  // namespace pc
