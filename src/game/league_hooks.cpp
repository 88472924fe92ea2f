#include "game/league_hooks.h"

LeagueHooksData LeagueHooks;
