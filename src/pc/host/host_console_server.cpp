// Serving the console on its socket.
#include "pc/host/host_console_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "pc/host/host_console_directory.h"
#include "pc/host/host_shell.h"
#include "pc/services/keyboard.h"
#include "pc/services/machine_settings.h"
#include "text/control_marks.h"

namespace pc {
namespace {

constexpr int kBacklog = 8;
constexpr size_t kMostClients = 16;
constexpr size_t kMostQueuedOutput = 4 * 1024 * 1024;  // a viewer that takes nothing is dropped
constexpr size_t kMostQueuedKeys = 64;
constexpr size_t kMostKeptEvents = 256;       // a door that never takes them keeps the first ones
constexpr size_t kShellBacklog = 256 * 1024;  // the shell's output waits while this much is unsent
constexpr int kFinalFlushMs = 200;
constexpr auto kListingWaitsForFacts = std::chrono::milliseconds(ConsoleServer::kListingWaitMs);
constexpr int kShellHangUpGraceMs = 3000;
constexpr uint16_t kF5 = kScanF5 << 8;
constexpr uint16_t kF8 = kScanF8 << 8;

bool Bind(int fd, const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  mode_t old = umask(0177);
  int result = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  umask(old);
  return result == 0 && chmod(path.c_str(), 0600) == 0;
}

// Gives the socket bound at temporary its node's name: NODE<n>.SOCK unless a
// live door serves that (a dead door's socket, or anything else left there, is
// replaced), else NODE<n>-<pid>.SOCK. Links never follow what stands there.
std::string Claim(const std::string& temporary, const std::string& directory, int node) {
  std::string primary = directory + "/" + NodeSocketName(node);
  if (link(temporary.c_str(), primary.c_str()) == 0) return primary;
  if (errno == EEXIST && !SocketIsServed(primary)) {
    unlink(primary.c_str());
    if (link(temporary.c_str(), primary.c_str()) == 0) return primary;
  }
  std::string own = directory + "/" + NodeSocketName(node, static_cast<long>(getpid()));
  unlink(own.c_str());  // left by a dead process that had this pid
  if (link(temporary.c_str(), own.c_str()) == 0) return own;
  return "";
}

bool SendSome(int fd, std::string& out) {
  while (!out.empty()) {
    ssize_t n = send(fd, out.data(), out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      out.erase(0, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
  return true;
}

void SetWindowSize(int fd, unsigned short rows, unsigned short cols) {
  winsize size{};
  size.ws_row = rows;
  size.ws_col = cols;
  ioctl(fd, TIOCSWINSZ, &size);
}

// A new pty whose far end runs the sysop's shell as its session leader.
pid_t StartShellOnPty(int& master, unsigned short rows, unsigned short cols) {
  master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return -1;
  if (grantpt(master) != 0 || unlockpt(master) != 0) {
    close(master);
    return -1;
  }
  const char* name = ptsname(master);
  std::string slaveName = name ? name : "";
  SetWindowSize(master, rows, cols);
  pid_t child = fork();
  if (child == 0) {
    setsid();
    int slave = open(slaveName.c_str(), O_RDWR);
    if (slave < 0) _exit(127);
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    ExecShell();
  }
  if (child < 0) close(master);
  return child;
}

// The shell's pty was closed: it had its hang-up; it gets a while to go, then
// is killed with whatever it started.
void ReapHungUpShell(pid_t child) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kShellHangUpGraceMs);
  while (std::chrono::steady_clock::now() < deadline) {
    pid_t done = waitpid(child, nullptr, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) return;
    poll(nullptr, 0, 20);
  }
  kill(-child, SIGKILL);
  kill(child, SIGKILL);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

void WaitForShell(pid_t child) {
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

std::unique_ptr<ConsoleServer> ConsoleServer::Start(const std::string& directory, int node,
                                                    const VideoMemory& video, const ProgramWords& words,
                                                    std::string& reason) {
  if (!PrepareConsoleDirectory(directory, reason)) return nullptr;
  std::string temporary =
      directory + "/.NODE" + std::to_string(node) + "-" + std::to_string(getpid()) + ".new";
  if (temporary.size() + 16 >= sizeof(sockaddr_un::sun_path)) {
    reason = directory + " is too long a path for a socket";
    return nullptr;
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    reason = std::string("no socket: ") + std::strerror(errno);
    return nullptr;
  }
  unlink(temporary.c_str());
  std::string path;
  if (Bind(fd, temporary) && listen(fd, kBacklog) == 0) path = Claim(temporary, directory, node);
  if (path.empty()) reason = "cannot make its socket in " + directory + ": " + std::strerror(errno);
  unlink(temporary.c_str());
  if (path.empty()) {
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<ConsoleServer>(new ConsoleServer(fd, path, node, video, words));
}

ConsoleServer::ConsoleServer(int listener, std::string path, int node, const VideoMemory& video,
                             const ProgramWords& words)
    : listener_(listener), path_(std::move(path)), node_(node), video_(video), words_(words) {}

// The viewers get what was still on its way (the door's last screen), then the
// end of the connection.
ConsoleServer::~ConsoleServer() {
  unlink(path_.c_str());
  close(listener_);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFinalFlushMs);
  for (auto& client : clients_) {
    while (!client->gone && !client->out.empty() && std::chrono::steady_clock::now() < deadline) {
      pollfd fd{client->fd, POLLOUT, 0};
      poll(&fd, 1, 20);
      if (!SendSome(client->fd, client->out)) break;
    }
    if (!client->gone) close(client->fd);
  }
}

void ConsoleServer::AddToPoll(std::vector<pollfd>& fds) const {
  fds.push_back({listener_, POLLIN, 0});
  for (const auto& client : clients_) {
    short events = POLLIN;
    if (!client->out.empty()) events |= POLLOUT;
    fds.push_back({client->fd, events, 0});
  }
}

void ConsoleServer::TakePollResults(const pollfd* fds, size_t count) {
  if (count > 0 && (fds[0].revents & POLLIN)) listenerReady_ = true;
}

void ConsoleServer::Feed(KeyBuffer& keys) {
  if (listenerReady_) Accept();
  for (auto& client : clients_) Read(*client);
  AnswerListings(std::chrono::steady_clock::now() - kListingWaitsForFacts);
  PushKeys(keys);
  FlushAll();
  RemoveGone();
}

void ConsoleServer::Accept() {
  listenerReady_ = false;
  for (;;) {
    int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    auto client = std::make_unique<Client>();
    client->fd = fd;
    clients_.push_back(std::move(client));
    Client& added = *clients_.back();
    if (!PeerMayAttach(fd)) {
      Refuse(added, "only the door's own user may reach the console of node " + std::to_string(node_));
    } else if (clients_.size() > kMostClients) {
      Refuse(added, "node " + std::to_string(node_) + " has too many consoles connected");
    }
  }
}

// The socket's mode already keeps others out; the peer's credentials are checked
// as well, so that a socket reached some other way still lets nobody else in.
bool ConsoleServer::PeerMayAttach(int fd) const {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
  return peer.uid == geteuid() || peer.uid == 0;
}

void ConsoleServer::Refuse(Client& client, const std::string& why) {
  client.out += WireMessage(WireType::kRefused, why);
  client.closing = true;
  client.greeted = true;
  client.role = ConsoleRole::kList;
}

void ConsoleServer::Read(Client& client) {
  if (client.gone || client.closing) return;
  char buffer[4096];
  for (;;) {
    ssize_t n = recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      client.in.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      Drop(client);
      return;
    }
    break;
  }
  WireType type;
  std::string payload;
  for (;;) {
    WireTake taken = TakeWireMessage(client.in, type, payload);
    if (taken == WireTake::kNone) return;
    if (taken == WireTake::kBroken) {
      Drop(client);
      return;
    }
    Handle(client, type, payload);
    if (client.gone || client.closing) return;
  }
}

void ConsoleServer::Handle(Client& client, WireType type, const std::string& payload) {
  if (!client.greeted) {
    if (type == WireType::kHello) {
      Greet(client, payload);
    } else {
      Drop(client);
    }
    return;
  }
  if (client.role != ConsoleRole::kAttach) return;  // a watcher's keys go nowhere
  if (type == WireType::kKey) TakeKey(payload);
  if (type == WireType::kWindowSize) TakeWindowSize(payload);
}

void ConsoleServer::Greet(Client& client, const std::string& payload) {
  Hello hello;
  if (!ReadHelloPayload(payload, hello)) {
    Drop(client);
    return;
  }
  if (hello.version != kConsoleWireVersion) {
    Refuse(client, WireVersionMismatch(kConsoleWireVersion, hello.version, words_));
    return;
  }
  ConsoleRole role = hello.role;
  if (role == ConsoleRole::kAttach && Console()) {
    Refuse(client, "node " + std::to_string(node_) + " already has a sysop attached");
    return;
  }
  client.greeted = true;
  client.role = role;
  if (role == ConsoleRole::kAttach || role == ConsoleRole::kWatch) {
    client.out += Frame();
    if (role == ConsoleRole::kAttach) Note(ConsoleEventKind::kAttached);
    return;
  }
  // The facts the door gave are as old as its last look at the clock, which
  // may be long ago when it sleeps: the list is answered with the facts it
  // gives on its next pass (or, should it be busy, a little later as they are).
  client.listingWanted = true;
  client.listingAsked = std::chrono::steady_clock::now();
}

bool ConsoleServer::ListingWaits() const {
  for (const auto& client : clients_) {
    if (!client->gone && client->listingWanted) return true;
  }
  return false;
}

void ConsoleServer::SetCallFacts(const ConsoleCallFacts& facts) {
  facts_ = facts;
  AnswerListings(std::chrono::steady_clock::time_point::max());
}

void ConsoleServer::AnswerListings(std::chrono::steady_clock::time_point asked) {
  bool answered = false;
  for (auto& client : clients_) {
    if (client->gone || !client->listingWanted || client->listingAsked > asked) continue;
    client->listingWanted = false;
    client->out += ListingMessage();
    client->closing = true;
    Flush(*client);
    answered = true;
  }
  if (answered) RemoveGone();
}

void ConsoleServer::TakeWindowSize(const std::string& payload) {
  rows_ = std::max<uint16_t>(ReadUint16(payload, 0), 1);
  cols_ = std::max<uint16_t>(ReadUint16(payload, 2), 1);
}

void ConsoleServer::TakeKey(const std::string& payload) {
  if (payload.size() != 2 || keys_.size() >= kMostQueuedKeys) return;
  uint16_t key = ReadUint16(payload, 0);
  if (key != 0) keys_.push_back(key);
}

// A key enters the keyboard buffer as it would from the PC's own keyboard; the
// sysop keys that the call log records are noted as they go in.
void ConsoleServer::PushKeys(KeyBuffer& keys) {
  while (!keys_.empty() && keys.HasRoom()) {
    uint16_t key = keys_.front();
    keys_.pop_front();
    if (key == kF8) Note(ConsoleEventKind::kSendBackKey);
    if (key == kF5) Note(ConsoleEventKind::kShellKey);
    keys.Push(key);
  }
}

void ConsoleServer::ShowScreen() {
  std::string frame;
  for (auto& client : clients_) {
    if (client->gone || !client->greeted || client->role == ConsoleRole::kList) continue;
    if (!client->out.empty()) {
      client->frameWanted = true;
      continue;
    }
    if (frame.empty()) frame = Frame();
    client->out = frame;
  }
  FlushAll();
}

void ConsoleServer::Flush(Client& client) {
  if (client.gone) return;
  for (;;) {
    if (!SendSome(client.fd, client.out)) {
      Drop(client);
      return;
    }
    if (!client.out.empty()) break;
    if (client.closing) {
      Drop(client);
      return;
    }
    if (!client.frameWanted) return;
    client.frameWanted = false;
    client.out = Frame();
  }
  if (client.out.size() > kMostQueuedOutput) Drop(client);
}

void ConsoleServer::FlushAll() {
  for (auto& client : clients_) Flush(*client);
}

void ConsoleServer::Drop(Client& client) {
  if (client.gone) return;
  close(client.fd);
  client.gone = true;
  if (client.greeted && client.role == ConsoleRole::kAttach && !client.closing) {
    Note(ConsoleEventKind::kDetached);
    keys_.clear();
  }
}

void ConsoleServer::RemoveGone() {
  clients_.erase(std::remove_if(clients_.begin(), clients_.end(), [](const auto& c) { return c->gone; }),
                 clients_.end());
}

std::string ConsoleServer::Frame() const { return WireMessage(WireType::kFrame, FramePayload(video_)); }

std::string ConsoleServer::ListingMessage() const {
  CallListing listing{
      node_,        text::ControlsAsQuestionMarks(facts_.caller), facts_.minutesLeft, text::ControlsAsQuestionMarks(MachineSetting("wiring")),
      facts_.speed, facts_.idleSeconds,           text::ControlsAsQuestionMarks(facts_.board),  Attached()};
  return WireMessage(WireType::kCallFacts, CallListingPayload(listing));
}

ConsoleServer::Client* ConsoleServer::Console() const {
  for (auto& client : clients_) {
    if (!client->gone && client->greeted && client->role == ConsoleRole::kAttach && !client->closing) {
      return client.get();
    }
  }
  return nullptr;
}

bool ConsoleServer::Attached() const { return Console() != nullptr; }

void ConsoleServer::Note(ConsoleEventKind kind) {
  if (events_.size() < kMostKeptEvents) events_.push_back({kind});
}

std::vector<ConsoleEvent> ConsoleServer::TakeEvents() {
  std::vector<ConsoleEvent> taken;
  taken.swap(events_);
  return taken;
}

// The sysop's terminal becomes the shell's while it runs: what the shell writes
// goes to it, what the sysop types comes back. Nothing else is served meanwhile,
// as the PC's own console does nothing else while its shell runs.
void ConsoleServer::RunShell() {
  Client* console = Console();
  if (!console) return;
  int master = -1;
  pid_t child = StartShellOnPty(master, rows_, cols_);
  if (child < 0) return;
  console->out += WireMessage(WireType::kShellStart, "");
  bool detached = false;
  bool ended = false;
  while (!ended && !detached) {
    Flush(*console);
    if (console->gone) {
      detached = true;
      break;
    }
    short shellEvents = console->out.size() < kShellBacklog ? POLLIN : 0;
    short consoleEvents = static_cast<short>(POLLIN | (console->out.empty() ? 0 : POLLOUT));
    pollfd fds[2] = {{master, shellEvents, 0}, {console->fd, consoleEvents, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[4096];
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) {
        console->out += WireMessage(WireType::kShellOutput, std::string_view(buffer, static_cast<size_t>(n)));
      } else if (n == 0 || errno != EINTR) {
        ended = true;  // the shell and all it started have closed the terminal
      }
    }
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[4096];
      ssize_t n = recv(console->fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        Drop(*console);
        detached = true;
        break;
      }
      if (n > 0) console->in.append(buffer, static_cast<size_t>(n));
      WireType type;
      std::string payload;
      WireTake taken;
      while ((taken = TakeWireMessage(console->in, type, payload)) == WireTake::kMessage) {
        if (type == WireType::kShellInput) (void)!write(master, payload.data(), payload.size());
        if (type == WireType::kWindowSize) {
          TakeWindowSize(payload);
          SetWindowSize(master, rows_, cols_);
        }
      }
      if (taken == WireTake::kBroken) {
        Drop(*console);
        detached = true;
      }
    }
  }
  close(master);
  if (detached) {
    ReapHungUpShell(child);
  } else {
    WaitForShell(child);
    console->out += WireMessage(WireType::kShellEnd, "");
    Flush(*console);
  }
  RemoveGone();
}

}  // namespace pc
