// The digits of a 64-bit number, without a 64-bit division. They have no leading zeros, so 0 has none.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Room for the longest, which is octal. The results point into it.
using digit_area = std::array<char, 22>;

enum class letter_case { lower, upper };

std::string_view octal_digits(digit_area& area, uint64_t value);
std::string_view decimal_digits(digit_area& area, uint64_t value);
std::string_view hexadecimal_digits(digit_area& area, uint64_t value, letter_case letters);
