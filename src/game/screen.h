// The game screen: title bar, board, message lines, prompt line and the
// one-key answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The next free column of the prompt line (row 22).
extern int16_t promptCol;

void DrawTitleBar();
void DrawBoard();
void DrawBox(int16_t row, int16_t col, int16_t width);
void ShowMessage(int16_t row, std::string_view text);
void ClearMessages(int16_t row, int16_t count, int16_t col, int16_t width);
void ClearRows(int16_t first, int16_t last);
std::string RightNum(int16_t value, int16_t width);
void StartPromptLine();
std::string GetKey();
