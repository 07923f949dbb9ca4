#include "uefi/text/numbers.h"

#include <string_view>

#include "uefi/text/character_class.h"

namespace {

char to_lower(char letter) { return letter | 0x20; }

bool has_hex_prefix(const char* text) { return text[0] == '0' && to_lower(text[1]) == 'x'; }

uint32_t base_of(const char* text) {
  if (has_hex_prefix(text) && is_hex_digit(text[2])) return 16;
  return text[0] == '0' ? 8 : 10;
}

uint32_t digit_value(char digit) {
  return static_cast<uint32_t>(is_digit(digit) ? digit - '0' : to_lower(digit) - 'a' + 10);
}

}  // namespace

uint64_t parse_u64_number(const char* text, const char** end, uint32_t base) {
  if (base == 0) base = base_of(text);
  if (base == 16 && has_hex_prefix(text)) text += 2;

  uint64_t value = 0;
  for (; is_hex_digit(*text) && digit_value(*text) < base; ++text) value = value * base + digit_value(*text);
  if (end) *end = text;
  return value;
}

int32_t parse_signed_number(const char* text, const char** end, uint32_t base) {
  const bool negative = *text == '-';
  const uint64_t magnitude = parse_u64_number(text + negative, end, base);
  return static_cast<int32_t>(negative ? 0 - magnitude : magnitude);
}

uint64_t parse_size_with_suffix(const char* text, const char** end) {
  uint64_t size = parse_u64_number(text, &text, 0);
  const size_t suffix = std::string_view("kmgtpe").find(to_lower(*text));
  if (suffix != std::string_view::npos) {
    size <<= 10 * (suffix + 1);
    ++text;
  }
  if (end) *end = text;
  return size;
}

int_item parse_int_item(const char*& cursor, int32_t* value) {
  if (!cursor || !*cursor) return int_item::none;

  const char* const digits = cursor + (*cursor == '-');
  const int32_t number = parse_signed_number(cursor, &cursor, 0);
  if (value) *value = number;

  if (cursor == digits) return int_item::none;
  if (*cursor == '-') return int_item::range_follows;
  if (*cursor != ',') return int_item::last;
  ++cursor;
  return int_item::more_follow;
}

const char* parse_int_list(const char* text, uint32_t capacity, int32_t* array) {
  uint32_t count = 0;
  const auto has_room = [&] { return capacity == 0 || count + 1 < capacity; };
  const auto store = [&](int32_t value) {
    ++count;
    if (capacity) array[count] = value;
  };

  while (has_room()) {
    int32_t value;
    const int_item item = parse_int_item(text, &value);
    if (item == int_item::none) break;
    if (item == int_item::range_follows) {
      // The range's last value is left in the text, to be read as the next item.
      const int32_t last = parse_signed_number(++text, nullptr, 0);
      if (last < value) break;
      while (value < last && has_room()) store(value++);
    } else {
      store(value);
      if (item == int_item::last) break;
    }
  }
  array[0] = static_cast<int32_t>(count);
  return text;
}
