// The test machine: the PC with a virtual clock, a script of keys and caller
// bytes, and a temporary directory as the current directory.
#include "support/test_machine.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "pc/services/dosfile.h"
#include "pc/services/keyboard.h"
#include "pc/machine/machine.h"
#include "pc/shapers/line_options.h"
#include "pc/shapers/line_stack.h"
#include "pc/services/sysop_notes.h"
#include "support/test_machine_report.h"

namespace pc {
namespace {

constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int64_t kStuckAfter = int64_t{48} * 3600 * kMicrosPerSecond;
constexpr int kTestIdleThreshold = 8;
constexpr int64_t kHostWaitStepMicros = 10000;

int64_t Micros(double seconds) { return static_cast<int64_t>(seconds * kMicrosPerSecond + 0.5); }

// A value that changes at scripted moments; the latest change that is due counts.
class ScriptedLevel {
 public:
  explicit ScriptedLevel(bool initial) : initial_(initial) {}
  void Set(bool level, int64_t at) {
    changes_.push_back({at, level});
    std::stable_sort(changes_.begin(), changes_.end(),
                     [](const Change& a, const Change& b) { return a.at < b.at; });
  }
  bool At(int64_t now) const {
    bool level = initial_;
    for (const Change& c : changes_)
      if (c.at <= now) level = c.level;
    return level;
  }
  // The first change after now, or -1.
  int64_t NextAfter(int64_t now) const {
    for (const Change& c : changes_)
      if (c.at > now) return c.at;
    return -1;
  }

 private:
  struct Change {
    int64_t at;
    bool level;
  };
  bool initial_;
  std::vector<Change> changes_;
};

// Items that become available at scripted moments, kept in the order they were
// scripted among those due at the same moment.
template <typename T>
class ScriptedQueue {
 public:
  void Add(T value, int64_t at) { items_.insert(FirstAfter(at), Item{at, value}); }
  bool Due(int64_t now) const { return !items_.empty() && items_.front().at <= now; }
  T Take() {
    T value = items_.front().value;
    items_.pop_front();
    return value;
  }
  size_t Size() const { return items_.size(); }
  int64_t NextAfter(int64_t now) const {
    auto next = FirstAfter(now);
    return next == items_.end() ? -1 : next->at;
  }

 private:
  struct Item {
    int64_t at;
    T value;
  };
  using Items = std::deque<Item>;

  typename Items::const_iterator FirstAfter(int64_t at) const {
    return std::upper_bound(items_.begin(), items_.end(), at,
                            [](int64_t t, const Item& item) { return t < item.at; });
  }

  Items items_;
};

// The caller's side of COM1, played from the script.
class CallerLine : public Line {
 public:
  explicit CallerLine(const int64_t& elapsed) : elapsed_(elapsed) {}

  int ReadAvailable(uint8_t* buffer, int max) override {
    int n = 0;
    while (n < max && incoming.Due(elapsed_)) buffer[n++] = incoming.Take();
    return n;
  }
  void Write(uint8_t byte) override { received.push_back(static_cast<char>(byte)); }
  bool CarrierDetect() override { return carrier.At(elapsed_); }
  bool HoldsInput() const override { return incoming.Due(elapsed_); }
  bool ClearToSend() override { return clearToSend.At(elapsed_); }
  void SetSpeed(int baud) override { speed = baud; }

  ScriptedQueue<uint8_t> incoming;
  ScriptedLevel carrier{true};
  ScriptedLevel clearToSend{true};
  std::string received;
  int speed = 0;

 private:
  const int64_t& elapsed_;
};

// Keys and time for the test machine. When the program idles, virtual time
// moves on to the next scripted event or the next whole second, whichever
// comes first, so every whole-second clock rule still sees each second; or, when
// the program said its rules change nothing before a later second, to that
// second (or the next event before it), as the real host sleeps.
class ScriptHost : public MachineHost {
 public:
  void Feed(Machine& machine) override {
    while (keys.Due(elapsed) && machine.keys.HasRoom()) machine.keys.Push(keys.Take());
  }

  void Idle(Machine& machine) override {
    int64_t now = clock.NowMicros();
    int64_t toNextSecond = kMicrosPerSecond - ((now % kMicrosPerSecond) + kMicrosPerSecond) % kMicrosPerSecond;
    int64_t step = toNextSecond;
    if (machine.QuietUntil() >= 0) step = std::max(step, machine.QuietUntil() - now);
    if (machine.WaitingOnHost()) step = std::min(step, WaitOnHost());
    int64_t paced = machine.MicrosUntilPacedByte();
    if (paced >= 0) step = std::min(step, std::max<int64_t>(paced, 1));
    int64_t next = NextEvent();
    if (next > elapsed) step = std::min(step, next - elapsed);
    if (next < 0 && elapsed - lastScripted > kStuckAfter) Stuck();
    clock.Advance(step);
    elapsed += step;
  }

