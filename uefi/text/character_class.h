// The classes of the Latin-1 characters.
#pragma once

#include <array>
#include <cstdint>

constexpr uint8_t class_upper = 0x01;
constexpr uint8_t class_lower = 0x02;
constexpr uint8_t class_digit = 0x04;
constexpr uint8_t class_control = 0x08;
constexpr uint8_t class_punctuation = 0x10;
constexpr uint8_t class_white_space = 0x20;
constexpr uint8_t class_hex_letter = 0x40;
constexpr uint8_t class_hard_space = 0x80;

extern const std::array<uint8_t, 256> ctype_table;

inline bool is_in_class(char c, uint8_t classes) { return ctype_table[static_cast<uint8_t>(c)] & classes; }

inline bool is_blank(char c) { return is_in_class(c, class_white_space); }
inline bool is_digit(char c) { return is_in_class(c, class_digit); }
inline bool is_hex_digit(char c) { return is_in_class(c, class_digit | class_hex_letter); }
