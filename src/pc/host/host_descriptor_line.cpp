// Buffered, hang-up aware I/O over host descriptors.
#include "pc/host/host_descriptor_line.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace pc {
namespace {

constexpr size_t kFlushThreshold = 4096;      // bytes buffered before they are pushed out
constexpr auto kStaleAfter = std::chrono::milliseconds(4);  // a paste's echoes keep flowing
constexpr int kReleaseFlushMs = 2000;         // how long the last bytes may take at the end
constexpr size_t kWriteChunk = 4096;
// A door sending bytes looks at the clock for stale bytes once in this many
// bytes, not at every one (the bytes are pushed out when it waits anyway, and
// at each look at the line while it works).
constexpr size_t kBytesPerStaleCheck = 256;

bool DescriptorOpen(int fd) { return fd >= 0; }

bool IsSocket(int fd) {
  struct stat st;
  return fd >= 0 && fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// The IPv4 address inside an IPv4-mapped IPv6 one (::ffff:192.0.2.7), as a
// dual-stack listener reports an IPv4 caller.
bool MappedIpv4(const in6_addr& address, in_addr& ipv4) {
  if (!IN6_IS_ADDR_V4MAPPED(&address)) return false;
  std::copy(address.s6_addr + 12, address.s6_addr + 16, reinterpret_cast<uint8_t*>(&ipv4.s_addr));
  return true;
}

// The address of the far side of a socket in text; empty for anything that is
// no IP socket (a pipe, a terminal, a Unix socket).
std::string PeerAddress(int fd) {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  if (fd < 0 || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return "";
  char text[INET6_ADDRSTRLEN] = "";
  if (peer.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&peer)->sin_addr, text, sizeof text);
  } else if (peer.ss_family == AF_INET6) {
    const in6_addr& address = reinterpret_cast<sockaddr_in6*>(&peer)->sin6_addr;
    in_addr ipv4{};
    if (MappedIpv4(address, ipv4)) {
      inet_ntop(AF_INET, &ipv4, text, sizeof text);
    } else {
      inet_ntop(AF_INET6, &address, text, sizeof text);
    }
  }
  return text;
}

}  // namespace

DescriptorLine::DescriptorLine(int readFd, int writeFd, bool ownsDescriptors, bool nonBlocking)
    : readFd_(readFd),
      writeFd_(writeFd),
      ownsDescriptors_(ownsDescriptors),
      nonBlocking_(nonBlocking),
      writesSocket_(IsSocket(writeFd)),
      peerAddress_(PeerAddress(readFd)) {}

LineFacts DescriptorLine::Facts() const { return {{"peer.address", peerAddress_}}; }

DescriptorLine::~DescriptorLine() {
  Release();
  if (!ownsDescriptors_) return;
  if (DescriptorOpen(readFd_)) close(readFd_);
  if (DescriptorOpen(writeFd_) && writeFd_ != readFd_) close(writeFd_);
}

void DescriptorLine::UseRawMode(int fd) {
  for (const SavedTerminal& saved : savedTerminals_) {
    if (saved.fd == fd) return;
  }
  SavedTerminal saved;
  if (MakeTerminalRaw(fd, saved)) savedTerminals_.push_back(saved);
}

void DescriptorLine::TakeWaitEvents(short revents) {
  if (revents == 0) {
    MarkWaitFound(WaitFound::kQuiet);
  } else if (revents == POLLIN) {
    MarkWaitFound(WaitFound::kReadable);
  } else {
    waitFound_ = WaitFound::kNothing;  // a hang-up or an error: the read looks for itself
  }
}

int DescriptorLine::ReadAvailable(uint8_t* buffer, int max) {
  FlushIfStale();
  quiet_ = false;
  WaitFound found = TakeWaitFound();
  if (hungUp_ || max <= 0) return 0;
  if (found == WaitFound::kQuiet) {
    MarkQuiet();
    return 0;
  }
  if (!nonBlocking_ && found != WaitFound::kReadable) {
    pollfd p{readFd_, POLLIN, 0};
    if (poll(&p, 1, 0) == 0) MarkQuiet();
    if (p.revents == 0) return 0;
    if (p.revents & (POLLERR | POLLNVAL)) {
      HangUp();
      return 0;
    }
    if (!(p.revents & POLLIN)) {
      if (p.revents & POLLHUP) HangUp();
      return 0;
    }
  }
  ssize_t n = read(readFd_, buffer, static_cast<size_t>(max));
  if (n > 0) {
    // The wait saw bytes with no hang-up behind them; a read that did not fill
    // the buffer took them all, so the next read of this look finds it quiet.
    if (found == WaitFound::kReadable && n < max) MarkWaitFound(WaitFound::kQuiet);
    return static_cast<int>(n);
  }
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) MarkQuiet();
  if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) HangUp();
  return 0;
}

