// Signal handlers: they only set flags that the pump looks at.
#include "pc/host/host_signals.h"

#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>

#include "pc/hardware/machine.h"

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

int SignalWakeDescriptor() { return wakeDescriptor; }

void TakeSignalWake() {
  uint64_t count = 0;
  if (wakeDescriptor >= 0) {
    ssize_t got = read(wakeDescriptor, &count, sizeof count);
    (void)got;
  }
}

}  // namespace pc
