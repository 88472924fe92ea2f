// The end of a game: the verdict, its messages and the caller's statistics.
#pragma once

void GameOver();
