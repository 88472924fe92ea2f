// A door server holding many callers at once, measured as whole processes: a
// small accept loop on 127.0.0.1 that starts one door per connection the inetd
// way (woken only by a connection or a door's end, as inetd and systemd are;
// the connection on standard input and output, --com1 stdio,rlogin), N
// rlogin callers parked at the title panel's prompt, and one probe caller
// typing at the rules prompt.
//
//   bench_server [N...]        (default 1000 3000 10000)
//
// For each N:
//   parking   time from the first connection to N callers at the prompt.  Goal: 10,000 within 60 s.
//   refused   callers refused or never at the prompt (NODES is above N). Goal: none.
//   PSS       proportional set size per door, mean and largest.          Goal: <= 250 KB.
//   CPU       the whole server (accept loop and every door) while all wait, over 60 s,
//             begun once no door has run for 3 s (a door still ending its start-up is
//             not waiting yet); the doors' and the loop's shares and the doors' wakes
//             are shown apart.                                            Goal: <= 1 % of one core.
//   memory    what the machine's available memory fell by, per door, and each door's descriptors.
//   echo      the probe's key to echo, median and p99 over 1,000 keys, beside those of an idle
//             server measured just before this N (the machine's load of the same minutes).
//                                                                         Goal: p99 <= 1.5x idle.
// Descriptors: the benchmark holds every caller's socket, so it raises its own
// limit (RLIMIT_NOFILE) to what N needs, within the hard limit. Every process it
// starts is ended when it ends.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/descriptor_io.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kProbeKeys = 1000;
constexpr int kCpuSeconds = 60;  // a wake once a minute shows
constexpr int kQuietSeconds = 3;
constexpr auto kQuietGiveUp = std::chrono::seconds(60);
constexpr auto kParkingGiveUp = std::chrono::seconds(180);
constexpr char kPrompt[] = " to continue";

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * (values.size() - 1) + 0.5)];
}

// A door directory for a server of the given NODES: one board without a secret.
std::string PrepareServerDirectory(int nodes) {
  char name[] = "/tmp/zorbella-server-XXXXXX";
  std::string dir = mkdtemp(name);
  std::ofstream(dir + "/ZORHOST.CFG", std::ios::binary)
      << "BENCH - 60 Bench Board\r\nNODES " << nodes << "\r\n";
  for (const char* screen : {"ZORWELC", "ZORWELCG", "INSTRUC", "INSTRUCG"})
    std::filesystem::copy_file(std::string(ZORBELLA_SCREENS) + "/" + screen, dir + "/" + screen);
  return dir;
}

// Raises the soft descriptor limit to at least wanted (within the hard limit);
// the limit it has then.
rlim_t RaiseDescriptorLimit(rlim_t wanted) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_cur < wanted) {
    limit.rlim_cur = std::min(wanted, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  return limit.rlim_cur;
}

// The accept loop as a child process: one door per connection, forked and
// started the inetd way; it reaps its doors and ends (killing them) on SIGTERM.
class Server {
 public:
  Server(const std::string& dir, int& port) {
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    socklen_t length = sizeof a;
    if (bind(listener, reinterpret_cast<sockaddr*>(&a), length) != 0 || listen(listener, 4096) != 0) return;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
    port = ntohs(a.sin_port);
    pid_ = fork();
    if (pid_ == 0) AcceptLoop(listener, dir);
    close(listener);
  }
  ~Server() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  pid_t Pid() const { return pid_; }

 private:
  static volatile sig_atomic_t stop_;

  // Sleeps until a connection comes or a door ends, as inetd and systemd do
  // (they are woken by SIGCHLD, never by a clock), so its own idle CPU is what
  // theirs would be: nothing while no call comes or goes.
  [[noreturn]] static void AcceptLoop(int listener, const std::string& dir) {
    setpgid(0, 0);  // the doors are in the loop's group, ended with it
    sigset_t blocked, waiting;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGCHLD);
    sigprocmask(SIG_BLOCK, &blocked, &waiting);  // taken only inside ppoll: none is missed
    signal(SIGTERM, [](int) { stop_ = 1; });
    signal(SIGCHLD, [](int) {});
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // a benchmark that is killed still ends its server
    if (getppid() == 1) _exit(0);
    int null = open("/dev/null", O_RDWR);
    while (!stop_) {
      while (waitpid(-1, nullptr, WNOHANG) > 0) {
      }
      pollfd p{listener, POLLIN, 0};
      if (ppoll(&p, 1, nullptr, &waiting) <= 0) continue;
      int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      if (fork() == 0) {
        sigprocmask(SIG_SETMASK, &waiting, nullptr);
        signal(SIGTERM, SIG_DFL);
        signal(SIGCHLD, SIG_DFL);
        if (chdir(dir.c_str()) != 0) _exit(126);
        dup2(fd, 0);
        dup2(fd, 1);
        dup2(null, 2);
        execl(ZORBELLA_BINARY, ZORBELLA_BINARY, "--com1", "stdio,rlogin", static_cast<char*>(nullptr));
        _exit(127);
      }
      close(fd);
    }
    signal(SIGTERM, SIG_IGN);
    kill(0, SIGKILL);
    while (wait(nullptr) > 0) {
    }
    _exit(0);
  }

  pid_t pid_ = -1;
};

