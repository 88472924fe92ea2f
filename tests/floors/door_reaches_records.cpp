// Reaches from the door up to the records: must not compile.
#include "records/scorefile.h"
