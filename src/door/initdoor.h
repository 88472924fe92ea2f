// INITDOOR: the door's configuration and start-up, and the drop-file readers.
#pragma once

#include <cstdint>
#include <string_view>

// The handle of ZORBELL.CFG, left open by ReadDoorConfig after its third line.
extern int DoorConfigFile;

void ReadDoorConfig(std::string_view fileName);
void InitDoor();
int16_t ReadPcboardDat();
int16_t ReadDropFile();