volatile sig_atomic_t Server::stop_ = 0;

// A caller's connection to the server, its rlogin handshake sent.
int Call(int port, const std::string& alias) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  std::string handshake = std::string(1, '\0') + "x" + '\0' + "[BENCH]" + alias + '\0' + "ansi/38400" + '\0';
  (void)!write(fd, handshake.data(), handshake.size());
  fcntl(fd, F_SETFL, O_NONBLOCK);
  return fd;
}

// The callers, each until it shows the prompt (or is refused).
struct Callers {
  std::vector<int> fds;
  std::vector<std::string> seen;
  std::vector<bool> parked;
  int parkedCount = 0;
  int refused = 0;
  ~Callers() {
    for (int fd : fds)
      if (fd >= 0) close(fd);
  }
};

// Reads what every caller not yet parked has been sent.
void ReadCallers(Callers& c) {
  std::vector<pollfd> fds;
  std::vector<size_t> which;
  for (size_t i = 0; i < c.fds.size(); ++i) {
    if (c.parked[i] || c.fds[i] < 0) continue;
    fds.push_back({c.fds[i], POLLIN, 0});
    which.push_back(i);
  }
  if (fds.empty() || poll(fds.data(), fds.size(), 10) <= 0) return;
  char buffer[8192];
  for (size_t k = 0; k < fds.size(); ++k) {
    if (!fds[k].revents) continue;
    size_t i = which[k];
    ssize_t n = read(c.fds[i], buffer, sizeof buffer);
    if (n <= 0) {
      close(c.fds[i]);
      c.fds[i] = -1;
      ++c.refused;
      continue;
    }
    c.seen[i].append(buffer, static_cast<size_t>(n));
    if (c.seen[i].find(kPrompt) != std::string::npos) {
      c.parked[i] = true;
      c.seen[i].clear();
      c.seen[i].shrink_to_fit();
      ++c.parkedCount;
    }
  }
}

// Connects count more callers and waits until all of them are parked (or
// refused, or the time runs out); the seconds it took.
double Park(Callers& c, int port, int count) {
  auto start = Clock::now();
  size_t first = c.fds.size();
  for (int i = 0; i < count; ++i) {
    c.fds.push_back(Call(port, "caller" + std::to_string(first + i)));
    c.seen.emplace_back();
    c.parked.push_back(false);
    if (c.fds.back() < 0) ++c.refused;
    if (i % 64 == 63) ReadCallers(c);
  }
  while (c.parkedCount + c.refused < static_cast<int>(c.fds.size()) && Clock::now() - start < kParkingGiveUp)
    ReadCallers(c);
  return SecondsSince(start);
}

// The children of the server: its doors.
std::vector<pid_t> Doors(pid_t server) {
  std::vector<pid_t> doors;
  std::ifstream children("/proc/" + std::to_string(server) + "/task/" + std::to_string(server) + "/children");
  for (pid_t pid; children >> pid;) doors.push_back(pid);
  return doors;
}

// A process's proportional set size in KB; -1 when it cannot be read.
long PssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Pss:", 0) != 0) continue;
    std::istringstream fields(line.substr(4));
    long kb = -1;
    fields >> kb;
    return kb;
  }
  return -1;
}

// The machine's MemAvailable in KB.
long MemAvailableKb() {
  std::ifstream in("/proc/meminfo");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("MemAvailable:", 0) != 0) continue;
    std::istringstream fields(line.substr(13));
    long kb = -1;
    fields >> kb;
    return kb;
  }
  return -1;
}

// How many descriptors a process holds.
int DescriptorCount(pid_t pid) {
  int count = 0;
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error))
    ++count;
  return count;
}

// What a process has run so far: its CPU in seconds and how many times the
// scheduler ran it (each wake is one). From /proc/PID/schedstat (nanoseconds,
// exact); where the kernel lacks it, the clock ticks of /proc/PID/stat, whose
// 10 ms steps miss most of a door that wakes for microseconds, and no count.
struct Ran {
  double cpu = 0;
  long runs = -1;
};

