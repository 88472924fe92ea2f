// Reaches from the league over to the door: must not compile.
#include "door/session.h"
