// A SIGHUP that belongs to the line is its lost carrier.
#include "pc/host/watched_line.h"

#include "pc/host/host_signals.h"

namespace pc {

bool WatchedLine::HungUpBySignal() const { return hangupDropsCarrier_ && HangupReceived(); }

}  // namespace pc
