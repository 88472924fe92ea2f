// DOCHAT: the sysop's chat with the caller, and the DOS shell.
#pragma once

#include <cstdint>

void SysopChat();
void ChatChar(int16_t key);
void DosShell();