Ran ProcessRan(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  unsigned long long runtime = 0, waited = 0, slices = 0;
  if (in >> runtime >> waited >> slices) return {static_cast<double>(runtime) / 1e9, static_cast<long>(slices)};
  return {std::max(CpuSeconds(pid), 0.0), -1};
}

// The sum over processes; runs is -1 when any count is missing.
Ran TotalRan(const std::vector<pid_t>& pids) {
  Ran total{0, 0};
  for (pid_t pid : pids) {
    Ran one = ProcessRan(pid);
    total.cpu += one.cpu;
    total.runs = one.runs < 0 || total.runs < 0 ? -1 : total.runs + one.runs;
  }
  return total;
}

// Reads (and drops) whatever the callers have been sent, so no door waits on a
// full socket.
void DrainCallers(Callers& c) {
  char buffer[4096];
  for (int fd : c.fds)
    if (fd >= 0) (void)!read(fd, buffer, sizeof buffer);
}

// Waits until no door has run for kQuietSeconds in a row (doors still ending
// their start-up are not idle yet), at most kQuietGiveUp; the seconds waited,
// or -1 when they never were quiet so long (the window then takes them as
// they are) or the kernel gives no run counts.
double WaitUntilQuiet(const std::vector<pid_t>& doors, Callers& c) {
  auto start = Clock::now();
  Ran last = TotalRan(doors);
  if (last.runs < 0) return -1;
  auto quietSince = Clock::now();
  while (Clock::now() - start < kQuietGiveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    DrainCallers(c);
    Ran now = TotalRan(doors);
    if (now.runs != last.runs) quietSince = Clock::now();
    last = now;
    if (Clock::now() - quietSince >= std::chrono::seconds(kQuietSeconds)) return SecondsSince(start);
  }
  return -1;
}

// The whole server's CPU over kCpuSeconds while nobody types: the doors' and
// the accept loop's, each in % of one core, and the doors' wakes.
struct IdleFigures {
  double doorsCpu = -1, loopCpu = -1;
  long doorWakes = -1;
  double seconds = 0;
};

IdleFigures IdleCpuShare(pid_t server, const std::vector<pid_t>& doors, Callers& c) {
  Ran doorsBefore = TotalRan(doors), loopBefore = ProcessRan(server);
  auto start = Clock::now();
  while (SecondsSince(start) < kCpuSeconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    DrainCallers(c);
  }
  Ran doorsAfter = TotalRan(doors), loopAfter = ProcessRan(server);
  IdleFigures idle;
  idle.seconds = SecondsSince(start);
  idle.doorsCpu = 100.0 * (doorsAfter.cpu - doorsBefore.cpu) / idle.seconds;
  idle.loopCpu = 100.0 * (loopAfter.cpu - loopBefore.cpu) / idle.seconds;
  if (doorsBefore.runs >= 0 && doorsAfter.runs >= 0) idle.doorWakes = doorsAfter.runs - doorsBefore.runs;
  return idle;
}

// The probe caller at the rules prompt, typing a key and its erasure.
class Probe {
 public:
  explicit Probe(int port) {
    fd_ = Call(port, "probe");
    if (fd_ < 0) return;
    fcntl(fd_, F_SETFL, 0);
    if (!WaitFor(kPrompt)) return;
    (void)!write(fd_, " ", 1);
    ready_ = WaitFor("View the rules? [");
  }
  ~Probe() {
    if (fd_ >= 0) close(fd_);
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  bool Ready() const { return ready_; }

  // Key to first echo byte, in ms, over kProbeKeys keys.
  std::vector<double> Echoes() {
    std::vector<double> ms;
    for (int i = 0; i < kProbeKeys; ++i) {
      Drain(2 + i % 3);
      char key = i % 2 == 0 ? 'y' : '\b';
      auto typed = Clock::now();
      (void)!write(fd_, &key, 1);
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 1000) <= 0) continue;
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - typed).count());
    }
    Drain(0);
    return ms;
  }

 private:
  bool WaitFor(const std::string& text) {
    std::string seen;
    return WaitForText(fd_, seen, text, 0, std::chrono::seconds(30));
  }
  void Drain(int waitMs) {
    char buffer[4096];
    pollfd p{fd_, POLLIN, 0};
    while (poll(&p, 1, waitMs) > 0 && read(fd_, buffer, sizeof buffer) > 0) {
    }
  }

  int fd_ = -1;
  bool ready_ = false;
};

struct EchoFigures {
  double median = -1, p99 = -1;
};

EchoFigures ProbeEchoes(int port) {
  Probe probe(port);
  if (!probe.Ready()) return {};
  std::vector<double> ms = probe.Echoes();
  return {Percentile(ms, 0.5), Percentile(ms, 0.99)};
}

