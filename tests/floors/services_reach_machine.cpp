// Reaches from the PC's services up to the machine that assembles them: must not compile.
#include "pc/machine/machine.h"
