// WRAPWORD: moves the word being typed in a chat to the next line.
#pragma once

void WrapWord();
