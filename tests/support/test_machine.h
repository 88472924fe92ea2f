// The test machine: the PC with a virtual clock, scripted local keys, a scripted
// caller line on COM1 and a fresh temporary directory as the current directory.
// When the door idles, the virtual clock jumps to the next scripted event (or the
// next whole second), so long waits run in microseconds.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/services/console_service.h"
#include "pc/services/video.h"

namespace pc {

class TestMachine {
 public:
  // Installs itself as the current machine and makes a fresh temporary directory
  // the current directory. The clock starts at 2026-12-22 10:00:00 local time.
  // withCallerLine: COM1 has a UART wired to the scripted caller line.
  explicit TestMachine(bool withCallerLine = true);
  ~TestMachine();
  TestMachine(const TestMachine&) = delete;
  TestMachine& operator=(const TestMachine&) = delete;

  // --- files in the door's directory
  const std::string& Dir() const;
  void WriteFile(const std::string& name, std::string_view bytes);
  std::string ReadFile(const std::string& name) const;
  bool FileExists(const std::string& name) const;
  // Makes the DOS drive letter stand for a host directory (as --drive X=DIR does);
  // a relative directory is taken inside Dir().
  void MapDrive(char letter, const std::string& directory);

  // --- the clock (local time; the zone is UTC in tests unless set)
  void SetClock(int year, int month, int day, int hour, int minute, int second);
  // Seconds of virtual time since the machine started.
  double Elapsed() const;
  // The local zone as an offset from universal time (0 unless set).
  void SetZoneOffset(int seconds);

  // --- the sysop's keyboard; "at" is seconds of virtual time from now
  void TypeKeys(std::string_view ascii, double at = 0);  // plain characters, Enter as '\r'
  void PressKey(uint16_t scanAscii, double at = 0);      // e.g. kScanF8 << 8
  int KeysWaiting() const;
  // The sysop's terminal: attached (the default) or gone, from the given moment on.
  void SetLocalConsole(bool present, double at = 0);

  // --- the caller's line on COM1
  void CallerTypes(std::string_view bytes, double at = 0);
  void SetCarrier(bool up, double at = 0);
  void SetClearToSend(bool ready, double at = 0);
  std::string CallerReceived() const;  // every byte the caller was sent
  void ClearCallerReceived();
  // Puts rlogin's handshake shaper on COM1's line, as the line option "rlogin"
  // does; the line reports peerAddress as a socket's far side.
  void UseRloginLine(const std::string& peerAddress = "");
  // The notes the program wrote for the sysop (refused calls).
  std::vector<std::string> SysopNotes() const;
  // The speed the UART last programmed into the caller's line (0 = none yet).
  int CallerLineSpeed() const;

  // --- the local screen (1-based rows and columns)
  Cell At(int row, int col) const;
  std::string Text(int row, int col, int length) const;  // the characters only
  std::string Row(int row) const;                        // all 80 characters
  uint8_t Attr(int row, int col) const;
  void Cursor(int& row, int& col) const;  // 1-based
  uint16_t CursorShape() const;

  // --- running the program
  // Runs the entry under the PC until it ends; returns its exit status.
  int Run(const std::function<void()>& entry);
  // Runs a piece of door code under the PC (run-time errors go to the installed
  // handler); returns true when it ended the program, false when it returned.
  bool RunUntilEnd(const std::function<void()>& code);
  // True once the program has ended, and its status.
  bool Ended() const;
  int ExitStatus() const;

  // How often the program started the command interpreter (which the test
  // machine does not run).
  int ShellsRun() const;
  // How long the sysop stays in each shell, in seconds of virtual time (0 unless set).
  void SetShellSeconds(double seconds);

  // The node the program asked the PC to serve its console for (-1: never asked),
  // and the call's facts it last told the console.
  int ServedConsoleNode() const;
  ConsoleCallFacts ToldCallFacts() const;

  // The status a run ends with when the program waits for something that never
  // comes: 48 hours of virtual time with nothing scripted (the test fails).
  static constexpr int kStuckStatus = 250;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pc
