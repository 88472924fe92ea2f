// Reaches from the PC's hardware up to the machine built on it: must not compile.
#include "pc/machine/machine.h"
