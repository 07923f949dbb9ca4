#include "uefi/text/character_class.h"

constinit const std::array<uint8_t, 256> ctype_table = [] {
  struct range {
    uint8_t first, last;
  };
  std::array<uint8_t, 256> table{};
  const auto mark = [&](uint8_t bit, std::initializer_list<range> ranges) {
    for (const auto [first, last] : ranges) {
      for (uint32_t c = first; c <= last; ++c) table[c] |= bit;
    }
  };
  mark(class_upper, {{'A', 'Z'}, {0xC0, 0xD6}, {0xD8, 0xDE}});
  mark(class_lower, {{'a', 'z'}, {0xDF, 0xF6}, {0xF8, 0xFF}});
  mark(class_digit, {{'0', '9'}});
  mark(class_control, {{0x00, 0x1F}, {0x7F, 0x7F}});
  mark(class_punctuation,
       {{'!', '/'}, {':', '@'}, {'[', '`'}, {'{', '~'}, {0xA1, 0xBF}, {0xD7, 0xD7}, {0xF7, 0xF7}});
  mark(class_white_space, {{'\t', '\r'}, {' ', ' '}, {0xA0, 0xA0}});
  mark(class_hex_letter, {{'A', 'F'}, {'a', 'f'}});
  mark(class_hard_space, {{' ', ' '}, {0xA0, 0xA0}});
  return table;
}();
