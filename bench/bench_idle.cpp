// Idle cost and key latency of the door on the real host: a local session (no
// serial line, no terminal drawn) waiting in DoorInput at a key prompt.
//
//   (a) CPU time the door uses while it waits 10 s for a key, as a share of one core.
//       Goal: at most 1 %.
//   (b) Time from a key being typed (written to the keyboard's descriptor) to its
//       echo in video memory, median and 99th percentile over 200 keys.
//       Goal: at most 2 ms at the 99th percentile.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "door/console/input.h"
#include "door/console/local.h"
#include "door/console/output.h"
#include "door/time_of_day.h"
#include "door/session.h"
#include "game/zorbella.h"
#include "pc/hardware/clock_source.h"
#include "pc/host/host_environment.h"
#include "pc/services/keyboard.h"
#include "pc/machine/machine.h"
#include "pc/services/program.h"
#include "support/session_setup.h"

namespace {



constexpr int kKeys = 200;
constexpr int kWaitSeconds = 10;

// A keyboard without a screen: keys are the bytes written to a pipe.
class PipeKeyboard : public pc::HostTerminal {
 public:
  PipeKeyboard() {
    if (pipe(fds_) != 0) std::perror("pipe");
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
  }
  ~PipeKeyboard() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  void Type(char ch) { (void)!write(fds_[1], &ch, 1); }

  void Draw(const pc::Cell (&)[pc::kScreenRows][pc::kScreenCols], int, int, uint16_t) override {}
  int KeyDescriptor() const override { return fds_[0]; }
  bool ReadKey(uint16_t& key) override {
    char ch;
    if (read(fds_[0], &ch, 1) != 1) return false;
    key = pc::KeyForAscii(static_cast<uint8_t>(ch));
    return true;
  }
  void Suspend() override {}
  void Resume() override {}

 private:
  int fds_[2] = {-1, -1};
};

// The real host, watching video memory at every pump point for the echo of the
// key last typed.
class EchoWatch : public pc::HostEnvironment {
 public:
  explicit EchoWatch(PipeKeyboard& keyboard) : HostEnvironment(&keyboard) {}

  void Expect(int row, int col, char ch, std::chrono::steady_clock::time_point typed) {
    row_ = row;
    col_ = col;
    ch_ = ch;
    typed_ = typed;
    waiting_ = true;
  }
  bool Seen() const { return !waiting_.load(); }
  double LatencyMs() const { return latencyMs_; }

  bool ShouldPollDevices() override {
    if (waiting_ && machine_ && machine_->video.cells[row_][col_].ch == static_cast<uint8_t>(ch_)) {
      latencyMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - typed_).count();
      waiting_ = false;
    }
    return HostEnvironment::ShouldPollDevices();
  }

  pc::Machine* machine_ = nullptr;

 private:
  int row_ = 0, col_ = 0;
  char ch_ = 0;
  std::chrono::steady_clock::time_point typed_;
  std::atomic<bool> waiting_{false};
  double latencyMs_ = 0;
};

double ThreadCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  size_t index = static_cast<size_t>(p * (values.size() - 1) + 0.5);
  return values[index];
}

}  // namespace

int main() {
  pc::HostClock clock;
  PipeKeyboard keyboard;
  EchoWatch host(keyboard);
  pc::Machine machine(clock, host);
  host.machine_ = &machine;
  pc::Machine::Install(&machine);
  ResetProgramState();
  StartLocalSession(60, true);

  // (a) Waiting at a prompt for 10 s.
  std::thread enter([&] {
    std::this_thread::sleep_for(std::chrono::seconds(kWaitSeconds));
    keyboard.Type('\r');
  });
  double cpuBefore = ThreadCpuSeconds();
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  pc::RunProgram([] {
    LocalClearScreen();
    std::string answer = " ";
    DoorInput(answer);
  });
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double cpu = ThreadCpuSeconds() - cpuBefore;
  enter.join();

  // (b) 200 keys typed one by one, with pauses that let the door fall idle.
  std::vector<double> latencies;
  std::thread typist([&] {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> pauseMs(1, 5);
    for (int i = 0; i < kKeys; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs(random)));
      char ch = static_cast<char>('A' + i % 26);
      host.Expect(i / 80, i % 80, ch, std::chrono::steady_clock::now());
      keyboard.Type(ch);
      while (!host.Seen()) std::this_thread::sleep_for(std::chrono::microseconds(50));
      latencies.push_back(host.LatencyMs());
    }
    keyboard.Type('\r');
  });
  pc::RunProgram([] {
    LocalClearScreen();
    std::string answer(kKeys, ' ');
    DoorInput(answer);
  });
  typist.join();
  pc::Machine::Install(nullptr);

  std::printf("idle wait at a key prompt: %.2f s of CPU in %.1f s = %.3f %% of one core (goal <= 1 %%)\n", cpu,
              wall, 100.0 * cpu / wall);
  std::printf("key to echo in video memory over %d keys: median %.3f ms, p99 %.3f ms (goal p99 <= 2 ms)\n",
              kKeys, Percentile(latencies, 0.5), Percentile(latencies, 0.99));
  std::printf("driven through DoorInput (src/door/console/input.h)\n");
  return 0;
}
