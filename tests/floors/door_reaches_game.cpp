// Reaches from the door up to the game: must not compile.
#include "game/zorbella.h"
