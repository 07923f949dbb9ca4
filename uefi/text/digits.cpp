#include "uefi/text/digits.h"

namespace {

constexpr char lower_case_bit = 0x20;  // which the decimal digits have already

std::string_view power_of_two_digits(digit_area& area, uint64_t value, int bits, char case_bit) {
  char* first = area.end();
  for (; value; value >>= bits) *--first = "0123456789ABCDEF"[value & ((1u << bits) - 1)] | case_bit;
  return {first, area.end()};
}

// Writes the four digits before `end`.
void put_four_digits(char* end, uint32_t value) {
  for (int i = 0; i < 4; ++i, value /= 10) *--end = static_cast<char>('0' + value % 10);
}

// Writes the last four digits of `value` before `end`, and returns what is left of it.
uint32_t put_four_digits_rest(char* end, uint32_t value) {
  put_four_digits(end, value % 10000);
  return value / 10000;
}

}  // namespace

std::string_view octal_digits(digit_area& area, uint64_t value) {
  return power_of_two_digits(area, value, 3, 0);
}

std::string_view hexadecimal_digits(digit_area& area, uint64_t value, letter_case letters) {
  return power_of_two_digits(area, value, 4, letters == letter_case::lower ? lower_case_bit : 0);
}

// A long addition in base 10000 of the value's four 16-bit pieces, whose weights are
//   2^16 =             6 5536
//   2^32 =       42 9496 7296
//   2^48 = 281 4749 7671 0656
// No column's sum passes 32 bits.
std::string_view decimal_digits(digit_area& area, uint64_t value) {
  const uint32_t a0 = static_cast<uint16_t>(value);
  const uint32_t a1 = static_cast<uint16_t>(value >> 16);
  const uint32_t a2 = static_cast<uint16_t>(value >> 32);
  const uint32_t a3 = static_cast<uint16_t>(value >> 48);

  char* const end = area.end();
  uint32_t carry = put_four_digits_rest(end, a0 + 5536 * a1 + 7296 * a2 + 656 * a3);
  carry = put_four_digits_rest(end - 4, carry + 6 * a1 + 9496 * a2 + 7671 * a3);
  carry = put_four_digits_rest(end - 8, carry + 42 * a2 + 4749 * a3);
  carry = put_four_digits_rest(end - 12, carry + 281 * a3);
  put_four_digits(end - 16, carry);

  const char* first = end - 20;
  while (first != end && *first == '0') ++first;
  return {first, end};
}
