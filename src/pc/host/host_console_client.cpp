// The attach command.
#include "pc/host/host_console_client.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "pc/host/console_wire.h"
#include "pc/host/host_console_directory.h"
#include "pc/host/host_terminal.h"
#include "text/json_text.h"
#include "pc/shapers/utf8_codec.h"

namespace pc {
namespace {

constexpr int kAttached = 0;
constexpr int kCannotAttach = 1;
constexpr int kBadOptions = 2;
constexpr int kAnswerWaitMs = 5000;
constexpr uint16_t kDetachKey = 0x1B1D;  // Ctrl-]
constexpr char kDetachByte = 0x1D;

struct AttachOptions {
  bool help = false;
  std::string directory;
  std::string node;  // "", "1" or "1-4242"
  bool list = false;
  bool json = false;
  bool watch = false;
};

// The usage text, naming the program's attach command.
std::string AttachUsage(const std::string& command) {
  return "Usage: " + command + " [--console DIR] [--watch] [NODE]\n" +
         "       " + command + " [--console DIR] --list [--json]\n"
         "Shows a running door's screen and status line and sends it the sysop's keys;\n"
         "Ctrl-] detaches. --watch only shows. --list prints every running door (node,\n"
         "caller, minutes left, wiring, speed, seconds idle), --json as JSON. DIR is the\n"
         "doors' console directory, CONSOLE in the current directory when not given.\n"
         "Exit status: 0 detached or the door ended, 1 cannot attach, 2 bad options.\n";
}

bool IsNodeName(const std::string& text) {
  size_t dash = text.find('-');
  auto digits = [](const std::string& part) {
    return !part.empty() && part.size() <= 9 && part.find_first_not_of("0123456789") == std::string::npos;
  };
  if (dash == std::string::npos) return digits(text);
  return digits(text.substr(0, dash)) && digits(text.substr(dash + 1));
}

bool ParseAttachOptions(const std::vector<std::string>& args, AttachOptions& options, std::string& message) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return true;
    } else if (arg == "--list") {
      options.list = true;
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "--watch") {
      options.watch = true;
    } else if (arg == "--console") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        message = "--console needs a DIR";
        return false;
      }
      options.directory = args[++i];
    } else if (IsNodeName(arg) && options.node.empty()) {
      options.node = arg;
    } else {
      message = "unknown argument \"" + arg + "\"";
      return false;
    }
  }
  if (options.json && !options.list) message = "--json goes with --list";
  if (options.list && (options.watch || !options.node.empty()))
    message = "--list takes no NODE and no --watch";
  return message.empty();
}

// A message for the sysop on standard error, after the attach command's name.
void Say(const ProgramWords& words, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", words.attachCommand.c_str(), text.c_str());
}

bool SendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Reads until a whole message is there; false at the end of the connection, on
// a broken message or when timeoutMs passes (-1: no limit).
bool ReceiveMessage(int fd, std::string& buffer, WireType& type, std::string& payload, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    WireTake taken = TakeWireMessage(buffer, type, payload);
    if (taken != WireTake::kNone) return taken == WireTake::kMessage;
    int wait = -1;
    if (timeoutMs >= 0) {
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      wait = static_cast<int>(left.count());
    }
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, wait) < 0 && errno != EINTR) return false;
    if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char chunk[8192];
    ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<size_t>(n));
  }
}

// The nodes whose names match: every node for "", else the label itself or,
// for a bare number, every door on that node.
std::vector<ServedNode> Matching(const std::vector<ServedNode>& nodes, const std::string& name) {
  std::vector<ServedNode> matching;
  for (const ServedNode& served : nodes) {
    bool bare = name.find('-') == std::string::npos;
    if (name.empty() || served.label == name ||
        (bare && std::to_string(served.node) == std::to_string(std::stol(name)))) {
      matching.push_back(served);
    }
  }
  return matching;
}

