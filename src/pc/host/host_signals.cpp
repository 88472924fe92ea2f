// Signal handlers: they only set flags that the pump looks at.
#include "pc/host/host_signals.h"

#include <signal.h>

#include <csignal>

#include "pc/machine/machine.h"

namespace pc {
namespace {

volatile std::sig_atomic_t hangup = 0;

void OnHangup(int) { hangup = 1; }
void OnTerminate(int) { RequestTermination(); }

void Handle(int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: poll() and waits return with EINTR
  sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  Handle(SIGINT, SIG_IGN);
  Handle(SIGPIPE, SIG_IGN);
  Handle(SIGHUP, OnHangup);
  Handle(SIGTERM, OnTerminate);
}

bool HangupReceived() { return hangup != 0; }

}  // namespace pc
