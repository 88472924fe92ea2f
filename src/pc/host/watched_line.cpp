// A SIGHUP that belongs to the line is its lost carrier.
#include "pc/line/watched_line.h"

#include "pc/host/host_signals.h"

namespace pc {

bool WatchedLine::HungUpBySignal() const { return hangupDropsCarrier_ && HangupReceived(); }

}  // namespace pc
