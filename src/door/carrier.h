// CARRIER: the end of the call when the caller's carrier is gone.
#pragma once

[[noreturn]] void CarrierLost();

// The watch every wait runs: in a remote session a carrier that is gone ends the
// call at once; in a local session so does a sysop terminal that has gone away,
// since nobody is left to play.
void WatchCarrier();
