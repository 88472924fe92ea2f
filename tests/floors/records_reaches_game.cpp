// Reaches from the records up to the game: must not compile.
#include "game/zorbella.h"