void DescriptorLine::WriteRun(const uint8_t* bytes, size_t count) {
  if (hungUp_ || count == 0) return;  // the caller is gone: there is nowhere to send them
  if (out_.empty()) pendingSince_ = Clock::now();
  size_t before = out_.size();
  out_.insert(out_.end(), bytes, bytes + count);
  if (out_.size() >= kFlushThreshold)
    FlushFor(-1);
  else if (out_.size() / kBytesPerStaleCheck != before / kBytesPerStaleCheck)
    FlushIfStale();
}

void DescriptorLine::Flush() { FlushFor(-1); }

void DescriptorLine::PushOut() { FlushFor(0); }

// tcgetpgrp answers only on the process's own controlling terminal.
bool DescriptorLine::IsControllingTerminal() const {
  return tcgetpgrp(readFd_) >= 0 || (writeFd_ != readFd_ && tcgetpgrp(writeFd_) >= 0);
}

bool DescriptorLine::CarrierDetect() {
  if (hungUp_) return false;
  if (TakeQuiet()) return true;
  pollfd p{readFd_, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return true;
  if (p.revents & (POLLERR | POLLNVAL)) HangUp();
  // A hang-up with bytes still to read counts once they have been read.
  if ((p.revents & POLLHUP) && !(p.revents & POLLIN)) HangUp();
  return !hungUp_;
}

bool DescriptorLine::ClearToSend() {
  if (hungUp_) return false;
  if (out_.size() < kFlushThreshold) return true;
  FlushFor(0);
  return out_.size() < kFlushThreshold;
}

void DescriptorLine::Release() {
  if (released_) return;
  released_ = true;
  auto deadline = Clock::now() + std::chrono::milliseconds(kReleaseFlushMs);
  while (!out_.empty() && !hungUp_) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    FlushFor(static_cast<int>(left.count()));
  }
  RestoreSettings();
}

void DescriptorLine::RestoreSettings() {
  for (auto it = savedTerminals_.rbegin(); it != savedTerminals_.rend(); ++it) RestoreTerminal(*it);
  savedTerminals_.clear();
}

void DescriptorLine::HangUp() {
  hungUp_ = true;
  out_.clear();
}

// A blocking descriptor is looked at before each write, so that a full one
// never holds the program; a socket's send and a non-blocking descriptor's
// write never wait, so they are tried first and look only when they find no room.
void DescriptorLine::FlushFor(int timeoutMs) {
  bool looksFirst = !nonBlocking_ && !writesSocket_;
  while (!out_.empty() && !hungUp_) {
    if (looksFirst && !WaitWritable(timeoutMs)) return;
    ssize_t n = WriteSome(std::min(out_.size(), kWriteChunk));
    if (n > 0) {
      out_.erase(out_.begin(), out_.begin() + n);
      continue;
    }
    if (n < 0 && errno == EINTR) return;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!looksFirst && !WaitWritable(timeoutMs)) return;
      continue;
    }
    HangUp();  // EPIPE, EIO, ECONNRESET: the far side is gone
  }
  if (!out_.empty()) return;
  pendingSince_ = Clock::now();
}

ssize_t DescriptorLine::WriteSome(size_t count) {
  if (writesSocket_) return send(writeFd_, out_.data(), count, MSG_DONTWAIT | MSG_NOSIGNAL);
  return write(writeFd_, out_.data(), count);
}

void DescriptorLine::FlushIfStale() {
  if (out_.empty() || hungUp_) return;
  if (Clock::now() - pendingSince_ < kStaleAfter) return;
  FlushFor(0);
  if (!out_.empty()) pendingSince_ = Clock::now();
}

// True when the descriptor can take bytes; false on a timeout, a signal or a
// hang-up (which it records).
bool DescriptorLine::WaitWritable(int timeoutMs) {
  pollfd p{writeFd_, POLLOUT, 0};
  int r = poll(&p, 1, timeoutMs);
  if (r <= 0) return false;
  if (p.revents & POLLOUT) return true;
  HangUp();  // POLLERR, POLLHUP or POLLNVAL without room: nobody is reading
  return false;
}

}  // namespace pc
