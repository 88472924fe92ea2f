// Reaches from the door into the host room: must not compile.
#include "pc/host/host_terminal.h"