const char* Verdict(bool met) { return met ? "ok" : "MISSED"; }

// Removes the server's directory once its last doors have ended: a door still
// ending removes its console socket from under the removal, which then tries
// again (for up to 10 s).
void RemoveServerDirectory(const std::string& dir) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::error_code error;
  for (;;) {
    std::filesystem::remove_all(dir, error);
    if (!error || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (error) std::fprintf(stderr, "bench_server: %s left behind: %s\n", dir.c_str(), error.message().c_str());
}

// The probe's echoes on a server with no other caller.
EchoFigures IdleServerEchoes() {
  std::string dir = PrepareServerDirectory(16);
  EchoFigures idle;
  {
    int port = 0;
    Server server(dir, port);
    idle = ProbeEchoes(port);
  }
  RemoveServerDirectory(dir);
  return idle;
}

void BenchCallers(int n) {
  rlim_t limit = RaiseDescriptorLimit(static_cast<rlim_t>(n) + 256);
  if (limit < static_cast<rlim_t>(n) + 64) {
    std::printf("N=%d: needs %d descriptors, the hard limit gives %lu\n", n, n + 64, static_cast<unsigned long>(limit));
    return;
  }
  EchoFigures idle = IdleServerEchoes();
  std::printf("N=%-6d idle server beside it: echo median %.3f ms p99 %.3f ms\n", n, idle.median, idle.p99);
  std::fflush(stdout);
  std::string dir = PrepareServerDirectory(n + 16);
  int port = 0;
  {
    Server server(dir, port);
    if (server.Pid() <= 0) {
      std::printf("N=%d: the server did not start\n", n);
      return;
    }
    Callers callers;
    long availableBefore = MemAvailableKb();
    double parking = Park(callers, port, n);
    long memoryPerDoor = (availableBefore - MemAvailableKb()) / std::max(n, 1);
    std::vector<pid_t> doors = Doors(server.Pid());
    int descriptors = doors.empty() ? -1 : DescriptorCount(doors[0]);
    long pssTotal = 0, pssMost = 0;
    int measured = 0;
    for (pid_t pid : doors) {
      long kb = PssKb(pid);
      if (kb < 0) continue;
      pssTotal += kb;
      pssMost = std::max(pssMost, kb);
      ++measured;
    }
    double pss = measured ? static_cast<double>(pssTotal) / measured : -1;
    double quiet = WaitUntilQuiet(doors, callers);
    IdleFigures idleCpu = IdleCpuShare(server.Pid(), doors, callers);
    double cpu = idleCpu.doorsCpu + idleCpu.loopCpu;
    EchoFigures echo = ProbeEchoes(port);
    double ratio = idle.p99 > 0 && echo.p99 > 0 ? echo.p99 / idle.p99 : -1;
    bool parkedInTime = n < 10000 || parking <= 60;
    std::printf("N=%-6d parked %d in %.1f s %s; refused or lost %d %s; PSS per door %.0f KB (largest %ld) %s; "
                "idle CPU %.2f %% of one core %s; echo median %.3f ms p99 %.3f ms, %.2fx idle %s\n",
                n, callers.parkedCount, parking, Verdict(parkedInTime), callers.refused + (n - callers.parkedCount - callers.refused),
                Verdict(callers.parkedCount == n), pss, pssMost, Verdict(pss >= 0 && pss <= 250), cpu,
                Verdict(cpu <= 1.0), echo.median, echo.p99, ratio, Verdict(ratio > 0 && ratio <= 1.5));
    if (quiet >= 0)
      std::printf("         idle window: %d s, begun once no door had run for %d s (%.1f s after the last was parked)\n",
                  kCpuSeconds, kQuietSeconds, quiet);
    else
      std::printf("         idle window: %d s, begun with doors still running (not quiet for %d s within %lld s)\n",
                  kCpuSeconds, kQuietSeconds, static_cast<long long>(kQuietGiveUp.count()));
    std::printf("         idle CPU: doors %.3f %%, accept loop %.3f %%; the doors woke %ld times (%.3f a door a minute)\n",
                idleCpu.doorsCpu, idleCpu.loopCpu, idleCpu.doorWakes,
                idleCpu.doorWakes < 0 ? -1.0 : idleCpu.doorWakes * 60.0 / idleCpu.seconds / std::max(n, 1));
    std::printf("         the machine's available memory fell by %ld KB per door (kernel included); "
                "a door holds %d descriptors, the callers' end %d\n",
                memoryPerDoor, descriptors, n + 1);
    std::fflush(stdout);
  }
  RemoveServerDirectory(dir);
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {1000, 3000, 10000};

  for (int n : counts) BenchCallers(n);
  return 0;
}