// A connection to a live door on the socket; -1 for a dead door's socket. A
// socket the sysop may not reach, or served by someone other than root or the
// directory's owner, is reported (refused is then set), with nothing sent.
int ConnectLive(const ProgramWords& words, const ServedNode& served, unsigned directoryOwner, bool& refused) {
  int fd = ConnectToConsole(served.path);
  std::string reason;
  if (fd >= 0 && ConsolePeerTrusted(fd, directoryOwner, reason)) return fd;
  if (fd >= 0) {
    close(fd);
    Say(words, "node " + served.label + " not attached: " + reason);
    refused = true;
    return -1;
  }
  if (errno == EACCES || errno == EPERM) {
    Say(words, "cannot reach the console of node " + served.label + ": " + std::strerror(errno));
    refused = true;
  }
  return -1;
}

std::string Labels(const std::vector<ServedNode>& nodes) {
  std::string text;
  for (const ServedNode& served : nodes) text += (text.empty() ? "" : ", ") + served.label;
  return text;
}

std::string ListingLine(const CallListing& l, const std::string& label) {
  return label + "  " + ShownUtf8OfCp437(l.caller) + "  " + std::to_string(l.minutesLeft) + " min left  " +
         ShownUtf8OfCp437(l.wiring) + "  " + std::to_string(l.speed) + " bps  idle " +
         std::to_string(l.idleSeconds) + " s  board " + (l.board.empty() ? "-" : l.board) +
         (l.attached ? "  sysop attached" : "  no sysop attached");
}

std::string ListingJson(const CallListing& l) {
  return "{\"node\": " + std::to_string(l.node) + ", \"caller\": " + text::JsonString(ShownUtf8OfCp437(l.caller)) +
         ", \"minutes_left\": " + std::to_string(l.minutesLeft) +
         ", \"wiring\": " + text::JsonString(ShownUtf8OfCp437(l.wiring)) + ", \"speed\": " + std::to_string(l.speed) +
         ", \"idle_seconds\": " + std::to_string(l.idleSeconds) +
         ", \"board\": " + (l.board.empty() ? std::string("null") : text::JsonString(l.board)) +
         ", \"attached\": " + (l.attached ? "true" : "false") + "}";
}

bool AskListing(int fd, CallListing& listing) {
  if (!SendAll(fd, WireMessage(WireType::kHello, HelloPayload(ConsoleRole::kList))))
    return false;
  std::string buffer, payload;
  WireType type;
  if (!ReceiveMessage(fd, buffer, type, payload, kAnswerWaitMs)) return false;
  return type == WireType::kCallFacts && ReadCallListingPayload(payload, listing);
}

// The served nodes of a console directory that may be trusted; false with the
// reason said when the directory cannot be read or trusted. A missing directory
// has none (missing is then set).
bool TrustedNodes(const ProgramWords& words, const std::string& directory, std::vector<ServedNode>& nodes,
                  unsigned& owner, bool& missing) {
  std::string reason;
  nodes.clear();
  missing = false;
  if (!ConsoleDirectoryTrusted(directory, owner, reason)) {
    missing = errno == ENOENT;
    if (!missing) Say(words, reason + "; not attached");
    return missing;
  }
  if (ListServedNodes(directory, nodes, reason)) return true;
  Say(words, reason);
  return false;
}

int List(const ProgramWords& words, const std::string& directory, bool json) {
  std::vector<ServedNode> nodes;
  unsigned owner = 0;
  bool missing = false;
  if (!TrustedNodes(words, directory, nodes, owner, missing)) return kCannotAttach;
  if (missing) {
    Say(words, "no console directory " + directory +
        ": no door has served a console here (run it in the door's directory, or give --console DIR)");
    return kCannotAttach;
  }
  bool refused = false;
  std::vector<std::string> lines;
  for (const ServedNode& served : nodes) {
    int fd = ConnectLive(words, served, owner, refused);
    if (fd < 0) continue;
    CallListing listing;
    if (AskListing(fd, listing))
      lines.push_back(json ? ListingJson(listing) : ListingLine(listing, served.label));
    close(fd);
  }
  if (json) {
    std::string text = "[";
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? ",\n " : "") + lines[i];
    std::printf("%s]\n", text.c_str());
  } else {
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  }
  return refused ? kCannotAttach : kAttached;
}

