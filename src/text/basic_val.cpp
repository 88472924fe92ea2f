// BASIC's VAL.
#include "text/basic_val.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace text {

double BasicVal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  // Only characters BASIC's form allows are gathered here, so strtod is not handed text it would
  // read as hex or "inf".
  std::string number;
  auto digits = [&] {
    size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') number += text[i++];
    return i - start;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  size_t whole = digits();
  size_t fraction = 0;
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    fraction = digits();
  }
  if (whole + fraction == 0) return 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::string mantissa = number;
    // strtod knows no D exponent, so D is written as E too: "1.5D2" becomes "1.5E2", 150.
    number += 'E';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
    // An exponent without digits is dropped with its sign: "12E+" gives 12.
    if (digits() == 0) number = mantissa;
  }
  return std::strtod(number.c_str(), nullptr);
}

double RoundHalfAway(double value) {
  // From 2^52 on every double is whole; NaN and the infinities stay as they are.
  if (!(value < 4503599627370496.0 && value > -4503599627370496.0)) return value;
  double whole = static_cast<double>(static_cast<int64_t>(value));  // toward zero, exact here
  // Comparing the rest, not adding 0.5 first, keeps the double just below 0.5 from rounding up to
  // 1.
  double rest = value - whole;
  if (rest >= 0.5) return whole + 1.0;
  if (rest <= -0.5) return whole - 1.0;
  return whole;
}

}  // namespace text
