// What the conversions between UTF-16 and UTF-8 share.
#pragma once

#include <cstdint>

constexpr char32_t first_high_surrogate = 0xD800;
constexpr char32_t first_low_surrogate = 0xDC00;
constexpr char32_t first_paired_character = 0x10000;
constexpr char32_t last_character = 0x10FFFF;
constexpr char32_t replacement_character = 0xFFFD;
constexpr int surrogate_bits = 10;

constexpr uint8_t utf8_continuation = 0x80;
constexpr uint8_t utf8_continuation_mask = 0x3F;
constexpr int utf8_continuation_bits = 6;

constexpr bool is_high_surrogate(char32_t c) { return c - first_high_surrogate < 1 << surrogate_bits; }
constexpr bool is_low_surrogate(char32_t c) { return c - first_low_surrogate < 1 << surrogate_bits; }
constexpr bool is_surrogate(char32_t c) { return is_high_surrogate(c) || is_low_surrogate(c); }

constexpr uint32_t utf8_length(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < first_paired_character ? 3 : 4;
}

// Takes one character off UTF-16 text; half a pair becomes the replacement character. It looks at a second
// unit only after a high surrogate.
constexpr char32_t take_utf16_character(const char16_t*& text) {
  const char32_t unit = *text++;
  if (is_high_surrogate(unit) && is_low_surrogate(*text)) {
    return first_paired_character + ((unit - first_high_surrogate) << surrogate_bits) +
           (*text++ - first_low_surrogate);
  }
  return is_surrogate(unit) ? replacement_character : unit;
}
