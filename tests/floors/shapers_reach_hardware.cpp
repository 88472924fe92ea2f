// Reaches from the PC's shapers up to its hardware: must not compile.
#include "pc/hardware/uart.h"
