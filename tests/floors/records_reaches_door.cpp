// Reaches from the records up to the door: must not compile.
#include "door/session.h"
