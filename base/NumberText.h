// Whole numbers written in decimal, as every printout of the program writes them: digits only,
// with a "-" before a negative one, never a locale's separators, so a line number reads the same
// on every machine.
#pragma once

#include <charconv>
#include <concepts>
#include <string>

namespace mirvak {

// Appends `number` to `out` in decimal.
template <std::integral Number>
void AppendNumber(std::string& out, Number number) {
  char digits[24];  // the 20 digits of the largest 64-bit number and a sign, with room to spare
  const auto written = std::to_chars(digits, digits + sizeof digits, number);
  out.append(digits, written.ptr);
}

}  // namespace mirvak
