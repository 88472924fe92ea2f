// Numbers in text as BASIC's VAL reads them.
#pragma once

#include <string_view>

namespace text {

// The value of the number a text begins with, blanks and tabs before it
// skipped: a sign, digits, a decimal point ("." always) and an exponent with E
// or D, as BASIC's VAL takes them; 0 when the text does not begin with a number.
double BasicVal(std::string_view text);

// The whole number nearest to value, halves away from zero (2.5 gives 3, -2.5
// gives -3), as std::round gives it: worked out here so that the door's only
// use of the maths library does not load it into every door started.
double RoundHalfAway(double value);

}  // namespace text
