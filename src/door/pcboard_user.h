// PCBUSER: reads the caller's record of the PCBoard users file.
#pragma once

#include <cstdint>

int16_t ReadPcbUser();
