// The game screen: title bar, board, message lines and prompt line, over the
// door's screen basics (cleared rows, right-aligned numbers, the one-key answer).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/console/screen_basics.h"

// The next free column of the prompt line (row 22).
extern int16_t promptCol;

void DrawTitleBar();
void DrawBoard();
void DrawBox(int16_t row, int16_t col, int16_t width);
void ShowMessage(int16_t row, std::string_view text);
void ClearMessages(int16_t row, int16_t count, int16_t col, int16_t width);
void StartPromptLine();
// Prints a piece of the prompt line at promptCol and moves promptCol past it.
void PromptPiece(std::string_view text);