  void RunShell(Machine& machine) override {
    ++shellsRun;
    clock.Advance(shellMicros);
    elapsed += shellMicros;
    machine.MarkDevicesChanged();
  }

  // Keys, bytes and levels change only as virtual time passes or when a script
  // is added; the machine polls again after either.
  bool DevicesMoveOnlyWhenMarked() override { return true; }

  bool LocalConsolePresent() override { return localConsole.At(elapsed); }

  void ServeConsole(int node) override { consoleNode = node; }
  void NoteCallFacts(const ConsoleCallFacts& facts) override { callFacts = facts; }

  void Script(int64_t at) { lastScripted = std::max(lastScripted, at); }

  VirtualClock clock;
  int64_t elapsed = 0;
  int64_t lastScripted = 0;
  ScriptedQueue<uint16_t> keys;
  ScriptedLevel localConsole{true};
  CallerLine* line = nullptr;
  int shellsRun = 0;
  int64_t shellMicros = 0;
  int consoleNode = -1;
  ConsoleCallFacts callFacts;

 private:
  int64_t NextEvent() const {
    int64_t next = -1;
    auto consider = [&](int64_t t) {
      if (t >= 0 && (next < 0 || t < next)) next = t;
    };
    consider(keys.NextAfter(elapsed));
    consider(localConsole.NextAfter(elapsed));
    if (line) {
      consider(line->incoming.NextAfter(elapsed));
      consider(line->carrier.NextAfter(elapsed));
      consider(line->clearToSend.NextAfter(elapsed));
    }
    return next;
  }

  // A wait for another process (a file lock) needs real time to pass too: a
  // little of it, while the virtual clock moves on ten times as fast.
  static int64_t WaitOnHost() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return kHostWaitStepMicros;
  }

  [[noreturn]] void Stuck() {
    const char* why =
        "TestMachine: the program has waited 48 hours of virtual time with nothing "
        "scripted; it waits for a key, a byte or a carrier change that never comes";
    std::fprintf(stderr, "%s\n", why);
    ReportStuckProgram(why);
    throw ProgramEnd{TestMachine::kStuckStatus};
  }
};

std::string MakeTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/zorbella-test-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  return std::filesystem::canonical(name.data()).string();
}

}  // namespace

// The scripted caller line as the endpoint beneath a shaper: it forwards to the
// line the machine owns and reports the peer address a socket would.
class EndpointView : public Line {
 public:
  EndpointView(Line& line, std::string peerAddress) : line_(line), peerAddress_(std::move(peerAddress)) {}
  int ReadAvailable(uint8_t* buffer, int max) override { return line_.ReadAvailable(buffer, max); }
  void Write(uint8_t byte) override { line_.Write(byte); }
  bool CarrierDetect() override { return line_.CarrierDetect(); }
  bool ClearToSend() override { return line_.ClearToSend(); }
  void SetSpeed(int baud) override { line_.SetSpeed(baud); }
  LineFacts Facts() const override { return {{"peer.address", peerAddress_}}; }

 private:
  Line& line_;
  std::string peerAddress_;
};

struct TestMachine::Impl {
  explicit Impl(bool withCallerLine)
      : previous(Machine::Installed()), dir(MakeTempDir()), machine(host.clock, host), line(host.elapsed) {
    oldDir = std::filesystem::current_path().string();
    std::filesystem::current_path(dir);
    host.clock.Set(MicrosFromCivil(2026, 12, 22, 10, 0, 0));
    machine.SetIdleThreshold(kTestIdleThreshold);
    if (withCallerLine) {
      host.line = &line;
      machine.AttachLine(kCom1, &line);
    }
    ClearTerminationRequest();
    ClearSysopNotes();
    Machine::Install(&machine);
  }

  ~Impl() {
    DosCloseAll();
    DosReleaseHeldLocks();
    Machine::Install(previous);
    std::error_code ignored;
    std::filesystem::current_path(oldDir, ignored);
    std::filesystem::remove_all(dir, ignored);
  }

  int64_t At(double seconds) {
    int64_t at = host.elapsed + Micros(std::max(seconds, 0.0));
    host.Script(at);
    machine.MarkDevicesChanged();
    return at;
  }

  Machine* previous;
  std::string dir;
  std::string oldDir;
  ScriptHost host;
  Machine machine;
  CallerLine line;
  std::unique_ptr<Line> shapedLine;
  bool ended = false;
  int status = 0;
};

TestMachine::TestMachine(bool withCallerLine) : impl_(std::make_unique<Impl>(withCallerLine)) {}

TestMachine::~TestMachine() = default;

std::vector<std::string> TestMachine::SysopNotes() const { return SysopNotesWritten(); }

