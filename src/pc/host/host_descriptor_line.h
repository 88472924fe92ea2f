// A line over host descriptors: a pty or other terminal, standard input and
// output, or an inherited socket or pipe. The carrier is up until the far side
// hangs up (end of file, EIO, EPIPE, POLLHUP); bytes sent are buffered and
// pushed out at Flush, at PushOut (when the program waits), when the buffer
// fills, or when they have waited a few milliseconds while the program is busy
// sending. Only Flush and a full buffer wait for a full descriptor.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "pc/host/host_tty.h"
#include "pc/line/line.h"

namespace pc {

class DescriptorLine : public Line {
 public:
  // Reads from readFd and writes to writeFd (they may be the same). With
  // ownsDescriptors the line closes them; nonBlocking says they are O_NONBLOCK.
  DescriptorLine(int readFd, int writeFd, bool ownsDescriptors, bool nonBlocking);
  ~DescriptorLine() override;
  DescriptorLine(const DescriptorLine&) = delete;
  DescriptorLine& operator=(const DescriptorLine&) = delete;

  // Switches fd to raw mode when it is a terminal; Release restores it.
  void UseRawMode(int fd);

  int ReadAvailable(uint8_t* buffer, int max) override;
  void Write(uint8_t byte) override { WriteRun(&byte, 1); }
  void WriteRun(const uint8_t* bytes, size_t count) override;
  void Flush() override;
  void PushOut() override;
  bool HoldsOutput() const override { return !out_.empty(); }
  int OutputDescriptor() const override { return writeFd_; }
  bool IsControllingTerminal() const override;
  bool CarrierDetect() override;
  bool ClearToSend() override;
  int WaitDescriptor() const override { return readFd_; }
  // Until the line has seen a hang-up; one seen (on a write, say) the host's
  // look reports at no cost.
  bool HangUpEndsWait() const override { return !hungUp_; }
  // A wait that found bytes and no hang-up lets the next read go without a
  // look first, and a short read then counts as having taken them all; a wait
  // that found nothing answers the next read. Each answer serves once, and
  // only just after the wait.
  void TakeWaitEvents(short revents) override;
  void Release() override;
  // "peer.address": the far side's IPv4 or IPv6 address when the descriptor is
  // an IP socket, empty otherwise.
  LineFacts Facts() const override;

  // Bytes sent that have not reached the descriptor yet.
  size_t PendingOutput() const { return out_.size(); }


 protected:
  // Restores the terminal settings saved by UseRawMode.
  virtual void RestoreSettings();

  bool HungUp() const { return hungUp_; }
  void HangUp();
  // Writes buffered bytes, waiting up to timeoutMs (-1 = as long as it takes) for
  // room; stops early on a signal so the program can act on it.
  void FlushFor(int timeoutMs);

  int readFd_;
  int writeFd_;

 private:
  using Clock = std::chrono::steady_clock;

  void FlushIfStale();
  bool WaitWritable(int timeoutMs);
  // Writes up to count buffered bytes; a socket's send never waits for room.
  ssize_t WriteSome(size_t count);
  // A read that found readFd_ quiet (no byte, no hang-up) answers the carrier
  // question that comes straight after it, as the line stack asks both at each
  // look: one system call, not two. It answers once, and only just after.
  bool TakeQuiet() {
    bool fresh = quiet_ && Clock::now() - quietSince_ < kQuietFor;
    quiet_ = false;
    return fresh;
  }
  void MarkQuiet() {
    quiet_ = true;
    quietSince_ = Clock::now();
  }

  // What the last wait found, for the read straight after it.
  enum class WaitFound { kNothing, kQuiet, kReadable };
  WaitFound TakeWaitFound() {
    if (waitFound_ == WaitFound::kNothing) return WaitFound::kNothing;
    WaitFound found = Clock::now() - waitFoundAt_ < kQuietFor ? waitFound_ : WaitFound::kNothing;
    waitFound_ = WaitFound::kNothing;
    return found;
  }
  void MarkWaitFound(WaitFound found) {
    waitFound_ = found;
    waitFoundAt_ = Clock::now();
  }

  static constexpr auto kQuietFor = std::chrono::microseconds(200);

  bool ownsDescriptors_;
  bool nonBlocking_;
  bool writesSocket_;
  bool hungUp_ = false;
  bool released_ = false;
  std::vector<uint8_t> out_;
  Clock::time_point pendingSince_;
  bool quiet_ = false;
  Clock::time_point quietSince_;
  WaitFound waitFound_ = WaitFound::kNothing;
  Clock::time_point waitFoundAt_;
  std::vector<SavedTerminal> savedTerminals_;
  std::string peerAddress_;
};

}  // namespace pc