// Finds the one live door the sysop named (or the only one) and connects to it.
int ConnectToNamedNode(const ProgramWords& words, const AttachOptions& options, const std::string& directory,
                       std::string& label) {
  std::vector<ServedNode> nodes;
  unsigned owner = 0;
  bool missing = false;
  if (!TrustedNodes(words, directory, nodes, owner, missing)) return -1;
  if (missing) {
    Say(words, "no door is serving a console in " + directory);
    return -1;
  }
  bool refused = false;
  std::vector<ServedNode> live;
  std::vector<int> fds;
  for (const ServedNode& served : Matching(nodes, options.node)) {
    int fd = ConnectLive(words, served, owner, refused);
    if (fd < 0) continue;
    live.push_back(served);
    fds.push_back(fd);
  }
  if (live.size() == 1) {
    label = live[0].label;
    return fds[0];
  }
  for (int fd : fds) close(fd);
  if (refused) return -1;
  if (live.empty()) {
    Say(words, options.node.empty() ? "no door is running" : "no door serves node " + options.node);
  } else {
    Say(words, "several doors are running (" + Labels(live) + "): name one");
  }
  return -1;
}

// The attached terminal: the door's screen drawn as the local console draws it,
// the sysop's keys sent, and the shell relayed while one runs.
class AttachedTerminal {
 public:
  AttachedTerminal(int fd, bool watch, HostTerminal& terminal)
      : fd_(fd), watch_(watch), terminal_(terminal) {}
  int Run(std::string buffer);

 private:
  bool Receive(std::string& buffer);
  bool TakeMessages(std::string& buffer);
  bool Handle(WireType type, const std::string& payload);
  bool SendKeys();
  bool RelayShellInput();
  void StartShell();
  void EndShell();
  void SendWindowSize();
  void Draw() { terminal_.Draw(screen_.cells, screen_.row, screen_.col, screen_.cursorShape); }

  int fd_;
  bool watch_;
  HostTerminal& terminal_;
  VideoMemory screen_;
  bool inShell_ = false;
  termios saved_{};
  winsize size_{};
};

// Until the sysop detaches (Ctrl-], or his terminal goes) or the door ends.
int AttachedTerminal::Run(std::string buffer) {
  if (!TakeMessages(buffer)) return kAttached;
  for (;;) {
    pollfd fds[2] = {{inShell_ ? STDIN_FILENO : terminal_.KeyDescriptor(), POLLIN, 0}, {fd_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno != EINTR) break;
      if (inShell_) SendWindowSize();
    }
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) break;  // the sysop's terminal has gone
    if (inShell_ ? (fds[0].revents & POLLIN) && !RelayShellInput() : !SendKeys()) break;
    if (!(fds[1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    if (!Receive(buffer)) break;  // the door has ended
  }
  if (inShell_) EndShell();
  return kAttached;
}

// Takes what the door sent and acts on its whole messages; false at the end.
bool AttachedTerminal::Receive(std::string& buffer) {
  char chunk[16384];
  ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) return false;
  buffer.append(chunk, static_cast<size_t>(n));
  return TakeMessages(buffer);
}

bool AttachedTerminal::TakeMessages(std::string& buffer) {
  WireType type;
  std::string payload;
  for (;;) {
    WireTake taken = TakeWireMessage(buffer, type, payload);
    if (taken == WireTake::kNone) return true;
    if (taken == WireTake::kBroken || !Handle(type, payload)) return false;
  }
}

bool AttachedTerminal::Handle(WireType type, const std::string& payload) {
  switch (type) {
    case WireType::kFrame:
      if (ReadFramePayload(payload, screen_) && !inShell_) Draw();
      return true;
    case WireType::kShellStart:
      StartShell();
      return true;
    case WireType::kShellOutput:
      if (inShell_) (void)!write(STDOUT_FILENO, payload.data(), payload.size());
      return true;
    case WireType::kShellEnd:
      EndShell();
      return true;
    default:
      return true;
  }
}

// False once the sysop detaches.
bool AttachedTerminal::SendKeys() {
  uint16_t key = 0;
  while (terminal_.ReadKey(key)) {
    if (key == kDetachKey) return false;
    if (watch_) continue;
    if (!SendAll(fd_, WireMessage(WireType::kKey, Uint16Payload(key)))) return false;
  }
  return true;
}

bool AttachedTerminal::RelayShellInput() {
  char chunk[4096];
  ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) return false;
  std::string bytes(chunk, static_cast<size_t>(n));
  size_t detach = bytes.find(kDetachByte);
  if (detach != std::string::npos) bytes.erase(detach);
  if (!bytes.empty() && !SendAll(fd_, WireMessage(WireType::kShellInput, bytes))) return false;
  return detach == std::string::npos;
}

