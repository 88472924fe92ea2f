// Numbers in text as BASIC's VAL reads them.
#pragma once

#include <string_view>

namespace text {

// The value of the number a text begins with, blanks and tabs before it
// skipped: a sign, digits, a decimal point ("." always) and an exponent with E
// or D, as BASIC's VAL takes them; 0 when the text does not begin with a number.
double BasicVal(std::string_view text);

}  // namespace text
