// Reaches from the PC up to the door: must not compile.
#include "door/session.h"
