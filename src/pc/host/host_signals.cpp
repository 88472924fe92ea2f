// Signal handlers: they only set flags that the pump looks at.
#include "pc/host/host_signals.h"

#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>

#include "pc/machine/machine.h"

namespace pc {
namespace {

volatile std::sig_atomic_t hangup = 0;
int wakeDescriptor = -1;

// A signal that lands between the pump's last look at the flags and the sleep
// would otherwise wait for the sleep's end, which may be minutes away.
void WakeTheSleeper() {
  if (wakeDescriptor < 0) return;
  uint64_t one = 1;
  ssize_t written = write(wakeDescriptor, &one, sizeof one);
  (void)written;  // a full counter already wakes it
}

struct sigaction chainedResize {};

// The terminal library's own resize handler runs first; the sleep then wakes
// to let it report the new size.
void OnResize(int signalNumber) {
  if (chainedResize.sa_handler != SIG_DFL && chainedResize.sa_handler != SIG_IGN) {
    chainedResize.sa_handler(signalNumber);
  }
  WakeTheSleeper();
}

void OnHangup(int) {
  hangup = 1;
  WakeTheSleeper();
}
void OnTerminate(int) {
  RequestTermination();
  WakeTheSleeper();
}

void Handle(int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: poll() and waits return with EINTR
  sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  if (wakeDescriptor < 0) wakeDescriptor = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  Handle(SIGINT, SIG_IGN);
  Handle(SIGPIPE, SIG_IGN);
  Handle(SIGHUP, OnHangup);
  Handle(SIGTERM, OnTerminate);
}

bool HangupReceived() { return hangup != 0; }

void WakeOnResize() {
  struct sigaction previous {};
  if (sigaction(SIGWINCH, nullptr, &previous) != 0) return;
  if (previous.sa_handler == OnResize || (previous.sa_flags & SA_SIGINFO)) return;
  chainedResize = previous;
  struct sigaction action = previous;
  action.sa_handler = OnResize;
  sigaction(SIGWINCH, &action, nullptr);
}

int SignalWakeDescriptor() { return wakeDescriptor; }

void TakeSignalWake() {
  uint64_t count = 0;
  if (wakeDescriptor >= 0) {
    ssize_t got = read(wakeDescriptor, &count, sizeof count);
    (void)got;
  }
}

}  // namespace pc