// The terminal is handed to the shell: its own mode, raw, so that every key goes
// to the shell as typed.
void AttachedTerminal::StartShell() {
  if (inShell_) return;
  terminal_.Suspend();
  inShell_ = true;
  tcgetattr(STDIN_FILENO, &saved_);
  termios raw = saved_;
  cfmakeraw(&raw);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  size_ = winsize{};
  SendWindowSize();
}

void AttachedTerminal::EndShell() {
  if (!inShell_) return;
  inShell_ = false;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  terminal_.Resume();
  Draw();
}

void AttachedTerminal::SendWindowSize() {
  winsize now{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &now) != 0) return;
  if (now.ws_row == size_.ws_row && now.ws_col == size_.ws_col) return;
  size_ = now;
  SendAll(fd_, WireMessage(WireType::kWindowSize, Uint16Payload(now.ws_row) + Uint16Payload(now.ws_col)));
}

int Attach(const ProgramWords& words, const AttachOptions& options, const std::string& directory) {
  std::string label;
  int fd = ConnectToNamedNode(words, options, directory, label);
  if (fd < 0) return kCannotAttach;
  ConsoleRole role = options.watch ? ConsoleRole::kWatch : ConsoleRole::kAttach;
  std::string buffer, payload;
  WireType type = WireType::kRefused;
  bool answered = SendAll(fd, WireMessage(WireType::kHello, HelloPayload(role))) &&
                  ReceiveMessage(fd, buffer, type, payload, kAnswerWaitMs);
  if (!answered || type != WireType::kFrame) {
    if (answered && type == WireType::kCallFacts)  // a door from before the hello had a version
      Say(words, "node " + label + ": " + WireVersionMismatch(1, kConsoleWireVersion, words));
    else
      Say(words, answered && type == WireType::kRefused ? payload : "node " + label + " did not answer");
    close(fd);
    return kCannotAttach;
  }
  buffer.insert(0, WireMessage(type, payload));
  std::unique_ptr<HostTerminal> terminal = HostTerminal::Open(words.title);
  if (!terminal) {
    Say(words, "the console needs a terminal");
    close(fd);
    return kCannotAttach;
  }
  int status = AttachedTerminal(fd, options.watch, *terminal).Run(buffer);
  terminal.reset();
  close(fd);
  return status;
}

}  // namespace

int RunAttach(const std::vector<std::string>& args, const ProgramWords& words) {
  AttachOptions options;
  std::string message;
  if (!ParseAttachOptions(args, options, message)) {
    std::fprintf(stderr, "%s: %s; see %s --help\n", words.attachCommand.c_str(), message.c_str(),
                 words.attachCommand.c_str());
    return kBadOptions;
  }
  if (options.help) {
    std::fputs(AttachUsage(words.attachCommand).c_str(), stdout);
    return kAttached;
  }
  std::string directory = ConsoleDirectoryPath(options.directory);
  if (options.list) return List(words, directory, options.json);
  return Attach(words, options, directory);
}

}  // namespace pc
