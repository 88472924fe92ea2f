// PCBSYS: reads the PCBOARD.SYS record.
#pragma once

#include <cstdint>

int16_t ReadPcbSys();
