// CARRIER: the end of the call when the caller's carrier is gone.
#pragma once

[[noreturn]] void CarrierLost();
