// The program's usage and version texts.
#include "tools/program_usage.h"

#include "pc/shapers/line_options.h"
#include "text/version.h"

namespace tools {

// The text is one run of adjacent string literals, broken in a single place where
// pc::LineOptionUsage() is joined in, so the line options are described by the code that owns
// them. The literal before it ends in a line feed and the one after it starts a new sentence, so
// the inserted text has to end its own last line. Lines are broken by hand to fit a terminal. An
// option or endpoint added in DoorOptions() has to be described here too, because nothing ties the
// two together.
std::string UsageText() {
  return "Usage: zorbella [--com1 LINE] [--com2 LINE] [--drive X=DIR]...\n"
         "                [--drop-file PATH] [--log FILE] [--console DIR]\n"
         "       zorbella scores COMMAND...   (zorbella scores --help)\n"
         "       zorbella attach [--console DIR] [--watch] [NODE]\n"
         "       zorbella attach [--console DIR] --list [--json]\n"
         "       zorbella try [DIR]           (a local test game, without a BBS)\n"
         "       zorbella --help | --version\n"
         "\n"
         "Runs the ZORBELLA door on its PC. A serial port has a line only when it is\n"
         "given; a drop file naming a port without one ends the door with a message.\n"
         "LINE is what the port is wired to:\n"
         "  a device path   a serial port or terminal (/dev/ttyS0, /dev/ttyUSB0, /dev/pts/3)\n"
         "  stdio           the caller on standard input and output (no local screen)\n"
         "  fd:N            an inherited descriptor, such as a socket from the BBS\n"
         "  tcp:HOST:PORT   a TCP connection the door makes at start-up (a BBS that\n"
         "                  listens for its socket doors: tcp:127.0.0.1:PORT)\n"
         "  door32          the comm or socket handle on line 2 of DOOR32.SYS\n"
         "followed, if need be, by line options, each after a comma:\n" +
         pc::LineOptionUsage() +
         "Under telnet a bare LF (a client in line mode) is Enter, as CR is.\n"
         "For example: --com1 stdio   --com1 fd:5,telnet,utf8   --com1 /dev/ttyS0,utf8\n"
         "\n"
         "--drive X=DIR makes the DOS drive X: (A to Z) the directory DIR, so that a\n"
         "ZORBELL.CFG naming D: finds each node's files in its own DIR. Drives that are\n"
         "not mapped all stand for the one host tree.\n"
         "\n"
         "--drop-file PATH reads exactly that drop file (DOOR.SYS, DOOR32.SYS, or\n"
         "PCBOARD.SYS with its PCBOARD.DAT beside it; any case), in place of the\n"
         "drop-file directory and kind of ZORBELL.CFG.\n"
         "--log FILE appends one line per event to FILE, tab-separated: time, node,\n"
         "board, event (start, call, refused, failed, attach, detach, sysop-key, note),\n"
         "caller, address, then the event's own fields (see the README).\n"
         "\n"
         "The local screen and keyboard are the terminal the door was started on, if\n"
         "any. A local login without a terminal plays on COM1 when it has a line.\n"
         "A door without a terminal serves them on the socket NODE<n>.SOCK in the\n"
         "console directory (--console DIR, else CONSOLE in the door's directory),\n"
         "and so does a door on a terminal given --console DIR (a pty nobody reads),\n"
         "for `zorbella attach`; Ctrl-] detaches. `attach --list` shows every running\n"
         "door; attach exits 0 when detached or the door ends, 1 when it cannot attach.\n"
         "When the caller hangs up, the door ends within a second as a lost carrier\n"
         "(exit status 0), with every file intact.\n"
         "\n"
         "Files, in the door's directory (the current directory):\n"
         "  ZORBELL.CFG     drop-file directory, BBS name, drop-file kind, bulletins, page\n"
         "  DOOR.SYS, DOOR32.SYS, PCBOARD.SYS with PCBOARD.DAT and the users file\n"
         "                  the drop file, read from the drop-file directory\n"
         "  DUMMYLOK.DAT    in the BBS's main directory: keep DOOR.SYS's node number\n"
         "  ZORSCORE.DAT    every caller's record\n"
         "  ZORWELC, ZORWELCG, INSTRUC, INSTRUCG  the welcome and rules screens\n"
         "  ZORHOST.CFG     a door server's boards (then BOARDS/TAG/ and NODES/)\n"
         "\n"
         "Exit status:\n"
         "  0    normal end, sent back by the sysop, carrier lost, time or no-response limit\n"
         "  1    start-up failure or run-time error (the local screen goes to standard error,\n"
         "       or with --log to the log alone)\n"
         "  2    bad options\n"
         "  70   an internal failure of the program (its message goes to standard error)\n"
         "  143  ended by SIGTERM\n";
}

// The explicit std::string starts the concatenation, because two plain character pointers cannot
// be added. With a version of 1.2 the result would be "zorbella 1.2" and a line feed.
std::string VersionText() { return std::string("zorbella ") + text::kVersion + "\n"; }

// The host's messages take the program's name from here, which keeps the pc code free of it.
const pc::ProgramWords& ProgramWords() {
  // A function-local static is built on the first call and then shared, so callers may keep the
  // reference for as long as the program runs. The three strings are matched by position: name,
  // title, attach command. Swapping two of them would put the wrong words into the messages
  // without an error here.
  static const pc::ProgramWords words{"zorbella", "ZORBELLA", "zorbella attach"};
  return words;
}

const pc::ProgramOptions& DoorOptions() {
  // The inner braces are a list holding one option, its flag and the words for its value; a
  // further option goes beside that pair. The string after the list is the endpoint name, spelled
  // as the usage text gives it for --com1 and --com2. Like the words above, this object is built
  // once and shared by reference.
  static const pc::ProgramOptions options{{{"--drop-file", "a PATH"}}, "door32"};
  return options;
}

}  // namespace tools