void TestMachine::UseRloginLine(const std::string& peerAddress) {
  auto endpoint = std::make_unique<EndpointView>(impl_->line, peerAddress);
  impl_->shapedLine = WrapLine(std::move(endpoint), LineOptions{{"rlogin"}});
  impl_->machine.AttachLine(kCom1, impl_->shapedLine.get());
}

const std::string& TestMachine::Dir() const { return impl_->dir; }

void TestMachine::WriteFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(impl_->dir + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TestMachine::ReadFile(const std::string& name) const {
  std::ifstream in(impl_->dir + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool TestMachine::FileExists(const std::string& name) const {
  return std::filesystem::exists(impl_->dir + "/" + name);
}

void TestMachine::MapDrive(char letter, const std::string& directory) {
  std::string dir = directory.empty() || directory[0] != '/' ? impl_->dir + "/" + directory : directory;
  std::error_code ignored;
  impl_->machine.drives.Map(letter, std::filesystem::weakly_canonical(dir, ignored).string());
}

void TestMachine::SetClock(int year, int month, int day, int hour, int minute, int second) {
  int64_t offset = int64_t{impl_->host.clock.LocalOffsetAt(0)} * kMicrosPerSecond;
  impl_->host.clock.Set(MicrosFromCivil(year, month, day, hour, minute, second) - offset);
}

double TestMachine::Elapsed() const { return static_cast<double>(impl_->host.elapsed) / kMicrosPerSecond; }

void TestMachine::SetZoneOffset(int seconds) { impl_->host.clock.SetOffset(seconds); }

void TestMachine::TypeKeys(std::string_view ascii, double at) {
  int64_t when = impl_->At(at);
  for (char ch : ascii) impl_->host.keys.Add(KeyForAscii(static_cast<uint8_t>(ch)), when);
}

void TestMachine::PressKey(uint16_t scanAscii, double at) { impl_->host.keys.Add(scanAscii, impl_->At(at)); }

void TestMachine::SetLocalConsole(bool present, double at) {
  impl_->host.localConsole.Set(present, impl_->At(at));
}

int TestMachine::KeysWaiting() const {
  return static_cast<int>(impl_->machine.keys.Size() + impl_->host.keys.Size());
}

void TestMachine::CallerTypes(std::string_view bytes, double at) {
  int64_t when = impl_->At(at);
  for (char ch : bytes) impl_->line.incoming.Add(static_cast<uint8_t>(ch), when);
}

void TestMachine::SetCarrier(bool up, double at) { impl_->line.carrier.Set(up, impl_->At(at)); }

void TestMachine::SetClearToSend(bool ready, double at) { impl_->line.clearToSend.Set(ready, impl_->At(at)); }

std::string TestMachine::CallerReceived() const {
  impl_->machine.SendHeldBytes();
  return impl_->line.received;
}

void TestMachine::ClearCallerReceived() {
  impl_->machine.SendHeldBytes();
  impl_->line.received.clear();
}

int TestMachine::CallerLineSpeed() const { return impl_->line.speed; }

Cell TestMachine::At(int row, int col) const {
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenCols) return Cell{};
  return impl_->machine.video.cells[row - 1][col - 1];
}

std::string TestMachine::Text(int row, int col, int length) const {
  std::string text;
  for (int c = col; c < col + length && c <= kScreenCols; ++c) text += static_cast<char>(At(row, c).ch);
  return text;
}

std::string TestMachine::Row(int row) const { return Text(row, 1, kScreenCols); }

uint8_t TestMachine::Attr(int row, int col) const { return At(row, col).attr; }

void TestMachine::Cursor(int& row, int& col) const {
  row = impl_->machine.video.row + 1;
  col = impl_->machine.video.col + 1;
}

uint16_t TestMachine::CursorShape() const { return impl_->machine.video.cursorShape; }

int TestMachine::Run(const std::function<void()>& entry) {
  impl_->status = RunProgram(entry);
  impl_->ended = true;
  return impl_->status;
}

bool TestMachine::RunUntilEnd(const std::function<void()>& code) {
  bool returned = false;
  int status = RunProgram([&] {
    code();
    returned = true;
  });
  if (returned) return false;
  impl_->ended = true;
  impl_->status = status;
  return true;
}

bool TestMachine::Ended() const { return impl_->ended; }

int TestMachine::ExitStatus() const { return impl_->status; }

int TestMachine::ShellsRun() const { return impl_->host.shellsRun; }

int TestMachine::ServedConsoleNode() const { return impl_->host.consoleNode; }

ConsoleCallFacts TestMachine::ToldCallFacts() const { return impl_->host.callFacts; }

void TestMachine::SetShellSeconds(double seconds) {
  impl_->host.shellMicros = static_cast<int64_t>(seconds * kMicrosPerSecond);
}

}  // namespace pc
