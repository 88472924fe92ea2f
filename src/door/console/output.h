// Door output: every character the door shows goes to the local screen and,
// unless LocalMode is set, to the caller through the serial driver.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Registers the session's LocalMode flag; every later send reads it.
void BindLocalFlag(int16_t* localMode);

void DoorPrint(std::string_view text);
// The local half of DoorPrint: text for the sysop's screen only.
void LocalPrint(std::string_view text);
void DoorLocate(int16_t row, int16_t col);
void DoorPrintAt(int16_t row, int16_t col, std::string_view text);
void DoorClearEol();
void DoorColor(std::string_view ansi);
void DoorBackspace(int16_t n);
void DoorCls();
void DoorWrite(std::string_view text, int16_t beep, int16_t newline);
void DoorNewLine(int16_t n);
