// PCBUSER: reads the caller's record of the PCBoard users file and takes its
// fields; 1 when it cannot be read (the caller's details then stay empty).
#pragma once

#include <cstdint>

int16_t ReadPcbUser();
