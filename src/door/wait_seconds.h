// WAIT: the busy wait on the whole-second clock.
#pragma once

#include <cstdint>

void WaitSeconds(int16_t n);
